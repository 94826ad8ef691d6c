#pragma once

#include <string>

namespace pellorin {

// The full stops that end a message in a box, both here so that no box
// makes its own.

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

// The start-up failure box's message: a "." follows unless the text
// already ends in one.
inline std::string withFullStopUnlessPresent(std::string text)
{
    if (!text.ends_with('.'))
        text += '.';
    return text;
}

} // namespace pellorin
