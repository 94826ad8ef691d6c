#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pellorin {

// The names in `folder` as the system gives them, "." and ".." left out;
// none where the folder cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);

// The path the user means by `typed` (a name, or a path with slashes) in
// the absolute `folder`: a leading slash starts at the root, a leading "~"
// at `home`; "." and ".." go by the text; every other name is the entry
// findTypedName finds in the folder reached so far, or, where none is
// found, the name as typed, in UTF-8.
std::string typedPath(std::u16string_view typed, const std::string& folder, const std::string& home);

// The folder part and the name part of a path.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

} // namespace pellorin
