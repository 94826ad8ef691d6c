/*
 * Tests how a template load reports each way it can fail, comparing the Raised kind, errno and
 * path. A missing, folder or over-long path fails in the TemplateFileReader constructor as Open,
 * while size is checked later by read(). Descriptor counts taken before and after show that a
 * failed open or a refused read leaves no file open. Tests that change directory, user or memory
 * limit run inside runInChild, so the test process keeps its own.
 */
#include "files/TemplateFile.h"

#include "ChildProcess.h"
#include "files/ReadFile.h"
#include "RaisedFailure.h"
#include "RootOnly.h"
#include "Sanitizers.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

using pellorin::FailureKind;
using pellorin::loadTemplateFile;
using pellorin::TemplateFileReader;

TEST(LoadFailure, FilesThatCannotBeOpened)
{
    ScratchFolder folder;
    makeFolder(folder / "sub");
    // 300 bytes is longer than a single name may be on common Linux file systems, which gives
    // ENAMETOOLONG rather than ENOENT.
    const std::string tooLong(300, 'n');
    const struct {
        std::string path;
        int errnum;
    } cases[] = {
        {folder / "missing.asx", ENOENT},
        {folder / "missing/in.asx", ENOENT},
        {folder / "sub", EISDIR},
        {folder / tooLong, ENAMETOOLONG},
    };
    const int openBefore = openDescriptorCount();
    for (const auto& c : cases) {
        // The failure comes from the opening, before anything else can start.
        EXPECT_EQ(raised([&] { TemplateFileReader file(c.path); }), (Raised{FailureKind::Open, c.errnum, c.path}));
        EXPECT_EQ(openDescriptorCount(), openBefore) << c.path;
    }
}

TEST(LoadFailure, RelativeNameIsKeptAbsolute)
{
    ScratchFolder folder;
    // The chdir happens in the child, leaving the parent's directory untouched.
    const ChildReport report = runInChild([&] {
        if (chdir(folder.path().c_str()) != 0)
            throw std::runtime_error("chdir");
        // "sub" is never made, yet the reported path drops "sub/.." and is made absolute against
        // the changed directory.
        return raisedText([&] { loadTemplateFile("sub/../\x83\x65.asx"); });
    });
    EXPECT_EQ(report.text, toString({FailureKind::Open, ENOENT, folder.path() + "/\x83\x65.asx"}));
}

TEST(LoadFailure, FileThatTheUserMayNotRead)
{
    SKIP_UNLESS_ROOT("reads as nobody, so that the file's permission bits apply");
    // Root reads anything: the load runs as nobody.
    ScratchFolder folder;
    const std::string path = folder / "private.asx";
    // Mode 0600 leaves the file readable only by its owner, so nobody gets EACCES.
    writeFile(path, "secret", 0600);
    const ChildReport report = runInChild([&] {
        becomeNobody();
        return raisedText([&] { TemplateFileReader file(path); });
    });
    EXPECT_EQ(report.text, toString({FailureKind::Open, EACCES, path}));
}

TEST(LoadFailure, FileOfTwoGibibytesIsRefused)
{
    ScratchFolder folder;
    const std::string path = folder / "huge.asx";
    writeFile(path, "");
    // Sparse: no disk space, but the size that counts.
    ASSERT_EQ(truncate(path.c_str(), off_t{1} << 31), 0);
    const int openBefore = openDescriptorCount();
    std::optional<TemplateFileReader> file;
    file.emplace(path); // opens: the size is the read's business
    // The refusal carries errno 0, as it comes from the size and not from a system call.
    EXPECT_EQ(raised([&] { file->read(); }), (Raised{FailureKind::TooLarge, 0, path}));
    // Destroying the reader closes its descriptor before the count is taken.
    file.reset();
    EXPECT_EQ(openDescriptorCount(), openBefore);
}

TEST(LoadFailure, ReadErrorIsReported)
{
    // A folder opened by hand reads as EISDIR: the reader's own check is
    // what keeps the load from reaching that read.
    ScratchFolder folder;
    // Opening a folder read-only succeeds on Linux; only the read itself fails.
    const pellorin::FileDescriptor dir(::open(folder.path().c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(dir);
    EXPECT_EQ(raised([&] { pellorin::readWholeFile(dir.get(), folder.path()); }),
              (Raised{FailureKind::Read, EISDIR, folder.path()}));
}

TEST(LoadFailure, FileTooLargeForMemory)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << kNoMemoryLimitUnderAsan;
    ScratchFolder folder;
    const std::string path = folder / "large.asx";
    writeFile(path, "");
    // 64 MiB against a 16 MiB address space: loading must raise OutOfMemory, with no errno and no
    // path.
    ASSERT_EQ(truncate(path.c_str(), off_t{64} << 20), 0);
    const ChildReport report = runInChild([&] {
        limitAddressSpace(16 << 20); // not room for the file
        return raisedText([&] { loadTemplateFile(path); });
    });
    EXPECT_EQ(report.text, toString({FailureKind::OutOfMemory, 0, ""}));
}
