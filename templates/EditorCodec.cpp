#include "EditorCodec.h"

#include "Cp932Table.h"
#include "Failure.h"
#include "ShiftJis.h"

#include <cstdio>

namespace pellorin {

using namespace editor_codec;

namespace {

constexpr char16_t kParagraphSeparator = 0x2029;

char16_t byteEscape(unsigned char b) { return static_cast<char16_t>(kByteEscapeBase + b); }

std::string describeUnencodable(std::u16string_view text, std::size_t at)
{
    char32_t cp = text[at];
    if (cp >= 0xD800 && cp < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] < 0xE000)
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[at + 1] - 0xDC00);
    std::size_t line = 1;
    for (std::size_t i = 0; i < at; ++i)
        if (text[i] == u'\n' || text[i] == kParagraphSeparator)
            ++line;

    std::string glyph;
    if (cp >= 0x20 && !(cp >= 0xD800 && cp < 0xE000)) {
        if (cp < 0x80) {
            glyph += static_cast<char>(cp);
        } else if (cp < 0x800) {
            glyph += static_cast<char>(0xC0 | (cp >> 6));
            glyph += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            glyph += static_cast<char>(0xE0 | (cp >> 12));
            glyph += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            glyph += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            glyph += static_cast<char>(0xF0 | (cp >> 18));
            glyph += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            glyph += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            glyph += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    return std::to_string(line) + " 行目の文字 \"" + glyph + "\" (" + code + ") は Shift-JIS で書けません";
}

} // namespace

std::size_t decodeEditorText(std::string_view bytes, char16_t* out)
{
    const Cp932Table& table = Cp932Table::instance();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    char16_t* dst = out;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = in[i];
        if (b < 0x80 && b != '\r' && b != '\n') {
            *dst++ = b;
            ++i;
        } else if (isLeadByte(b)) {
            if (i + 1 == n) {
                *dst++ = byteEscape(b);
                ++i;
                continue;
            }
            const unsigned char t = in[i + 1];
            const char16_t c = table.decodePair(b, t);
            if (c != 0) {
                *dst++ = c;
            } else {
                *dst++ = byteEscape(b);
                *dst++ = byteEscape(t);
            }
            i += 2;
        } else if (b == '\r' && i + 1 < n && in[i + 1] == '\n') {
            *dst++ = u'\n';
            i += 2;
        } else {
            const char16_t c = table.decodeSingle(b);
            *dst++ = c != 0 ? c : byteEscape(b);
            ++i;
        }
    }
    return static_cast<std::size_t>(dst - out);
}

std::u16string decodeEditorText(std::string_view bytes)
{
    std::u16string text;
    text.resize_and_overwrite(bytes.size(), [&](char16_t* out, std::size_t) { return decodeEditorText(bytes, out); });
    return text;
}

namespace {

// The bytes of `text`; `bad` is the index of the first character without a
// code, or text.size() when all have one.
std::string encode(std::u16string_view text, std::size_t& bad)
{
    const Cp932Table& table = Cp932Table::instance();
    std::string bytes;
    bad = text.size();
    bytes.resize_and_overwrite(text.size() * 2, [&](char* out, std::size_t) {
        char* dst = out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c < 0x80 && c != 0 && c != u'\n' && c != u'\r') {
                *dst++ = static_cast<char>(c);
                continue;
            }
            if (c == u'\n' || c == kParagraphSeparator) {
                *dst++ = '\r';
                *dst++ = '\n';
                continue;
            }
            const std::uint16_t code = table.encode(c);
            if (code == Cp932Table::kNoCode) {
                bad = i;
                break;
            }
            if (code > 0xFF)
                *dst++ = static_cast<char>(code >> 8);
            *dst++ = static_cast<char>(code & 0xFF);
        }
        return static_cast<std::size_t>(dst - out);
    });
    return bytes;
}

} // namespace

std::string encodeEditorText(std::u16string_view text)
{
    std::size_t bad = 0;
    std::string bytes = encode(text, bad);
    if (bad != text.size())
        throw Failure(describeUnencodable(text, bad));
    return bytes;
}

std::optional<std::string> tryEncodeEditorText(std::u16string_view text)
{
    std::size_t bad = 0;
    std::string bytes = encode(text, bad);
    if (bad != text.size())
        return std::nullopt;
    return bytes;
}

} // namespace pellorin
