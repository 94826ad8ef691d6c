#include "files/TemplateFile.h"

#include "ChildProcess.h"
#include "RaisedFailure.h"
#include "ScratchFolder.h"
#include "text/LineBreaks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using pellorin::FailureKind;
using pellorin::loadTemplateFile;
using pellorin::saveTemplateFile;

namespace {

struct Kind {
    std::string name;
    int errnum;        // of the refusal; 0 with a file type
    unsigned fileType; // of the refusal
};

const Kind kSpecial[] = {
    {"fifo.asx", 0, S_IFIFO},
    {"socket.asx", 0, S_IFSOCK},
    {"link-to-fifo.asx", 0, S_IFIFO},
    {"link-to-socket.asx", 0, S_IFSOCK},
};

// A folder holding one of each kind of file, and a link to each.
class FileKinds : public testing::Test {
protected:
    void SetUp() override
    {
        writeFile(folder / "regular.asx", "earlier\r\n");
        ASSERT_EQ(mkfifo((folder / "fifo.asx").c_str(), 0666), 0);
        makeFolder(folder / "folder.asx");
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string at = folder / "socket.asx";
        ASSERT_LT(at.size(), sizeof address.sun_path);
        at.copy(address.sun_path, at.size());
        ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        for (const char* name : {"regular.asx", "fifo.asx", "folder.asx", "socket.asx"})
            ASSERT_EQ(symlink(name, (folder / (std::string("link-to-") + name)).c_str()), 0);
        // A device of its own, never the machine's /dev/null: a save that
        // went wrong would replace or fill only this one.
        hasDevice_ = ::mknod((folder / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        ASSERT_EQ(symlink("null", (folder / "link-to-null.asx").c_str()), 0);
    }
    void TearDown() override { ::close(socket_); }

    // A program that holds the FIFO open for writing.
    int holdFifoForWriting() { return ::open((folder / "fifo.asx").c_str(), O_RDWR | O_NONBLOCK); }

    // The cases for the kinds there are: a device only where this process
    // may make one (root).
    std::vector<Kind> special() const
    {
        std::vector<Kind> kinds(std::begin(kSpecial), std::end(kSpecial));
        if (hasDevice_) {
            kinds.push_back({"null", 0, S_IFCHR});
            kinds.push_back({"link-to-null.asx", 0, S_IFCHR});
        }
        return kinds;
    }

    ScratchFolder folder;
    int socket_ = -1;
    bool hasDevice_ = false;
};

} // namespace

// Each is refused as it is opened, naming why, without blocking: also
// while a writer holds the FIFO open, so that a read would wait for it.
TEST_F(FileKinds, OnlyRegularFilesLoad)
{
    const int writer = holdFifoForWriting();
    ASSERT_GE(writer, 0);
    std::vector<Kind> kinds = special();
    kinds.push_back({"folder.asx", EISDIR, 0});
    kinds.push_back({"link-to-folder.asx", EISDIR, 0});
    for (const Kind& kind : kinds) {
        const std::string path = folder / kind.name;
        EXPECT_EQ(raised([&] { loadTemplateFile(path); }),
                  (Raised{FailureKind::Open, kind.errnum, path, kind.fileType}));
    }
    ::close(writer);
    EXPECT_EQ(loadTemplateFile(folder / "link-to-regular.asx").bytes, "earlier\r\n");
}

// Refused before a byte is written: the FIFO's reader finds nothing, links
// and files stay as they were, and no new file is left beside them.
TEST_F(FileKinds, OnlyRegularFilesAreSavedOver)
{
    const int reader = ::open((folder / "fifo.asx").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::vector<std::string> before = folder.entries();
    std::vector<Kind> kinds = special();
    kinds.push_back({"folder.asx", EISDIR, 0});
    kinds.push_back({"link-to-folder.asx", EISDIR, 0});
    for (const Kind& kind : kinds) {
        const std::string path = folder / kind.name;
        EXPECT_EQ(raised([&] { saveTemplateFile("new text\r\n", path); }),
                  (Raised{FailureKind::Create, kind.errnum, path, kind.fileType}));
    }
    char buffer[16];
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 0) << "the FIFO got bytes";
    ::close(reader);
    EXPECT_EQ(folder.entries(), before);
    EXPECT_TRUE(S_ISFIFO(statOf(folder / "fifo.asx").st_mode));
    EXPECT_TRUE(S_ISSOCK(statOf(folder / "socket.asx").st_mode));
    if (hasDevice_) {
        EXPECT_TRUE(S_ISCHR(statOf(folder / "null").st_mode));
    }

    saveTemplateFile("new text\r\n", folder / "link-to-regular.asx");
    EXPECT_EQ(readFile(folder / "regular.asx"), "new text\r\n");
    EXPECT_TRUE(S_ISLNK(statOf(folder / "link-to-regular.asx").st_mode));
}

namespace {

std::string readAsStream(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// The kernel's own files report a size of 0 or a page whatever they hold:
// each loads what reading it gives, through a link as a user would pick
// it, and nothing says that it shrank. Only read, never written.
TEST(KernelFiles, LoadWhatReadingGives)
{
    ScratchFolder folder;
    int tried = 0;
    for (const char* file : {"/proc/version", "/proc/sys/kernel/ostype", "/sys/devices/system/cpu/online",
                             "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        SCOPED_TRACE(file);
        const std::string expected = pellorin::normalizeLineBreaks(readAsStream(file));
        if (expected.empty())
            continue; // not on this kernel
        ++tried;
        const std::string link = folder / ("link-" + std::to_string(tried) + ".asx");
        ASSERT_EQ(symlink(file, link.c_str()), 0);
        EXPECT_NE(statOf(file).st_size, static_cast<off_t>(readAsStream(file).size()));
        std::optional<std::string> loaded;
        EXPECT_EQ(raised([&] { loaded = loadTemplateFile(link).bytes; }), std::nullopt);
        EXPECT_EQ(loaded, expected);
    }
    EXPECT_GE(tried, 2);
}

// What is written to one of the kernel's files is an order, not a text it
// keeps: a save through a link to one is refused, naming what it is, and
// the file is not opened for writing. Each case runs where a save gone
// wrong could change nothing of the machine's: the throwaway child's own
// name, and a sysfs mounted read-only in the child's own mount namespace.
TEST(KernelFiles, AreNotSavedOver)
{
    ScratchFolder folder;
    const std::string comm = folder / "comm.asx";
    ASSERT_EQ(symlink("/proc/self/comm", comm.c_str()), 0);
    const ChildReport named = runInChild([&] {
        const std::string before = readFile("/proc/self/comm");
        const std::string failure = raisedText([&] { saveTemplateFile("new text\r\n", comm); });
        return failure + (readFile("/proc/self/comm") == before ? " | name kept" : " | name changed");
    });
    EXPECT_EQ(named.text, toString({FailureKind::Create, 0, comm, 0, PROC_SUPER_MAGIC}) + " | name kept");

    makeFolder(folder / "sys");
    const std::string online = folder / "online.asx";
    ASSERT_EQ(symlink("sys/devices/system/cpu/online", online.c_str()), 0);
    const ChildReport mounted = runInChild([&] {
        enterPrivateMounts();
        if (mount("sysfs", (folder / "sys").c_str(), "sysfs", MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr)
            != 0)
            throw SystemRefused{std::string("mounting a read-only sysfs refused: ") + std::strerror(errno)};
        return raisedText([&] { saveTemplateFile("new text\r\n", online); });
    });
    if (!mounted.refused.empty())
        GTEST_SKIP() << mounted.refused;
    EXPECT_EQ(mounted.text, toString({FailureKind::Create, 0, online, 0, SYSFS_MAGIC}));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"comm.asx", "online.asx", "sys"}));
}
