#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pellorin {

// Bytes for widget text; '\n' and U+2029 (a block break) become CR LF.
// Throws the no-code Failure for the first character that code page 932
// cannot hold, and the byte-read-back Failure for the first byte stand-in
// that a load would read back as another text (ReadBackCheck.h).
std::string encodeEditorText(std::u16string_view text);
// The same, or nothing where either would be thrown.
std::optional<std::string> tryEncodeEditorText(std::u16string_view text);

} // namespace pellorin
