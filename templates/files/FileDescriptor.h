#pragma once

#include <utility>

namespace pellorin {

// Owns one open file and closes it on every path, failures included.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    // Closes now, for callers that must know: 0, or the errno of a close
    // that reported an error (some file systems report lost writes only here).
    int close();

private:
    int fd_ = -1;
};

// Takes an flock (LOCK_SH or LOCK_EX) without waiting. 0 when the lock is
// held or the file system keeps no locks, so there is nothing to honour;
// otherwise the errno, EWOULDBLOCK when another program holds the file.
int lockWithoutWaiting(int fd, int operation);

} // namespace pellorin
