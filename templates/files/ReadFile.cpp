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

std::string readWholeFile(int fd, const std::string& path)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        throw Failure(FailureKind::Read, errno, path);
    if (status.st_size >= kLoadSizeLimit)
        throw Failure(FailureKind::TooLarge, 0, path);

    // One request for the whole file. Going on after a partial count only
    // covers what a single read may not deliver at once (a signal, the
    // kernel's cap just below 2 GiB); a count of 0 before the end is a file
    // that shrank or reported more than it holds.
    int error = 0;
    bool shortRead = false;
    const auto size = static_cast<std::size_t>(status.st_size);
    std::string bytes;
    // The count comes from `size`: g++ 12's library hands the operation the
    // capacity, which may be more than was asked for.
    bytes.resize_and_overwrite(size, [&](char* p, std::size_t) {
        const std::size_t n = size;
        adviseHugePages(p, n);
        std::size_t got = 0;
        while (got < n) {
            const ssize_t count = ::read(fd, p + got, n - got);
            if (count > 0) {
                got += static_cast<std::size_t>(count);
            } else if (count == 0) {
                shortRead = true;
                break;
            } else if (errno != EINTR) {
                error = errno;
                break;
            }
        }
        return got;
    });
    if (error != 0)
        throw Failure(FailureKind::Read, error, path);
    if (shortRead)
        throw Failure(FailureKind::ShortRead, 0, path);
    return bytes;
}

} // namespace pellorin
