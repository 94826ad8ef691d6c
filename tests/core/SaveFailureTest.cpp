#include "files/TemplateFile.h"

#include "BuiltInTemplates.h"
#include "ChildProcess.h"
#include "files/FilePaths.h"
#include "RaisedFailure.h"
#include "RootOnly.h"
#include "Sanitizers.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using pellorin::FailureKind;
using pellorin::saveTemplateFile;

namespace {

constexpr std::string_view kEarlier = "<ASX version = \"3.0\">\r\n<Entry>\r\n";

// What a failed save must leave: the earlier file byte for byte, and no
// other file beside it. As one line, so that a child can report it too.
std::string folderState(const ScratchFolder& folder, std::string_view sub = "")
{
    std::string state;
    for (const std::string& name : folder.entries(sub)) {
        const std::string path = sub.empty() ? folder / name : folder / (std::string(sub) + "/" + name);
        state += name;
        if (S_ISREG(statOf(path).st_mode))
            state += readFile(path) == kEarlier ? " (earlier)" : " (changed)";
        state += "; ";
    }
    return state;
}


} // namespace

TEST(SaveFailure, NamesThatCannotBeCreated)
{
    ScratchFolder folder;
    writeFile(folder / "earlier.asx", kEarlier);
    makeFolder(folder / "sub");
    ASSERT_EQ(symlink("loop-b", (folder / "loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", (folder / "loop-b").c_str()), 0);
    const std::string before = folderState(folder);
    const struct {
        std::string path;
        int errnum;
    } cases[] = {
        {folder / "missing/new.asx", ENOENT},
        {folder / "sub", EISDIR},
        {folder / "sub/", EISDIR},
        {folder / "missing/", EISDIR},
        {folder / "earlier.asx/new.asx", ENOTDIR},
        {folder / std::string(300, 'n'), ENAMETOOLONG},
        {folder / "loop-a", ELOOP},
    };
    const int openBefore = openDescriptorCount();
    for (const auto& c : cases) {
        EXPECT_EQ(raised([&] { saveTemplateFile("new text", c.path); }),
                  (Raised{FailureKind::Create, c.errnum, pellorin::absolutePath(c.path)}));
        EXPECT_EQ(folderState(folder), before) << c.path;
        EXPECT_EQ(openDescriptorCount(), openBefore) << c.path;
    }
}

// Root may write anything, and a rename would replace even a read-only file
// in a writable folder; these saves run as nobody.
TEST(SaveFailure, FilesAndFoldersTheUserMayNotWrite)
{
    SKIP_UNLESS_ROOT("gives files to other owners and saves as nobody");
    const struct {
        const char* what;
        mode_t folderMode;
        bool fileThere;
        uid_t fileOwner;
        mode_t fileMode;
    } cases[] = {
        {"read-only file in a writable folder", 0777, true, kNobody, 0444},
        {"another user's file in a writable folder", 0777, true, 0, 0644},
        {"new file in a folder not writable", 0555, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        makeFolder(folder / "sub");
        const std::string path = folder / "sub/earlier.asx";
        if (c.fileThere) {
            writeFile(path, kEarlier, c.fileMode);
            ASSERT_EQ(chown(path.c_str(), c.fileOwner, c.fileOwner), 0);
        }
        ASSERT_EQ(chmod((folder / "sub").c_str(), c.folderMode), 0);
        const std::string before = folderState(folder, "sub");

        const ChildReport report = runInChild([&] {
            becomeNobody();
            return raisedText([&] { saveTemplateFile("new text", path); });
        });

        EXPECT_EQ(report.text, toString({FailureKind::Create, EACCES, path}));
        EXPECT_EQ(folderState(folder, "sub"), before);
    }
}

// The file-size limit makes the write fail part way, as a full disk would.
TEST(SaveFailure, WriteThatFailsPartWay)
{
    const struct {
        const char* what;
        bool fileThere;
        bool hardLinked;
        std::string_view afterwards;
    } cases[] = {
        {"replacing a file", true, false, "earlier.asx (earlier); "},
        {"creating a file", false, false, ""},
        // Written in place, and put back when the write fails part way.
        {"hard-linked file", true, true, "earlier.asx (earlier); other.asx (earlier); "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const std::string path = folder / "earlier.asx";
        if (c.fileThere)
            writeFile(path, kEarlier);
        if (c.hardLinked) {
            ASSERT_EQ(link(path.c_str(), (folder / "other.asx").c_str()), 0);
        }

        const ChildReport report = runInChild([&] {
            // Else the limit kills the process instead of failing the write.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{100, 100};
            if (setrlimit(RLIMIT_FSIZE, &size) != 0)
                throw std::runtime_error("setrlimit");
            return raisedText([&] { saveTemplateFile(pellorin::bannerTemplate(), path); });
        });

        EXPECT_EQ(report.text, toString({FailureKind::Write, EFBIG, path}));
        EXPECT_EQ(folderState(folder), c.afterwards);
    }
}

// A disk that fills during the save. A file written in place has its old
// text put back in every name, and the room the save took is given back:
// the earlier file can still be saved small.
TEST(SaveFailure, FullDisk)
{
    const struct {
        const char* what;
        bool hardLinked;
        bool byNobody; // over root's file in a sticky folder, as /tmp is
        std::string_view afterwards;
    } cases[] = {
        {"replacing a file", false, false, "earlier.asx (earlier); "},
        {"hard-linked file, written in place", true, false, "earlier.asx (earlier); other.asx (earlier); "},
        {"another user's file, written in place", false, true, "earlier.asx (earlier); "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        makeFolder(folder / "disk");
        const std::string path = folder / "disk/earlier.asx";
        const ChildReport report = runInChild([&]() -> std::string {
            enterPrivateMounts();
            if (mount("tmpfs", (folder / "disk").c_str(), "tmpfs", 0, "size=64k,mode=1777") != 0)
                throw SystemRefused{std::string("mounting a 64 KiB tmpfs refused: ") + std::strerror(errno)};
            writeFile(path, kEarlier, 0666);
            if (c.hardLinked && link(path.c_str(), (folder / "disk/other.asx").c_str()) != 0)
                throw std::runtime_error("link");
            if (c.byNobody)
                becomeNobody();
            const std::string message = raisedText([&] { saveTemplateFile(std::string(256 << 10, 'x'), path); });
            // The disk is only seen from here.
            const std::string afterwards = folderState(folder, "disk");
            const std::string small = raisedText([&] { saveTemplateFile(std::string(16 << 10, 'y'), path); });
            return message + " | " + afterwards + " | then " + small;
        });
        if (!report.refused.empty())
            GTEST_SKIP() << report.refused;
        EXPECT_EQ(report.text,
                  toString({FailureKind::Write, ENOSPC, path}) + " | " + std::string(c.afterwards) + " | then (no failure)");
    }
}

// A file bound over the name, as a container gets a single file: no
// rename can replace it, so it is written in place and keeps its inode;
// the file it covers stays as it was, and nothing is left beside them.
TEST(SaveFailure, MountedFileIsWrittenInPlace)
{
    ScratchFolder folder;
    const std::string path = folder / "earlier.asx";
    const std::string source = folder / "elsewhere/mounted.asx";
    writeFile(path, kEarlier);
    makeFolder(folder / "elsewhere");
    writeFile(source, kEarlier, 0640);
    const ino_t inode = statOf(source).st_ino;
    const ChildReport report = runInChild([&]() -> std::string {
        enterPrivateMounts();
        if (mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
            throw SystemRefused{std::string("bind-mounting a file refused: ") + std::strerror(errno)};
        const std::string message = raisedText([&] { saveTemplateFile("new text", path); });
        return message + " | " + readFile(path) + " | " + folderState(folder);
    });
    if (!report.refused.empty())
        GTEST_SKIP() << report.refused;
    EXPECT_EQ(report.text, "(no failure) | new text | earlier.asx (changed); elsewhere; ");
    EXPECT_EQ(readFile(source), "new text");
    EXPECT_EQ(statOf(source).st_ino, inode);
    EXPECT_EQ(statOf(source).st_mode & 07777, 0640u);
    EXPECT_EQ(folderState(folder), "earlier.asx (earlier); elsewhere; ");
    EXPECT_EQ(folder.entries("elsewhere"), std::vector<std::string>{"mounted.asx"});
}
