#include "files/TemplateFile.h"

#include "RaisedFailure.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using pellorin::FailureKind;
using pellorin::loadTemplateFile;
using pellorin::saveTemplateFile;

namespace {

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
        ASSERT_EQ(symlink("/dev/null", (folder / "link-to-null.asx").c_str()), 0);
    }
    void TearDown() override { ::close(socket_); }

    // A program that holds the FIFO open for writing.
    int holdFifoForWriting() { return ::open((folder / "fifo.asx").c_str(), O_RDWR | O_NONBLOCK); }

    ScratchFolder folder;
    int socket_ = -1;
};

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
    {"link-to-null.asx", 0, S_IFCHR},
};

} // namespace

// Each is refused as it is opened, naming why, without blocking: also
// while a writer holds the FIFO open, so that a read would wait for it.
TEST_F(FileKinds, OnlyRegularFilesLoad)
{
    const int writer = holdFifoForWriting();
    ASSERT_GE(writer, 0);
    std::vector<Kind> kinds(std::begin(kSpecial), std::end(kSpecial));
    kinds.push_back({"/dev/null", 0, S_IFCHR});
    kinds.push_back({"folder.asx", EISDIR, 0});
    kinds.push_back({"link-to-folder.asx", EISDIR, 0});
    for (const Kind& kind : kinds) {
        const std::string path = kind.name.starts_with('/') ? kind.name : folder / kind.name;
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
    std::vector<Kind> kinds(std::begin(kSpecial), std::end(kSpecial));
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
    EXPECT_TRUE(S_ISCHR(statOf("/dev/null").st_mode));

    saveTemplateFile("new text\r\n", folder / "link-to-regular.asx");
    EXPECT_EQ(readFile(folder / "regular.asx"), "new text\r\n");
    EXPECT_TRUE(S_ISLNK(statOf(folder / "link-to-regular.asx").st_mode));
}
