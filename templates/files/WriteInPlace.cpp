#include "files/WriteInPlace.h"

#include "failures/Failure.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellorin {

namespace {

std::string oldBytes(int fd, const std::string& path)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        throw Failure(FailureKind::Create, errno, path);
    std::string old;
    old.reserve(static_cast<std::size_t>(status.st_size));
    // To the end the reads find: another program may have grown it.
    char chunk[1 << 16];
    for (;;) {
        const ssize_t count = ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(old.size()));
        if (count > 0)
            old.append(chunk, static_cast<std::size_t>(count));
        else if (count == 0)
            return old;
        else if (errno != EINTR)
            throw Failure(FailureKind::Create, errno, path);
    }
}

// What of the file may differ from its old bytes, for putting them back.
struct Changes {
    off_t oldLength = 0;
    off_t headChanged = 0; // [0, headChanged) of the old bytes may be overwritten
    bool grown = false;    // written past the old end
    off_t reservedEnd = 0; // room taken beyond the old end

    bool any() const { return headChanged > 0 || grown; }
};

void writeAt(int fd, std::string_view bytes, off_t offset, Changes& changes, const std::string& path)
{
    while (!bytes.empty()) {
        const ssize_t count = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (count > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
            offset += count;
            changes.headChanged = std::max(changes.headChanged, std::min(offset, changes.oldLength));
            changes.grown = changes.grown || offset > changes.oldLength;
        } else if (count == 0) {
            throw Failure(FailureKind::Write, 0, path);
        } else if (errno != EINTR) {
            throw Failure(FailureKind::Write, errno, path);
        }
    }
}

// The answers of a file system that keeps no reservations.
bool reservationsUnsupported(int errnum)
{
    return errnum == EOPNOTSUPP || errnum == ENOSYS || errnum == EINVAL || errnum == ENODEV;
}

// True where room for `length` bytes is now held; false where the file
// system keeps no reservations. A full disk, a quota or a failing device
// fails the save here, before a byte has changed.
bool reserveRoom(int fd, off_t length, Changes& changes, const std::string& path)
{
    if (length == 0)
        return true;
    changes.reservedEnd = length;
    while (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) != 0) {
        if (reservationsUnsupported(errno)) {
            changes.reservedEnd = 0;
            return false;
        }
        if (errno != EINTR)
            throw Failure(FailureKind::Write, errno, path);
    }
    return true;
}

void writeOver(int fd, std::string_view bytes, Changes& changes, const std::string& path)
{
    const auto length = static_cast<off_t>(bytes.size());
    if (reserveRoom(fd, length, changes, path)) {
        writeAt(fd, bytes, 0, changes, path);
    } else {
        // Growing first: without a reservation, only the new blocks can
        // find the disk full, and none of them holds an old byte.
        const auto kept = static_cast<std::size_t>(std::min(length, changes.oldLength));
        writeAt(fd, bytes.substr(kept), static_cast<off_t>(kept), changes, path);
        writeAt(fd, bytes.substr(0, kept), 0, changes, path);
    }
    if (length < changes.oldLength) {
        if (::ftruncate(fd, length) != 0)
            throw Failure(FailureKind::Write, errno, path);
        changes.headChanged = changes.oldLength;
    }
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            throw Failure(FailureKind::Write, errno, path);
    }
}

// The old bytes and length back on the disk; false where that failed too.
// Only blocks that already hold data are written, so a full disk does not
// stop it.
bool putBack(int fd, std::string_view old, const Changes& changes)
{
    bool whole = true;
    if (changes.any()) {
        try {
            Changes ignored;
            writeAt(fd, old.substr(0, static_cast<std::size_t>(changes.headChanged)), 0, ignored, {});
        } catch (const Failure&) {
            whole = false;
        }
        whole = ::ftruncate(fd, changes.oldLength) == 0 && whole;
    }
    // Room reserved past the old end would stay taken after a truncate to
    // the same length; it holds no text, so a refusal here changes nothing.
    if (changes.reservedEnd > changes.oldLength)
        ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, changes.oldLength,
                    changes.reservedEnd - changes.oldLength);
    return !changes.any() || (::fsync(fd) == 0 && whole);
}

} // namespace

void writeInPlace(int fd, std::string_view bytes, const std::string& path)
{
    const std::string old = oldBytes(fd, path);
    Changes changes;
    changes.oldLength = static_cast<off_t>(old.size());
    try {
        writeOver(fd, bytes, changes, path);
    } catch (const Failure& failure) {
        if (!putBack(fd, old, changes))
            throw Failure(FailureKind::WriteLeftDamaged, failure.errnum(), path);
        throw;
    }
}

} // namespace pellorin
