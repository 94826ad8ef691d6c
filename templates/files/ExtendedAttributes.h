#pragma once

namespace pellorin {

// Gives the file open as `to` exactly the extended attributes of the file
// open as `from`: its POSIX ACL entries, a desktop's tags, a security
// label. What `to` holds that `from` does not (an ACL inherited from the
// folder) goes. 0, or the errno of the first attribute that could not be
// read, written or removed; a file system that keeps none is no error.
int copyExtendedAttributes(int from, int to);

// Whether `errnum` from copyExtendedAttributes means that the attributes
// cannot be given to a new file at all (not ours to set, or not kept
// there), rather than that the system failed.
bool attributesRefused(int errnum);

} // namespace pellorin
