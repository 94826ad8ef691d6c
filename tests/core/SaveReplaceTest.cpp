#include "TemplateFile.h"

#include "ChildProcess.h"
#include "RaisedFailure.h"
#include "RootOnly.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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

TEST(SaveReplace, FifoIsWrittenAndStaysAFifo)
{
    ScratchFolder folder;
    const std::string path = folder / "pipe";
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    // A reader keeps what the save writes in the pipe.
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    saveTemplateFile("through the pipe\r\n", path);

    char buffer[64] = {};
    const ssize_t got = read(reader, buffer, sizeof buffer);
    close(reader);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "through the pipe\r\n");
    EXPECT_TRUE(S_ISFIFO(statOf(path).st_mode));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"pipe"});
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
