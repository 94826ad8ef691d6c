#include "FilePaths.h"

#include "ShiftJis.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace pellorin {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0:
// no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t utf8SequenceLength(std::string_view s)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(0);
    if (b < 0x80)
        return 1;
    std::size_t length;
    unsigned char low = 0x80; // range of the second byte
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

} // namespace

std::string absolutePath(std::string_view path, std::string_view folder)
{
    std::vector<std::string_view> parts;
    const auto add = [&](std::string_view text) {
        while (!text.empty()) {
            const std::size_t slash = text.find('/');
            const std::string_view part = text.substr(0, slash);
            text = slash == std::string_view::npos ? std::string_view{} : text.substr(slash + 1);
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
    if (path.starts_with('/'))
        return absolutePath(path, "/");
    const std::unique_ptr<char, decltype(&std::free)> folder(getcwd(nullptr, 0), &std::free);
    if (!folder)
        return std::string(path);
    return absolutePath(path, folder.get());
}

std::string displayPath(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    const auto mark = [&](unsigned char b) {
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    };
    while (!path.empty()) {
        const std::size_t length = utf8SequenceLength(path);
        if (length > 0) {
            out.append(path.substr(0, length));
            path.remove_prefix(length);
            continue;
        }
        const auto b = static_cast<unsigned char>(path.front());
        mark(b);
        path.remove_prefix(1);
        // A Shift-JIS character whose second byte is a backslash (表, ソ):
        // shown bare, that backslash would read as the start of a marker.
        if (isLeadByte(b) && path.starts_with('\\')) {
            mark('\\');
            path.remove_prefix(1);
        }
    }
    return out;
}

} // namespace pellorin
