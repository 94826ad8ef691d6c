#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bench {

// Shift-JIS template-like text of `size` bytes (whole CR LF lines, the last
// one cut short when needed): entries of an ASX play list whose titles,
// notes and messages are Japanese, so most bytes belong to two-byte
// characters.
std::string japaneseText(std::size_t size);

// The two built-in templates over and over: markup with a few Japanese
// words, so most bytes are ASCII.
std::string asciiHeavyText(std::size_t size);

// Share of the bytes that belong to two-byte characters.
double twoByteShare(std::string_view sjis);

} // namespace bench
