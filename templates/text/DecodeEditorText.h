#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pellorin {

// Widget text for `bytes`: at most one UTF-16 unit per byte, written to
// `out` (room for bytes.size() units, which may all be written to); returns
// the count of units that hold the text. A large `out` is asked to be backed
// by huge pages (HugePages.h), as it is usually new memory.
std::size_t decodeEditorText(std::string_view bytes, char16_t* out);
std::u16string decodeEditorText(std::string_view bytes);
// The count of units decodeEditorText gives for `bytes`, without making them.
std::size_t decodedLength(std::string_view bytes);

} // namespace pellorin
