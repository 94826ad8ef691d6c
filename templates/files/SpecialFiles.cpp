/*
 * Sorts out files that no load or save should touch. The stat mode marks special files, and the
 * file-system type from statfs marks the kernel's own files. The At variants check by path before
 * opening, and the others check an open descriptor. Each check passes silently when its status
 * call fails; otherwise it throws a Failure carrying the kind, the type found and the path.
 */
#include "files/SpecialFiles.h"

#include <linux/magic.h>
#include <sys/vfs.h>

namespace pellorin {

namespace {

bool isKernelFileSystem(long type)
{
    // Only the types listed here count as kernel file systems; any other type passes.
    switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case 0x62656570: // configfs, which linux/magic.h does not name
    case EFIVARFS_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case BINFMTFS_MAGIC:
        return true;
    default:
        return false;
    }
}

void refuseOn(const struct statfs& system, FailureKind kind, const std::string& path)
{
    if (isKernelFileSystem(static_cast<long>(system.f_type)))
        throw Failure::kernelFile(kind, static_cast<long>(system.f_type), path);
}

} // namespace

// A status from lstat would count a symbolic link as special, since a link is neither regular nor
// a folder.
bool isSpecialFile(const struct stat& status) { return !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode); }

void refuseSpecialFile(const struct stat& status, FailureKind kind, const std::string& path)
{
    // Masking with S_IFMT keeps only the file-type bits and drops the permission bits.
    if (isSpecialFile(status))
        throw Failure::specialFile(kind, status.st_mode & S_IFMT, path);
}

void refuseSpecialFileAt(const std::string& path, FailureKind kind)
{
    struct stat status;
    if (::stat(path.c_str(), &status) == 0)
        refuseSpecialFile(status, kind, path);
}

void refuseKernelFile(int fd, FailureKind kind, const std::string& path)
{
    struct statfs system;
    if (::fstatfs(fd, &system) == 0)
        refuseOn(system, kind, path);
}

void refuseKernelFileAt(const std::string& path, FailureKind kind)
{
    struct statfs system;
    if (::statfs(path.c_str(), &system) == 0)
        refuseOn(system, kind, path);
}

} // namespace pellorin
