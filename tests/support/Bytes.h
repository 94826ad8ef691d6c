#pragma once

#include <string>
#include <string_view>

// Byte strings in test tables: "\x83\x0D" and friends without the
// zero-termination trap of const char*.
inline std::string bytes(std::string_view s) { return std::string(s); }

// UTF-8 literal as Shift-JIS bytes, for readable expectations.
std::string sjis(std::string_view utf8);
