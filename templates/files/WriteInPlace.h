#pragma once

#include <string>
#include <string_view>

namespace pellorin {

// Makes the open regular file `fd` hold exactly `bytes` by writing over it,
// for a file that no rename can replace (a second name, a mount, another
// owner, a folder that takes no new file). `path` names it in failures.
//
// The old bytes are read first. Where the file system can reserve room
// (fallocate), the room for the new length is reserved before a byte
// changes, so a full disk or a quota fails there; the whole text then goes
// in one write. Where it cannot, any part beyond the old end is written
// first, so a full disk fails before an old byte changes. Nothing is cut
// off until the whole text is written, and the file reaches the disk
// (fsync) before it counts as saved.
//
// On any failure it sees, the old bytes and length are put back and the
// write failure is raised; where even that fails, the damaged-file
// failure. A kill between its writes can still leave a mix: see the README.
void writeInPlace(int fd, std::string_view bytes, const std::string& path);

} // namespace pellorin
