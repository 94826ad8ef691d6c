#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pellorin {

// What reading a typed name needs of the file system: a folder's names
// ("." and ".." left out; none where it cannot be read) and whether a path
// is a folder.
struct FolderLook {
    std::function<std::vector<std::string>(const std::string& folder)> names;
    std::function<bool(const std::string& path)> isFolder;
};

// The system's own.
const FolderLook& systemFolderLook();

// The path the user means by `typed` (a name, or a path with slashes) in
// the absolute `folder`: a leading slash starts at the root, a leading "~"
// at `home`; "." and ".." go by the text; every other name is the entry
// findTypedName finds in the folder reached so far, or, where none is
// found, the name as typed, in UTF-8.
std::string typedPath(std::u16string_view typed, const std::string& folder, const std::string& home,
                      const FolderLook& look = systemFolderLook());

// A path a typed name may mean; a folder is entered, a file used.
struct TypedChoice {
    std::string path;
    bool folder = false;

    bool operator==(const TypedChoice&) const = default;
};

struct TypedName {
    // One path, or each of the names the text reads as (a UTF-8 name and
    // its Shift-JIS twin, NEC's and IBM's codes of one character): then
    // the user is asked which.
    std::vector<TypedChoice> choices;
    // The name as it was meant, the default extension added where it was.
    std::u16string named;

    bool operator==(const TypedName&) const = default;
};

// What a name typed into a file dialog's name field means in the folder
// `shown`. A path's folders are read as typedPath reads them. "name/",
// ".", "..", and "~" alone, name a folder: entered where it is one, and
// otherwise the path as it stands (with its slash), for the load or save
// to refuse. A last name without a dot that is no folder gets
// `defaultSuffix`, as Qt's own dialog adds it. A name that is no entry is
// the name as typed, in UTF-8.
TypedName resolveTypedName(std::u16string_view typed, const std::string& shown, const std::string& home,
                           std::u16string_view defaultSuffix, const FolderLook& look = systemFolderLook());

} // namespace pellorin
