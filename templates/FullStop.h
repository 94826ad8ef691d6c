#pragma once

#include <string>

namespace pellorin {

// The error box's text: a "." follows unless the text is empty or its last
// character sorts at or below "." (control characters, space, "!" to "-",
// "." itself). Every byte of a multi-byte character sorts above it, so the
// last byte decides for Shift-JIS and UTF-8 alike.
inline std::string withFullStop(std::string text)
{
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

} // namespace pellorin
