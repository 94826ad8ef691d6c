#include "NameText.h"

#include "Cp932Table.h"
#include "EditorCodec.h"
#include "Utf8.h"

#include <algorithm>
#include <array>

namespace pellorin {

using namespace editor_codec;

namespace {

constexpr char16_t kReplacement = 0xFFFD;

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
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char16_t c : cp932Text(name)) {
        if (isByteStandIn(c)) {
            const unsigned b = c - kByteEscapeBase;
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            appendUtf8(out, drawnAs(c));
        }
    }
    return out;
}

std::optional<std::size_t> findTypedName(std::u16string_view typed, std::span<const std::string> names)
{
    const std::string spelt = utf8FromUtf16(typed);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == spelt && isUtf8(names[i]))
            return i;
    // Only when no UTF-8 name has exactly the typed bytes does the match fall back to drawn forms,
    // with drawnAs applied to both sides.
    const std::u16string read = reading(std::u16string(typed));
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!isUtf8(names[i]) && reading(cp932Text(names[i])) == read)
            return i;
    return std::nullopt;
}

std::u16string utf16FromUtf8(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const std::size_t length = utf8SequenceLength(utf8);
        // An ill-formed byte becomes one U+FFFD, and decoding resumes at the byte after it.
        if (length == 0) {
            out += kReplacement;
            utf8.remove_prefix(1);
            continue;
        }
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
        // The mask keeps a lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4. E3
        // 81 82 gives (3 << 12) | (1 << 6) | 2 = 0x3042.
        char32_t c = length == 1 ? byte(0) : byte(0) & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i)
            c = (c << 6) | (byte(i) & 0x3F);
        // Beyond the BMP a pair is needed: U+1F600 leaves 0xF600, giving D83D then DE00.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        utf8.remove_prefix(length);
    }
    return out;
}

std::string utf8FromUtf16(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size() * 3);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // A high surrogate followed by a low one joins into a single code point; a surrogate left
        // unpaired becomes U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = kReplacement;
        appendUtf8(out, c);
    }
    return out;
}

} // namespace pellorin
