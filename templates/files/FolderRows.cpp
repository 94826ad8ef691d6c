/*
 * Turns stated entries into dialog rows, matches names against file-type patterns, sorts rows by a
 * column, and checks names for new or renamed entries. folderRows decodes each name once with
 * nameText and matches the patterns against that text, so a row is shown and filtered by the same
 * text. sortRows then orders rows through the caller's TextOrder, so the collation is the caller's
 * choice.
 */
#include "files/FolderRows.h"

#include "text/NameText.h"

#include <algorithm>
#include <sys/stat.h>

namespace pellorin {

namespace {

// Folds only ASCII A to Z, so accented capitals never match their lower-case forms.
char16_t folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

} // namespace

bool fitsPattern(std::u16string_view name, std::u16string_view pattern)
{
    // Greedy with one step back to the last star: enough for globs without classes.
    std::size_t n = 0, p = 0, star = std::u16string_view::npos, after = 0;
    while (n < name.size()) {
        // `star` keeps the last star and `after` the name position it started from. On a mismatch
        // the star takes one more character and matching starts again after it: for "*.txt" and
        // "a.b.txt", the first "." fails at "b", the star grows to "a.b", and the rest matches.
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            after = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || folded(pattern[p]) == folded(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++after;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc" fits "abc*".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

std::vector<FolderRow> folderRows(const std::vector<StatedEntry>& entries, const RowFilter& filter)
{
    std::vector<FolderRow> rows;
    for (const StatedEntry& entry : entries) {
        if (!filter.hidden && entry.name.starts_with('.'))
            continue;
        // Folders are never matched against patterns; only regular files are.
        const bool folder = S_ISDIR(entry.st.st_mode);
        if (!folder && !S_ISREG(entry.st.st_mode))
            continue;
        std::u16string shown = nameText(entry.name);
        if (!folder && !filter.patterns.empty()
            && std::ranges::none_of(filter.patterns, [&](const std::u16string& p) { return fitsPattern(shown, p); }))
            continue;
        // A folder's size is 0, and `type` is left empty for the caller.
        rows.push_back({entry.name, std::move(shown), folder, folder ? 0 : static_cast<std::int64_t>(entry.st.st_size),
                        static_cast<std::int64_t>(entry.st.st_mtim.tv_sec), {}});
    }
    return rows;
}

void sortRows(std::vector<FolderRow>& rows, SortColumn column, bool descending, const TextOrder& order)
{
    std::ranges::stable_sort(rows, [&](const FolderRow& a, const FolderRow& b) {
        // Folders come first in ascending order.
        if ((column == SortColumn::Name || column == SortColumn::Size) && a.folder != b.folder)
            return a.folder;
        if (column == SortColumn::Size && a.size != b.size)
            return a.size < b.size;
        if (column == SortColumn::Type)
            if (const int byType = order(a.type, b.type); byType != 0)
                return byType < 0;
        if (column == SortColumn::Modified && a.modified != b.modified)
            return a.modified < b.modified;
        if (const int byName = order(a.shown, b.shown); byName != 0)
            return byName < 0;
        // Twins that read alike keep one order: by their bytes.
        return a.name < b.name;
    });
    // Reversing after the sort also reverses the ties, so descending mirrors ascending exactly.
    if (descending)
        std::ranges::reverse(rows);
}

std::string freshName(const std::string& base, const std::vector<std::string>& taken)
{
    std::string name = base;
    // With "New" and "New2" taken, this gives "New3", with no space before the number.
    for (int n = 2; std::ranges::find(taken, name) != taken.end(); ++n)
        name = base + std::to_string(n);
    return name;
}

bool isNewName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
           && name.find('\0') == std::string_view::npos;
}

} // namespace pellorin
