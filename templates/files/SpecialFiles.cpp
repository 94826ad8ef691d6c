#include "files/SpecialFiles.h"

namespace pellorin {

bool isSpecialFile(const struct stat& status) { return !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode); }

void refuseSpecialFile(const struct stat& status, FailureKind kind, const std::string& path)
{
    if (isSpecialFile(status))
        throw Failure::specialFile(kind, status.st_mode & S_IFMT, path);
}

void refuseSpecialFileAt(const std::string& path, FailureKind kind)
{
    struct stat status;
    if (::stat(path.c_str(), &status) == 0)
        refuseSpecialFile(status, kind, path);
}

} // namespace pellorin
