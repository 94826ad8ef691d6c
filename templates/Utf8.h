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

} // namespace pellorin
