#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pellorin {

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0:
// no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t utf8SequenceLength(std::string_view s);

// `c` as UTF-8 at the end of `out`.
void appendUtf8(std::string& out, char32_t c);

// Text between the two Unicode forms; what is not well formed becomes
// U+FFFD.
std::u16string utf16FromUtf8(std::string_view utf8);
std::string utf8FromUtf16(std::u16string_view utf16);

} // namespace pellorin
