#pragma once

#include "files/FileDescriptor.h"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace pellorin {

// A new file beside the one it is to replace, named after it. It is removed
// again on every path unless it has been renamed over that file.
class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Makes the file in `folder` ("" or ending in '/') for the file `name`,
    // with `mode` less the umask, as open(2) would. 0, or the errno.
    int create(const std::string& folder, std::string_view name, mode_t mode);

    // Whether there is a file (made and neither discarded nor renamed).
    explicit operator bool() const { return !path_.empty(); }
    FileDescriptor& file() { return file_; }

    // Gives the file up: closed and removed.
    void discard();

    // Puts it in place of `target`: 0, or the errno of the rename (then it
    // is still there, to be removed by discard or on leaving).
    int renameOver(const std::string& target);

private:
    FileDescriptor file_;
    std::string path_;
};

} // namespace pellorin
