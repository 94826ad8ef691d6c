#pragma once

#include "failures/Failure.h"

#include <optional>
#include <string_view>

namespace pellorin {

// Whether the widget text `text`, saved as `bytes`, loads back as itself.
// A byte's stand-in holds a file's text only where that byte is read back
// on its own: a lead byte's before a character (or a lone CR's before a
// lone LF's) joins the two into one, and a lone CR or LF is a line break to
// a load. The byte-read-back failure for the first stand-in to blame, with
// what a load would show in its place; nothing where every one reads back.
std::optional<Failure> byteReadBackFailure(std::u16string_view text, std::string_view bytes);

} // namespace pellorin
