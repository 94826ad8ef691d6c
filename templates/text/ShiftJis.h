#pragma once

namespace pellorin {

// Lead bytes of code page 932: such a byte and the one after it are one
// character, whatever the second byte is (CR and LF included).
constexpr bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace pellorin
