#pragma once

#include "files/FileDescriptor.h"

#include <cstdint>
#include <string>

namespace pellorin {

// Files from this size on are refused: loading holds the whole file, and
// what it hands on in memory more than once.
constexpr std::int64_t kLoadSizeLimit = std::int64_t{1} << 31;

// Opens a file to load it: read only, with a shared lock, so that nobody
// saving it with an exclusive one writes it meanwhile. A folder is refused
// like any file that cannot be read. Raises the open failure.
FileDescriptor openForLoad(const std::string& path);

// The whole content of the file open as `fd`, read at once. Raises the
// too-large and read failures; std::bad_alloc when memory runs out.
std::string readWholeFile(int fd, const std::string& path);

} // namespace pellorin
