#include "ReplaceFile.h"

#include "FileDescriptor.h"
#include "Failure.h"
#include "TempFile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellorin {

namespace {

// As many links as the kernel follows in one path before it gives ELOOP.
constexpr int kMaxLinks = 40;

// The text of the link `link`, or "" when it cannot be read.
std::string readLink(const std::string& link)
{
    std::string target(PATH_MAX, '\0');
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// The file that `path` leads to through any symbolic links, so that the
// replacement lands there and the links stay. A missing file ends the walk:
// it will be created where the last link points, as open(2) would.
std::string followLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0;; ++hops) {
        struct stat status;
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        if (hops == kMaxLinks)
            throw Failure(FailureKind::Create, ELOOP, path);
        const std::string target = readLink(current);
        if (target.empty())
            return current; // let the open say why
        if (target.starts_with('/'))
            current = target;
        else
            current = current.substr(0, current.rfind('/') + 1) + target;
    }
}

// Folder errors that still leave writing the file itself in place.
bool folderRefusesNewFiles(int errnum)
{
    return errnum == EACCES || errnum == EPERM || errnum == EROFS || errnum == ENAMETOOLONG;
}

// The old file's owner, group and permission bits for the new one: 0, or
// the errno. Owner first: changing it may clear the set-user-ID and
// set-group-ID bits that the mode then puts back.
int giveOwnerAndMode(int fd, const struct stat& status)
{
    if (::fchown(fd, status.st_uid, status.st_gid) != 0 || ::fchmod(fd, status.st_mode & 07777) != 0)
        return errno;
    return 0;
}

void writeAll(int fd, std::string_view bytes, const std::string& path)
{
    // One request for the whole text. A short count without an error is a
    // single request's limit, so the rest follows; a full disk then shows
    // as the error of the next request.
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count > 0)
            bytes.remove_prefix(static_cast<std::size_t>(count));
        else if (count == 0)
            throw Failure(FailureKind::Write, 0, path);
        else if (errno != EINTR)
            throw Failure(FailureKind::Write, errno, path);
    }
}

void writeInPlace(FileDescriptor& file, const struct stat& status, std::string_view bytes,
                  const std::string& path)
{
    // A FIFO or device has nothing to truncate or flush.
    const bool regular = S_ISREG(status.st_mode);
    if (regular && ::ftruncate(file.get(), 0) != 0)
        throw Failure(FailureKind::Create, errno, path);
    writeAll(file.get(), bytes, path);
    if (regular && ::fsync(file.get()) != 0)
        throw Failure(FailureKind::Write, errno, path);
    if (const int error = file.close())
        throw Failure(FailureKind::Write, error, path);
}

void writeAndRename(TempFile& temp, std::string_view bytes, const std::string& folder,
                    const std::string& target, const std::string& path)
{
    writeAll(temp.file().get(), bytes, path);
    if (::fsync(temp.file().get()) != 0)
        throw Failure(FailureKind::Write, errno, path);
    if (const int error = temp.file().close())
        throw Failure(FailureKind::Write, error, path);
    if (const int error = temp.renameOver(target))
        throw Failure(FailureKind::Create, error, path);
    // The new name should reach the disk as well; the text is safe either
    // way, so a folder that cannot be flushed is no failure.
    const FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(dir.get());
}

} // namespace

void replaceFile(const std::string& path, std::string_view bytes)
{
    const std::string target = followLinks(path);
    const std::size_t slash = target.rfind('/');
    const std::string folder = target.substr(0, slash == std::string::npos ? 0 : slash + 1);
    const std::string name = target.substr(folder.size());

    // Read and write access, checked before anything is replaced: a rename
    // would go through over a read-only file in a writable folder.
    FileDescriptor existing(::open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    const int openError = existing ? 0 : errno;
    TempFile temp;
    if (!existing) {
        if (openError != ENOENT)
            throw Failure(FailureKind::Create, openError, path);
        // A name ending in '/' asks for a folder; creating it says so.
        if (name.empty())
            throw Failure(FailureKind::Create, path.empty() ? ENOENT : EISDIR, path);
        if (const int error = temp.create(folder, name, 0666))
            throw Failure(FailureKind::Create, error, path);
        writeAndRename(temp, bytes, folder, target, path);
        return;
    }

    if (const int error = lockWithoutWaiting(existing.get(), LOCK_EX))
        throw Failure(FailureKind::Create, error, path);
    struct stat status;
    if (::fstat(existing.get(), &status) != 0)
        throw Failure(FailureKind::Create, errno, path);

    if (S_ISREG(status.st_mode) && status.st_nlink == 1) {
        if (const int error = temp.create(folder, name, 0600); error != 0 && !folderRefusesNewFiles(error))
            throw Failure(FailureKind::Create, error, path);
        if (temp) {
            // Only an owner we may not give sends the text to the old file
            // itself; any other error fails before a byte of it is touched.
            if (const int error = giveOwnerAndMode(temp.file().get(), status); error == EPERM || error == EINVAL)
                temp.discard();
            else if (error != 0)
                throw Failure(FailureKind::Create, error, path);
        }
    }
    if (!temp) {
        writeInPlace(existing, status, bytes, path);
        return;
    }
    // `existing` keeps its lock until the new file has taken its place.
    writeAndRename(temp, bytes, folder, target, path);
}

} // namespace pellorin
