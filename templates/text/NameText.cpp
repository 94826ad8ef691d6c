#include "text/NameText.h"

#include "text/Cp932Table.h"
#include "text/EditorCodec.h"
#include "text/Utf8.h"

#include <algorithm>
#include <array>

namespace pellorin {

using namespace editor_codec;

namespace {

// The editor's text of a name. Its codec makes CR LF one line break; in a
// name those are two bytes like any other that is no character.
std::u16string cp932Text(std::string_view name)
{
    std::u16string text;
    for (const char16_t c : decodeEditorText(name)) {
        if (c == u'\n') {
            text += static_cast<char16_t>(kByteEscapeBase + '\r');
            text += static_cast<char16_t>(kByteEscapeBase + '\n');
        } else {
            text += c;
        }
    }
    return text;
}

std::u16string reading(std::u16string text)
{
    for (char16_t& c : text)
        c = drawnAs(c);
    return text;
}

} // namespace

bool isUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t length = utf8SequenceLength(bytes);
        // A length of 0 marks an invalid sequence, so the whole name is read as code page 932
        // instead.
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::u16string nameText(std::string_view name)
{
    return isUtf8(name) ? utf16FromUtf8(name) : cp932Text(name);
}

bool readsAsShiftJis(std::string_view name)
{
    const std::u16string text = cp932Text(name);
    return std::none_of(text.begin(), text.end(), isByteStandIn);
}

std::string nameForMessage(std::string_view name)
{
    if (isUtf8(name))
        return std::string(name);
    std::string out;
    for (const char16_t c : cp932Text(name)) {
        if (isByteStandIn(c)) {
            out += "\\x" + hexByte(static_cast<unsigned char>(c - kByteEscapeBase));
        } else {
            appendUtf8(out, drawnAs(c));
        }
    }
    return out;
}

std::string hexByte(unsigned char b)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    return {kHex[b >> 4], kHex[b & 0xF]};
}

std::string spacedHex(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += hexByte(static_cast<unsigned char>(c));
    }
    return out;
}

std::optional<std::size_t> findTypedName(std::u16string_view typed, std::span<const std::string> names)
{
    const std::string spelt = utf8FromUtf16(typed);
    // An exact UTF-8 match wins before any code page 932 name is tried, even if one appears
    // earlier in `names`.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == spelt && isUtf8(names[i]))
            return i;
    const std::u16string read = reading(std::u16string(typed));
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!isUtf8(names[i]) && reading(cp932Text(names[i])) == read)
            return i;
    return std::nullopt;
}

std::vector<std::size_t> findTypedNames(std::u16string_view typed, std::span<const std::string> names)
{
    const std::string spelt = utf8FromUtf16(typed);
    const std::u16string read = reading(std::u16string(typed));
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (isUtf8(names[i]) ? names[i] == spelt : reading(cp932Text(names[i])) == read)
            found.push_back(i);
    return found;
}

} // namespace pellorin
