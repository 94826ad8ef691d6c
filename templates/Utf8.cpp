/*
 * Checks and writes UTF-8. utf8SequenceLength reads the lead byte to get the length, then narrows
 * the range allowed for the second byte so that overlong forms, surrogates and code points past
 * U+10FFFF give 0. appendUtf8 encodes one code point as 1 to 4 bytes, chosen by its size.
 */
#include "Utf8.h"

namespace pellorin {

std::size_t utf8SequenceLength(std::string_view s)
{
    // Precondition: `s` holds at least one byte, because byte(0) is read before any size check.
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
        // E0 needs a second byte from A0, which rules out overlong three-byte forms. ED stops at
        // 9F: ED A0 80 would be U+D800, a surrogate.
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        // F0 needs a second byte from 90, which rules out overlong four-byte forms. F4 stops at
        // 8F, so the largest code point is U+10FFFF.
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first, so a cut-off sequence gives 0 before byte(1) is read.
    if (s.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

void appendUtf8(std::string& out, char32_t c)
{
    // Example: U+00E9 takes the two-byte branch and gives 0xC0|0x03 = C3, then 0x80|0x29 = A9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace pellorin
