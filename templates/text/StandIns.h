#pragma once

namespace pellorin {

// The private-use characters an editor shows where its bytes are no
// character of their own, and that map back to exactly those bytes; the
// derived face draws them.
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

// The stand-in for the raw byte `b`.
constexpr char16_t byteStandIn(unsigned char b)
{
    return static_cast<char16_t>(editor_codec::kByteEscapeBase + b);
}

// The character a shared code's stand-in is drawn as; any other character
// is drawn as itself.
char16_t drawnAs(char16_t c);

} // namespace pellorin
