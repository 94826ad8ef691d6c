/*
 * Makes paths absolute by text alone, and makes them readable for messages. absolutePath joins the
 * folder and the path part by part. It drops empty and "." parts and lets ".." remove the last
 * part kept. It never asks the file system, so symbolic links stay unresolved. displayPath passes
 * each name between slashes to nameForMessage.
 */
#include "files/FilePaths.h"

#include "text/NameText.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace pellorin {

std::string absolutePath(std::string_view path, std::string_view folder)
{
    std::vector<std::string_view> parts;
    const auto add = [&](std::string_view text) {
        while (!text.empty()) {
            const std::size_t slash = text.find('/');
            const std::string_view part = text.substr(0, slash);
            text = slash == std::string_view::npos ? std::string_view{} : text.substr(slash + 1);
            // ".." at the root removes nothing, so "/../a" gives "/a".
            if (part == "..") {
                if (!parts.empty())
                    parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
        }
    };
    if (!path.starts_with('/'))
        add(folder);
    add(path);

    std::string out;
    for (const std::string_view part : parts) {
        out += '/';
        out += part;
    }
    // A name that ends in a slash names a folder; say so, as it was typed.
    if (out.empty() || path.ends_with('/'))
        out += '/';
    return out;
}

std::string absolutePath(std::string_view path)
{
    // An absolute path needs no current folder. If getcwd fails, the path is returned unchanged,
    // even a relative one.
    if (path.starts_with('/'))
        return absolutePath(path, "/");
    const std::unique_ptr<char, decltype(&std::free)> folder(getcwd(nullptr, 0), &std::free);
    if (!folder)
        return std::string(path);
    return absolutePath(path, folder.get());
}

std::string displayPath(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    // A slash is never part of a two-byte character: each name between
    // slashes reads by itself.
    for (;;) {
        const std::size_t slash = path.find('/');
        out += nameForMessage(path.substr(0, slash));
        if (slash == std::string_view::npos)
            return out;
        out += '/';
        path.remove_prefix(slash + 1);
    }
}

} // namespace pellorin
