#include "files/TemplateFile.h"

#include "ChildProcess.h"
#include "RaisedFailure.h"
#include "RootOnly.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using pellorin::FailureKind;
using pellorin::saveTemplateFile;

// How a saved file takes its place: renamed over the old one where that
// keeps everything users see, written in place where it would not.

TEST(SaveReplace, NewFileGetsTheUmasksPermissions)
{
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {027, 0640}, {0, 0666}};
    ScratchFolder folder;
    const mode_t saved = umask(022);
    for (const auto& c : cases) {
        const std::string path = folder / ("new-" + std::to_string(c.umask) + ".asx");
        umask(c.umask);
        saveTemplateFile("text", path);
        EXPECT_EQ(statOf(path).st_mode & 07777, c.mode) << "umask " << std::oct << c.umask;
    }
    umask(saved);
}

TEST(SaveReplace, ReplacedFileKeepsItsOwnerAndPermissions)
{
    SKIP_UNLESS_ROOT("gives the file to another owner");
    ScratchFolder folder;
    const std::string path = folder / "theirs.asx";
    writeFile(path, "earlier", 0640);
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    const ino_t before = statOf(path).st_ino;
    const mode_t savedUmask = umask(077);

    saveTemplateFile("new text", path);
    umask(savedUmask);

    const struct stat after = statOf(path);
    EXPECT_NE(after.st_ino, before) << "a new file renamed into place";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kNobody);
    EXPECT_EQ(readFile(path), "new text");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"theirs.asx"});
}

TEST(SaveReplace, SymbolicLinksStayLinks)
{
    // A link held as "/..." leads into the scratch folder by an absolute path.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name, what it holds
        std::string file;                                        // where the text lands
        std::vector<std::string> inSub;                          // then in sub/
    } cases[] = {
        {"relative", {{"link.asx", "real.asx"}}, "real.asx", {"real.asx"}},
        {"absolute", {{"link.asx", "/sub/real.asx"}}, "sub/real.asx", {"real.asx"}},
        {"chain", {{"link.asx", "sub/middle"}, {"sub/middle", "../real.asx"}}, "real.asx", {"middle", "real.asx"}},
        {"to a file not yet there", {{"link.asx", "sub/later.asx"}}, "sub/later.asx", {"later.asx", "real.asx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        makeFolder(folder / "sub");
        writeFile(folder / "real.asx", "earlier");
        writeFile(folder / "sub/real.asx", "earlier");
        for (auto [name, target] : c.links) {
            if (target.starts_with('/'))
                target = folder.path() + target;
            ASSERT_EQ(symlink(target.c_str(), (folder / name).c_str()), 0);
        }

        saveTemplateFile("new text", folder / "link.asx");

        for (const auto& [name, target] : c.links)
            EXPECT_TRUE(S_ISLNK(statOf(folder / name).st_mode)) << name;
        EXPECT_EQ(readFile(folder / c.file), "new text");
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"link.asx", "real.asx", "sub"}));
        EXPECT_EQ(folder.entries("sub"), c.inSub);
    }
}

TEST(SaveReplace, HardLinkedFileIsWrittenInPlace)
{
    ScratchFolder folder;
    writeFile(folder / "a.asx", "earlier text");
    ASSERT_EQ(link((folder / "a.asx").c_str(), (folder / "b.asx").c_str()), 0);
    const ino_t before = statOf(folder / "a.asx").st_ino;

    saveTemplateFile("new", folder / "a.asx");

    EXPECT_EQ(readFile(folder / "b.asx"), "new");
    EXPECT_EQ(statOf(folder / "a.asx").st_ino, before);
    EXPECT_EQ(statOf(folder / "a.asx").st_nlink, 2u);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a.asx", "b.asx"}));
}

// A user who may write the file but not give a new one its owner or put a
// new one in the folder: the file is written in place. Root could do both,
// so these saves run as nobody.
TEST(SaveReplace, WrittenInPlaceWhereARenameWouldChangeIt)
{
    SKIP_UNLESS_ROOT("gives files to other owners and saves as nobody");
    const struct {
        const char* what;
        mode_t folderMode;
        uid_t fileOwner;
        mode_t fileMode;
    } cases[] = {
        {"folder not writable", 0555, kNobody, 0644},
        {"owner cannot be given to a new file", 0777, 0, 0666},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const std::string sub = folder / "sub";
        const std::string path = sub + "/t.asx";
        makeFolder(sub);
        writeFile(path, "earlier text", c.fileMode);
        ASSERT_EQ(chown(path.c_str(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ(chmod(sub.c_str(), c.folderMode), 0);
        const ino_t before = statOf(path).st_ino;

        const ChildReport report = runInChild([&] {
            becomeNobody();
            return raisedText([&] { saveTemplateFile("new", path); });
        });

        EXPECT_EQ(report.text, "(no failure)");
        const struct stat after = statOf(path);
        EXPECT_EQ(after.st_ino, before);
        EXPECT_EQ(after.st_uid, c.fileOwner);
        EXPECT_EQ(after.st_mode & 07777, c.fileMode);
        EXPECT_EQ(readFile(path), "new");
        EXPECT_EQ(folder.entries("sub"), std::vector<std::string>{"t.asx"});
    }
}

namespace {

// Whether the kernel protects links in sticky world-writable folders, as
// Debian has it. Only read: the setting is the whole machine's.
bool symlinksProtected()
{
    std::ifstream setting("/proc/sys/fs/protected_symlinks");
    int value = 0;
    return setting >> value && value == 1;
}

} // namespace

// Another user's link in a sticky folder such as /tmp, to a file of the
// one who saves: the kernel would not follow it, and neither does the save.
// The user's own link there still leads to the file.
TEST(SaveReplace, LinkThatTheKernelWouldNotFollowIsNotFollowed)
{
    SKIP_UNLESS_ROOT("plants a link as one user and saves as another");
    if (!symlinksProtected())
        GTEST_SKIP() << "fs.protected_symlinks is not 1 here (Debian's default)";
    constexpr uid_t kMe = kNobody;
    constexpr uid_t kOther = kNobody - 1;
    const struct {
        const char* what;
        uid_t linkOwner;
        std::string raised; // of the save run as kMe
        std::string notes;  // then in notes.txt
    } cases[] = {
        {"another user's link", kOther, "", "mine\n"},
        {"my own link", kMe, "(no failure)", "new text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const std::string shared = folder / "shared";
        const std::string home = folder / "home";
        makeFolder(shared, 01777);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        makeFolder(home);
        ASSERT_EQ(chown(home.c_str(), kMe, kMe), 0);
        writeFile(home + "/notes.txt", "mine\n", 0644);
        ASSERT_EQ(chown((home + "/notes.txt").c_str(), kMe, kMe), 0);
        const std::string link = shared + "/report.asx";
        ASSERT_EQ(symlink((home + "/notes.txt").c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

        const ChildReport report = runInChild([&] {
            becomeUser(kMe);
            return raisedText([&] { saveTemplateFile("new text", link); });
        });

        const std::string refused = toString({FailureKind::Create, EACCES, link});
        EXPECT_EQ(report.text, c.raised.empty() ? refused : c.raised);
        EXPECT_EQ(readFile(home + "/notes.txt"), c.notes);
        EXPECT_EQ(folder.entries("shared"), std::vector<std::string>{"report.asx"});
        EXPECT_EQ(folder.entries("home"), std::vector<std::string>{"notes.txt"});
        EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));
    }
}

namespace {

// What `command` prints, and whether it ran to success.
std::pair<std::string, bool> run(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {"", false};
    char buffer[512];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    return {out, ::pclose(pipe) == 0};
}

std::string aclAndAttributes(const std::string& path)
{
    return run("getfacl -cpn '" + path + "' 2>&1; getfattr -d -m '^user\\.' '" + path + "' 2>&1 | grep -v '^# file'").first;
}

} // namespace

// A colleague's grant (an ACL entry) and a desktop's tag (a user attribute)
// survive the file being replaced; a folder's default ACL, which a new
// file inherits, does not creep onto a file that had none.
TEST(SaveReplace, ReplacedFileKeepsItsAclAndAttributes)
{
    ScratchFolder folder;
    const std::string tagged = folder / "tagged.asx";
    const std::string plain = folder / "sub/plain.asx";
    writeFile(tagged, "earlier", 0640);
    makeFolder(folder / "sub");
    writeFile(plain, "earlier", 0644);
    if (!run("setfacl -m u:65534:rw '" + tagged + "' 2>&1").second
        || !run("setfattr -n user.xdg.tags -v blue '" + tagged + "' 2>&1").second
        || !run("setfacl -d -m u:65534:rwx '" + folder / "sub" + "' 2>&1").second)
        GTEST_SKIP() << "the file system under " << folder.path() << " keeps no ACLs or user attributes";
    const std::string taggedBefore = aclAndAttributes(tagged);
    const std::string plainBefore = aclAndAttributes(plain);
    ASSERT_NE(taggedBefore.find("user:65534:rw-"), std::string::npos) << taggedBefore;
    ASSERT_NE(taggedBefore.find("user.xdg.tags=\"blue\""), std::string::npos) << taggedBefore;
    const ino_t taggedInode = statOf(tagged).st_ino;
    const ino_t plainInode = statOf(plain).st_ino;

    saveTemplateFile("new text", tagged);
    saveTemplateFile("new text", plain);

    EXPECT_NE(statOf(tagged).st_ino, taggedInode) << "a new file renamed into place";
    EXPECT_NE(statOf(plain).st_ino, plainInode) << "a new file renamed into place";
    EXPECT_EQ(aclAndAttributes(tagged), taggedBefore);
    EXPECT_EQ(aclAndAttributes(plain), plainBefore);
    EXPECT_EQ(statOf(tagged).st_mode & 07777, 0660u) << "the ACL's mask shows as the group's bits";
    EXPECT_EQ(readFile(tagged), "new text");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"sub", "tagged.asx"}));
}
