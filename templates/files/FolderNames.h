#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace pellorin {

// The names in `folder` as the system gives them, "." and ".." left out;
// none where the folder cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);

struct StatedEntry {
    std::string name;
    struct stat st;
};

// Each name in `folder` that `wanted` takes, with what stat says of it, or
// lstat for a link that leads nowhere; names gone by then are left out.
// A stat may wait as long as the file system does: never on a thread that
// has to answer the user.
std::vector<StatedEntry> statedEntries(const std::string& folder, const std::function<bool(const std::string&)>& wanted);

// The folder part and the name part of a path.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);
// The path of `name` in `folder`, with one slash between them.
std::string inFolder(const std::string& folder, const std::string& name);

} // namespace pellorin
