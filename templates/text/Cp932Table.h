#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pellorin {

// Code page 932 as glibc's iconv "CP932" maps it, plus the private-use
// characters that keep the bytes iconv cannot round-trip. The build writes
// the tables from iconv (MakeCp932Table.cpp); they are constant data of the
// program, ready at once, and the program needs no iconv for them.
class Cp932Table {
public:
    static constexpr std::uint16_t kNoCode = 0xFFFF;

    struct SharedCode {
        char16_t standIn;
        char16_t drawnAs;
        std::uint16_t code;
    };

    static const Cp932Table& instance();

    // 0 where the byte has no character of its own.
    char16_t decodeSingle(unsigned char b) const;
    // A byte (< 0x100) or a lead-trail pair; kNoCode where there is none.
    std::uint16_t encode(char16_t c) const { return encodeTable()[c]; }

    // The tables themselves, for loops over every character of a text:
    // pairRow(lead)[trail] is the character of a pair (0 where it has
    // none), encodeTable()[c] is encode(c).
    const char16_t* pairRow(unsigned char lead) const;
    // pairRow for every byte that leads a pair, null for every other: one
    // look-up tells both.
    const std::array<const char16_t*, 256>& pairRows() const;
    const std::uint16_t* encodeTable() const;

    // (private-use character, the character it is drawn as, its code) for
    // every code that shares its character with an earlier code.
    std::span<const SharedCode> sharedCodes() const;
};

} // namespace pellorin
