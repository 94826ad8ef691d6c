#include "files/ReplaceFile.h"

#include "files/FileDescriptor.h"
#include "failures/Failure.h"
#include "files/ExtendedAttributes.h"
#include "files/SpecialFiles.h"
#include "files/TempFile.h"
#include "files/WriteInPlace.h"

#include <cerrno>
#include <climits>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellorin {

namespace {

// Where the open file `fd` lies, as the kernel found it through any links:
// the replacement lands there and the links stay. The kernel's own rules
// for following a link (no other user's link in a sticky folder) have then
// been applied. Raises the create failure when it cannot be told.
std::string whereOpened(int fd, const std::string& path)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::string target(PATH_MAX, '\0');
    for (;;) {
        const ssize_t length = ::readlink(self.c_str(), target.data(), target.size());
        if (length < 0)
            throw Failure(FailureKind::Create, errno, path);
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            break;
        }
        target.resize(target.size() * 2);
    }
    if (!target.starts_with('/'))
        throw Failure(FailureKind::Create, ENOENT, path);
    return target;
}

// Whether the open file is the root of a mount, as a single file bound
// into a container is: no rename can replace it, so only writing it in
// place saves there. Kernels before 5.8 do not tell; their rename fails
// with EBUSY instead.
bool isMountPoint(int fd)
{
    struct statx status;
    return ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_BASIC_STATS, &status) == 0
           && (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0
           && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

bool isSymbolicLink(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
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

void writeOverTheOldFile(FileDescriptor& file, std::string_view bytes, const std::string& path)
{
    writeInPlace(file.get(), bytes, path);
    // The flush has put the new text on the disk and the old one is gone:
    // what closing says now changes neither, so it is no failure.
    file.close();
}

// False, with the new file given up and the old one untouched, where the
// rename cannot replace the old file because something is mounted on it.
bool writeAndRename(TempFile& temp, std::string_view bytes, const std::string& folder,
                    const std::string& target, const std::string& path)
{
    writeAll(temp.file().get(), bytes, path);
    if (::fsync(temp.file().get()) != 0)
        throw Failure(FailureKind::Write, errno, path);
    if (const int error = temp.file().close())
        throw Failure(FailureKind::Write, error, path);
    if (const int error = temp.renameOver(target); error == EBUSY) {
        temp.discard();
        return false;
    } else if (error != 0) {
        throw Failure(FailureKind::Create, error, path);
    }
    // The new name should reach the disk as well; the text is safe either
    // way, so a folder that cannot be flushed is no failure.
    const FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(dir.get());
    return true;
}

} // namespace

namespace {

// A file made through a link that led nowhere, removed again unless the
// save puts its text there.
class CreatedThroughLink {
public:
    CreatedThroughLink() = default;
    ~CreatedThroughLink()
    {
        if (!target_.empty())
            ::unlink(target_.c_str());
    }
    CreatedThroughLink(const CreatedThroughLink&) = delete;
    CreatedThroughLink& operator=(const CreatedThroughLink&) = delete;

    void created(std::string target) { target_ = std::move(target); }
    void keep() { target_.clear(); }

private:
    std::string target_;
};

// The folder part of `path`, up to and with its last slash; "" for a bare name.
std::string folderPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return path.substr(0, slash == std::string::npos ? 0 : slash + 1);
}

void saveAsNewFile(const std::string& folder, const std::string& name, std::string_view bytes,
                   const std::string& path)
{
    // A name ending in '/' asks for a folder; creating it says so.
    if (name.empty())
        throw Failure(FailureKind::Create, path.empty() ? ENOENT : EISDIR, path);
    TempFile temp;
    if (const int error = temp.create(folder, name, 0666))
        throw Failure(FailureKind::Create, error, path);
    if (!writeAndRename(temp, bytes, folder, folder + name, path))
        throw Failure(FailureKind::Create, EBUSY, path);
}

// The new file takes the old one's owner, mode and extended attributes.
// False where they cannot be given (not ours to give, or not kept by the
// file system), so that the old file is written in place instead; any other
// error fails the save before a byte of it is touched.
bool giveWhatTheOldFileHad(TempFile& temp, int old, const struct stat& status, const std::string& path)
{
    if (const int error = giveOwnerAndMode(temp.file().get(), status); error == EPERM || error == EINVAL)
        return false;
    else if (error != 0)
        throw Failure(FailureKind::Create, error, path);
    if (const int error = copyExtendedAttributes(old, temp.file().get()); attributesRefused(error))
        return false;
    else if (error != 0)
        throw Failure(FailureKind::Create, error, path);
    return true;
}

} // namespace

void replaceFile(const std::string& path, std::string_view bytes)
{
    refuseSpecialFileAt(path, FailureKind::Create);
    refuseKernelFileAt(path, FailureKind::Create);
    // Read and write access, checked before anything is replaced: a rename
    // would go through over a read-only file in a writable folder. The
    // kernel follows any links, by its own rules.
    FileDescriptor existing(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    CreatedThroughLink created;
    std::string target; // where the open led
    if (!existing) {
        const int openError = errno;
        if (openError != ENOENT)
            throw Failure(FailureKind::Create, openError, path);
        if (!isSymbolicLink(path)) {
            const std::string folder = folderPart(path);
            saveAsNewFile(folder, path.substr(folder.size()), bytes, path);
            return;
        }
        // A link to a file not there yet: the file is made where the kernel
        // lets the link lead, then replaced like any other.
        existing = FileDescriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
        if (!existing)
            throw Failure(FailureKind::Create, errno, path);
        target = whereOpened(existing.get(), path);
        created.created(target);
    }

    if (const int error = lockWithoutWaiting(existing.get(), LOCK_EX))
        throw Failure(FailureKind::Create, error, path);
    struct stat status;
    if (::fstat(existing.get(), &status) != 0)
        throw Failure(FailureKind::Create, errno, path);
    refuseSpecialFile(status, FailureKind::Create, path);
    refuseKernelFile(existing.get(), FailureKind::Create, path);
    // Removed since it was opened: text written there would be lost.
    if (status.st_nlink == 0)
        throw Failure(FailureKind::Create, ENOENT, path);

    TempFile temp;
    if (status.st_nlink == 1 && !isMountPoint(existing.get())) {
        if (target.empty())
            target = whereOpened(existing.get(), path);
        const std::string folder = folderPart(target);
        if (const int error = temp.create(folder, target.substr(folder.size()), 0600);
            error != 0 && !folderRefusesNewFiles(error))
            throw Failure(FailureKind::Create, error, path);
        if (temp && !giveWhatTheOldFileHad(temp, existing.get(), status, path))
            temp.discard();
    }
    if (!temp) {
        writeOverTheOldFile(existing, bytes, path);
        created.keep();
        return;
    }
    // `existing` keeps its lock until the new file has taken its place.
    if (!writeAndRename(temp, bytes, folderPart(target), target, path))
        writeOverTheOldFile(existing, bytes, path);
    created.keep();
}

} // namespace pellorin
