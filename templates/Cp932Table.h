#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pellorin {

// Code page 932 as glibc's iconv "CP932" maps it, read once into tables, plus
// the private-use characters that keep the bytes iconv cannot round-trip.
class Cp932Table {
public:
    static constexpr std::uint16_t kNoCode = 0xFFFF;

    static const Cp932Table& instance();

    // 0 where the byte or pair has no character of its own.
    char16_t decodeSingle(unsigned char b) const { return single_[b]; }
    char16_t decodePair(unsigned char lead, unsigned char trail) const
    {
        return pairs_[static_cast<std::size_t>(leadIndex(lead)) * 256 + trail];
    }
    // A byte (< 0x100) or a lead-trail pair; kNoCode where there is none.
    std::uint16_t encode(char16_t c) const { return encodeTable()[c]; }

    // The tables themselves, for loops over every character of a text:
    // decodePair(lead, t) is pairRow(lead)[t], encode(c) is encodeTable()[c].
    const char16_t* pairRow(unsigned char lead) const
    {
        return pairs_.data() + static_cast<std::size_t>(leadIndex(lead)) * 256;
    }
    const std::uint16_t* encodeTable() const;

    // (private-use character, the character it is drawn as) for every code
    // that shares its character with an earlier code.
    struct SharedCode {
        char16_t standIn;
        char16_t drawnAs;
        std::uint16_t code;
    };
    const std::vector<SharedCode>& sharedCodes() const { return shared_; }

private:
    // An encode_ entry not asked of iconv yet (no code has this value).
    static constexpr std::uint16_t kNotLookedUp = 0xFFFE;

    Cp932Table();
    static int leadIndex(unsigned char lead) { return lead < 0xE0 ? lead - 0x81 : lead - 0xE0 + 31; }

    std::array<char16_t, 256> single_{};
    std::vector<char16_t> pairs_;
    // Building the decoding asks iconv only for the characters that codes
    // decode to, a tenth of all; the rest is asked on the first encoding,
    // which spares the program's start-up some 60 000 iconv calls.
    mutable std::vector<std::uint16_t> encode_;
    mutable std::once_flag encodeComplete_;
    std::vector<SharedCode> shared_;
};

} // namespace pellorin
