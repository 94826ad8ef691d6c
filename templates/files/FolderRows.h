#pragma once

#include "files/FolderNames.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pellorin {

// A row of a file dialog's list: one name of a folder, whatever its bytes.
struct FolderRow {
    std::string name;     // as the system gives it
    std::u16string shown; // as it reads (nameText)
    bool folder = false;
    std::int64_t size = 0;
    std::int64_t modified = 0; // seconds since the epoch
    std::u16string type;       // the file type the list shows, set by the caller

    bool operator==(const FolderRow&) const = default;
};

// What a dialog lists of a folder: its folders, and its regular files whose
// name as it reads fits one of `patterns` (none: every file); a name with a
// leading dot only with `hidden`. FIFOs, sockets, devices and links that
// lead nowhere are no rows: none holds a text to load or replace.
struct RowFilter {
    bool hidden = false;
    std::vector<std::u16string> patterns;
};

// A file type's pattern: "*" any run, "?" any one character, the rest as
// itself, ASCII letters in either case ("*.asx" takes "A.ASX").
bool fitsPattern(std::u16string_view name, std::u16string_view pattern);

std::vector<FolderRow> folderRows(const std::vector<StatedEntry>& entries, const RowFilter& filter);

enum class SortColumn { Name, Size, Type, Modified };

// Orders two texts: negative, zero or positive (a collator's compare).
using TextOrder = std::function<int(std::u16string_view, std::u16string_view)>;

// The order a file dialog lists its rows in, each column either way: by
// name and by size the folders before the files; then the column's value;
// rows alike there by name. Descending is the same order reversed, the
// folders then last. A UTF-8 name and a Shift-JIS one sort by how they read.
void sortRows(std::vector<FolderRow>& rows, SortColumn column, bool descending, const TextOrder& order);

// The name a new folder gets in a folder that holds `taken`: `base`, or
// where that is taken, `base` with 2, 3, ... after it.
std::string freshName(const std::string& base, const std::vector<std::string>& taken);

// Whether the user may rename an entry to `name`: not empty, no slash, no
// zero byte, not "." or "..".
bool isNewName(std::string_view name);

} // namespace pellorin
