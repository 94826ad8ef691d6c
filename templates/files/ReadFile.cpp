#include "files/ReadFile.h"

#include "failures/Failure.h"
#include "files/HugePages.h"
#include "files/SpecialFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellorin {

FileDescriptor openForLoad(const std::string& path)
{
    refuseSpecialFileAt(path, FailureKind::Open);
    // O_NONBLOCK keeps a FIFO put in the file's place meanwhile from hanging
    // the window here; it changes nothing for a regular file.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file)
        throw Failure(FailureKind::Open, errno, path);
    struct stat status;
    if (::fstat(file.get(), &status) != 0)
        throw Failure(FailureKind::Open, errno, path);
    // Linux opens a folder for reading; only the read would fail.
    if (S_ISDIR(status.st_mode))
        throw Failure(FailureKind::Open, EISDIR, path);
    refuseSpecialFile(status, FailureKind::Open, path);
    if (const int error = lockWithoutWaiting(file.get(), LOCK_SH))
        throw Failure(FailureKind::Open, error, path);
    return file;
}

namespace {

// Reads into `p` until `n` bytes or the end: the count, or -1 with errno.
// Going on after a partial count covers what a single read may not deliver
// at once (a signal, the kernel's cap just below 2 GiB).
ssize_t readUpTo(int fd, char* p, std::size_t n)
{
    std::size_t got = 0;
    while (got < n) {
        const ssize_t count = ::read(fd, p + got, n - got);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        got += static_cast<std::size_t>(count);
    }
    return static_cast<ssize_t>(got);
}

// What the file holds beyond the size it reported, appended to `bytes`.
// A file that reported its length costs one read that finds the end.
void readOnToTheEnd(int fd, std::string& bytes, const std::string& path)
{
    char more[4096];
    for (;;) {
        const ssize_t got = readUpTo(fd, more, sizeof more);
        if (got < 0)
            throw Failure(FailureKind::Read, errno, path);
        if (got == 0)
            return;
        if (bytes.size() + static_cast<std::size_t>(got) >= static_cast<std::size_t>(kLoadSizeLimit))
            throw Failure(FailureKind::TooLarge, 0, path);
        bytes.append(more, static_cast<std::size_t>(got));
    }
}

} // namespace

std::string readWholeFile(int fd, const std::string& path)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        throw Failure(FailureKind::Read, errno, path);
    if (status.st_size >= kLoadSizeLimit)
        throw Failure(FailureKind::TooLarge, 0, path);

    // One request for the size the file reports. The kernel's own files
    // (/proc, /sys) report 0 or a page whatever they hold, so reading goes
    // on to the end: the text is what reading gives, up to the limit.
    int error = 0;
    const auto size = static_cast<std::size_t>(status.st_size);
    std::string bytes;
    // The count comes from `size`: g++ 12's library hands the operation the
    // capacity, which may be more than was asked for.
    bytes.resize_and_overwrite(size, [&](char* p, std::size_t) {
        adviseHugePages(p, size);
        const ssize_t got = readUpTo(fd, p, size);
        error = got < 0 ? errno : 0;
        return got < 0 ? 0 : static_cast<std::size_t>(got);
    });
    if (error != 0)
        throw Failure(FailureKind::Read, error, path);
    const bool endBeforeSize = bytes.size() < size;
    if (!endBeforeSize)
        readOnToTheEnd(fd, bytes, path);
    // Only a file that now reports less than it did has shrunk; one whose
    // size was never its length has not.
    if (endBeforeSize) {
        struct stat now;
        if (::fstat(fd, &now) != 0)
            throw Failure(FailureKind::Read, errno, path);
        if (now.st_size < status.st_size)
            throw Failure(FailureKind::ShortRead, 0, path);
    }
    return bytes;
}

} // namespace pellorin
