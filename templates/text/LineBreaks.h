#pragma once

#include <string>
#include <string_view>

namespace pellorin {

// A loaded file's bytes as editor text: every lone CR and lone LF becomes
// CR LF; a lead byte keeps the byte after it, so a malformed two-byte
// character ending in CR or LF is not a line break. Zero bytes are copied.
std::string normalizeLineBreaks(std::string_view bytes);

// The same rule applied to `bytes` itself, which is only replaced when a
// line break changes: a text already in CR LF costs one reading pass.
void normalizeLineBreaksInPlace(std::string& bytes);

} // namespace pellorin
