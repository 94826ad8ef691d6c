#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pellorin {

// The lossless crossing between an editor's Shift-JIS bytes and the UTF-16
// text an editor widget shows. A CR LF pair is one line break ('\n' in the
// widget); every other byte comes back exactly as it went in. Code-page-932
// codes map as glibc's CP932 does; codes that share their character with an
// earlier code, and bytes that are no character at all (lone CR or LF, a lead
// byte with CR, LF or no valid second byte, 0x80, 0xA0, 0xFD to 0xFF), become
// private-use characters that the derived face draws and that map back to
// the same bytes.
namespace editor_codec {

// First of 256 characters standing for one raw byte each, drawn as its hex.
constexpr char16_t kByteEscapeBase = 0xF700;
// First of the characters standing for a code whose Unicode character
// belongs to another code; drawn like that character.
constexpr char16_t kSharedCodeBase = 0xF300;
constexpr char16_t kSharedCodeEnd = 0xF700;

} // namespace editor_codec

// Whether `c` stands for one raw byte, `c` - kByteEscapeBase.
constexpr bool isByteStandIn(char32_t c)
{
    return c >= editor_codec::kByteEscapeBase && c < editor_codec::kByteEscapeBase + 0x100;
}

// The character a shared code's stand-in is drawn as; any other character
// is drawn as itself.
char16_t drawnAs(char16_t c);

// Widget text for `bytes`: at most one UTF-16 unit per byte, written to
// `out` (room for bytes.size() units, which may all be written to); returns
// the count of units that hold the text. A large `out` is asked to be backed
// by huge pages (HugePages.h), as it is usually new memory.
std::size_t decodeEditorText(std::string_view bytes, char16_t* out);
std::u16string decodeEditorText(std::string_view bytes);
// The count of units decodeEditorText gives for `bytes`, without making them.
std::size_t decodedLength(std::string_view bytes);

// Bytes for widget text; '\n' and U+2029 (a block break) become CR LF.
// Throws the no-code Failure for the first character that code page 932
// cannot hold.
std::string encodeEditorText(std::u16string_view text);
// The same, or nothing where a character has no code.
std::optional<std::string> tryEncodeEditorText(std::u16string_view text);

} // namespace pellorin
