#pragma once

#include <string>
#include <string_view>

namespace pellorin {

// Makes the file `path` hold exactly `bytes`, creating it if need be.
//
// Where it can, the bytes go to a new file in the same folder, reach the
// disk, and that file is renamed over the old one: a full disk or a device
// error then leaves the earlier file as it was. It can when the old file is
// a regular file with one name whose owner, group and permission bits the
// new file can be given; otherwise (a second hard link, a file something is
// mounted on, an owner we cannot reproduce, a folder we may not write) the
// file is written in place (WriteInPlace.h), its old text put back on any
// failure seen. FIFOs,
// sockets, devices and the kernel's own files (/proc, /sys) are refused. A symbolic link stays a
// link; the file it leads to is replaced. A new file gets 0666 less the
// umask. An existing file is locked (flock, exclusive) until it is replaced.
//
// Raises the create failure when the file cannot be opened for writing,
// locked, created, given the old one's owner and mode (for a reason other
// than a refusal) or renamed into place, and the write failure when the
// bytes cannot be written or flushed, or the damaged-file failure when a
// file written in place could not even be put back.
void replaceFile(const std::string& path, std::string_view bytes);

} // namespace pellorin
