#pragma once

#include <string>
#include <string_view>

namespace pellorin {

// `path` made absolute against the absolute `folder`, by its text alone:
// empty and "." components go, ".." takes away the component before it, and
// links are not followed. A message only has to name the file the user gave.
std::string absolutePath(std::string_view path, std::string_view folder);

// The same against the current folder; `path` as given when the current
// folder cannot be had (it was removed, or lies too deep).
std::string absolutePath(std::string_view path);

// Path bytes for a UTF-8 message: each name in it as nameForMessage gives
// it, so that a Shift-JIS name reads as Japanese and a broken one still
// shows its bytes.
std::string displayPath(std::string_view path);

} // namespace pellorin
