/*
 * Mirrors one open file's extended attributes onto another through the f*xattr calls. Names and
 * values are each fetched by asking the size, then reading. The pair is repeated when ERANGE shows
 * the list or value grew between the two calls. copyExtendedAttributes first removes every target
 * name the source lacks, then writes each source value, and stops at the first errno.
 */
#include "files/ExtendedAttributes.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/xattr.h>
#include <vector>

namespace pellorin {

namespace {

// The names of the file's attributes, or an errno. Sizes are asked first
// and asked again if the list grew in between.
int attributeNames(int fd, std::vector<std::string>& names)
{
    names.clear();
    std::string list;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? 0 : errno;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)
            return errno;
    }
    for (std::size_t at = 0; at < list.size();) {
        // The list is made of names that each end in NUL: "user.a\0user.b\0" gives two names. The
        // npos case takes a last name with no NUL up to the end.
        const std::size_t end = list.find('\0', at);
        names.push_back(list.substr(at, end - at));
        at = end == std::string::npos ? list.size() : end + 1;
    }
    return 0;
}

int attributeValue(int fd, const std::string& name, std::string& value)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

} // namespace

int copyExtendedAttributes(int from, int to)
{
    std::vector<std::string> wanted;
    std::vector<std::string> held;
    if (const int error = attributeNames(from, wanted))
        return error;
    if (const int error = attributeNames(to, held))
        return error;
    // Removal comes first, so no name held only by the target survives. A source with no names
    // leaves the target with none.
    for (const std::string& name : held)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && ::fremovexattr(to, name.c_str()) != 0)
            return errno;
    std::string value;
    for (const std::string& name : wanted) {
        if (const int error = attributeValue(from, name, value))
            return error;
        // Flags of 0 create or replace, so a name both files hold takes the source's value.
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return errno;
    }
    return 0;
}

bool attributesRefused(int errnum)
{
    // These four errnos mean the attribute is not permitted or not kept. Any other errno counts as
    // the system failing.
    return errnum == EPERM || errnum == EACCES || errnum == ENOTSUP || errnum == E2BIG;
}

} // namespace pellorin
