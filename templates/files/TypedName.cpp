/*
 * Turns a name typed into a file dialog into paths, going folder by folder through a FolderLook
 * the caller passes in. typedPath walks the slash-separated parts, matching each against the
 * entries of the folder reached so far. resolveTypedName splits off the last part, resolves the
 * folders before it with typedPath, then reads the last part as a folder, as the entries it
 * matches, or with the default suffix added.
 */
#include "files/TypedName.h"

#include "files/FolderNames.h"
#include "text/NameText.h"
#include "text/Utf8.h"

#include <algorithm>
#include <sys/stat.h>

namespace pellorin {

namespace {

bool namesAFolderOnly(std::u16string_view last, bool slashBefore)
{
    // "~" names home only with nothing before it; after a slash, as in "a/~", it is an ordinary
    // name.
    return last.empty() || last == u"." || last == u".." || (!slashBefore && last == u"~");
}

} // namespace

const FolderLook& systemFolderLook()
{
    // Built on first use; any stat failure counts as not a folder.
    static const FolderLook look{folderEntries, [](const std::string& path) {
                                     struct stat st {};
                                     return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
                                 }};
    return look;
}

std::string typedPath(std::u16string_view typed, const std::string& folder, const std::string& home,
                      const FolderLook& look)
{
    std::string path;
    if (typed.starts_with(u'/')) {
        path = "/";
    } else if (typed == u"~" || typed.starts_with(u"~/")) {
        path = home;
        typed.remove_prefix(1);
    } else {
        path = folder;
    }
    while (!typed.empty()) {
        const std::size_t slash = typed.find(u'/');
        const std::u16string_view part = typed.substr(0, slash);
        typed = slash == std::u16string_view::npos ? std::u16string_view{} : typed.substr(slash + 1);
        // Empty parts from doubled or trailing slashes, and ".", leave the path as it is.
        if (part.empty() || part == u".")
            continue;
        if (part == u"..") {
            path = folderOf(path);
            continue;
        }
        const std::vector<std::string> entries = look.names(path);
        const std::optional<std::size_t> found = findTypedName(part, entries);
        // An entry that matches gives its name as stored in the folder; with no match the typed
        // spelling is used.
        path = inFolder(path, found ? entries[*found] : utf8FromUtf16(part));
    }
    // A path the steps leave empty becomes the root.
    return path.empty() ? "/" : path;
}

TypedName resolveTypedName(std::u16string_view typed, const std::string& shown, const std::string& home,
                           std::u16string_view defaultSuffix, const FolderLook& look)
{
    const std::size_t slash = typed.rfind(u'/');
    const bool slashBefore = slash != std::u16string_view::npos;
    const std::u16string_view last = slashBefore ? typed.substr(slash + 1) : typed;
    // All up to and including the last slash is resolved as folders; e.g. "docs/a" reads "docs/"
    // from `shown` and keeps "a" as the last part.
    const std::string base = slashBefore ? typedPath(typed.substr(0, slash + 1), shown, home, look) : shown;
    if (namesAFolderOnly(last, slashBefore)) {
        const std::string path = last.empty() ? base : typedPath(last, base, home, look);
        // When the path is no folder, a name ending in a slash keeps that slash (except at the
        // root), so the later load or save refuses it.
        if (look.isFolder(path))
            return {{{path, true}}, std::u16string(last)};
        // "name/" is that folder or nothing, never a file ".asx" in it.
        return {{{last.empty() && base != "/" ? base + "/" : path, false}}, std::u16string(last)};
    }
    const std::vector<std::string> entries = look.names(base);
    const auto readAs = [&](std::u16string_view name) {
        std::vector<TypedChoice> choices;
        for (const std::size_t i : findTypedNames(name, entries)) {
            const std::string path = inFolder(base, entries[i]);
            choices.push_back({path, look.isFolder(path)});
        }
        return choices;
    };
    std::vector<TypedChoice> choices = readAs(last);
    const bool namesFolder = std::ranges::any_of(choices, &TypedChoice::folder);
    // The suffix is added only when no match is a folder, a suffix is given and the last part has
    // no dot; e.g. "memo" with "asx" becomes "memo.asx", whose matches replace the first ones.
    const bool suffixed = !namesFolder && !defaultSuffix.empty() && last.find(u'.') == std::u16string_view::npos;
    const std::u16string named = suffixed ? std::u16string(last) + u"." + std::u16string(defaultSuffix) : std::u16string(last);
    if (suffixed)
        choices = readAs(named);
    // Where nothing matched, the name as typed, with any suffix, is the only choice.
    if (choices.empty()) {
        const std::string path = inFolder(base, utf8FromUtf16(named));
        choices.push_back({path, look.isFolder(path)});
    }
    return {std::move(choices), named};
}

} // namespace pellorin
