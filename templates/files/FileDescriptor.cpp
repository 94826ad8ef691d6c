#include "files/FileDescriptor.h"

#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

namespace pellorin {

FileDescriptor::~FileDescriptor()
{
    close();
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

int FileDescriptor::close()
{
    if (fd_ < 0)
        return 0;
    // Never retried, not even after EINTR: Linux has released the
    // descriptor either way, and it may already belong to another open.
    const int rc = ::close(std::exchange(fd_, -1));
    return rc == 0 ? 0 : errno;
}

int lockWithoutWaiting(int fd, int operation)
{
    int rc;
    do
        rc = ::flock(fd, operation | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0 || errno == ENOLCK || errno == EOPNOTSUPP)
        return 0;
    return errno;
}

} // namespace pellorin
