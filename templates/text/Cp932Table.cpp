/*
 * Serves the build-generated code page 932 tables through one constant instance, so each accessor
 * only indexes into the extern arrays.
 */
#include "text/Cp932Table.h"

#include "text/ShiftJis.h"

namespace pellorin {

namespace cp932_data {
// Cp932Data.cpp, which the build generates.
extern const char16_t kSingle[256];
extern const char16_t kPairs[60 * 256];
extern const std::uint16_t kEncode[0x10000];
extern const Cp932Table::SharedCode kShared[];
extern const std::size_t kSharedCount;
} // namespace cp932_data

namespace {

// Lead bytes from 0x81 give rows from 0, and lead bytes from 0xE0 continue from row 31; e.g. 0x81
// gives row 0 and 0xE0 gives row 31.
int leadIndex(unsigned char lead) { return lead < 0xE0 ? lead - 0x81 : lead - 0xE0 + 31; }

} // namespace

const Cp932Table& Cp932Table::instance()
{
    static constexpr Cp932Table table;
    return table;
}

char16_t Cp932Table::decodeSingle(unsigned char b) const
{
    return cp932_data::kSingle[b];
}

const char16_t* Cp932Table::pairRow(unsigned char lead) const
{
    return cp932_data::kPairs + static_cast<std::size_t>(leadIndex(lead)) * 256;
}

const std::array<const char16_t*, 256>& Cp932Table::pairRows() const
{
    // Built on the first call and shared by every later one.
    static const std::array<const char16_t*, 256> rows = [this] {
        std::array<const char16_t*, 256> r{};
        for (int b = 0; b < 256; ++b)
            if (isLeadByte(static_cast<unsigned char>(b)))
                r[static_cast<std::size_t>(b)] = pairRow(static_cast<unsigned char>(b));
        return r;
    }();
    return rows;
}

const std::uint16_t* Cp932Table::encodeTable() const
{
    return cp932_data::kEncode;
}

std::span<const Cp932Table::SharedCode> Cp932Table::sharedCodes() const
{
    // kSharedCount gives the length, as kShared is declared without a bound.
    return {cp932_data::kShared, cp932_data::kSharedCount};
}

} // namespace pellorin
