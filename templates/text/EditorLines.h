#pragma once

#include <cstddef>
#include <string_view>

namespace pellorin {

// The line of text[at], 1-based, as the editor shows it: '\n', U+2028 and
// U+2029 each begin one.
inline std::size_t editorLineAt(std::u16string_view text, std::size_t at)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < at; ++i)
        if (text[i] == u'\n' || text[i] == 0x2028 || text[i] == 0x2029)
            ++line;
    return line;
}

} // namespace pellorin
