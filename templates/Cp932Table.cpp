#include "Cp932Table.h"

#include "EditorCodec.h"
#include "ShiftJis.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace pellorin {

using namespace editor_codec;

namespace {

// One iconv descriptor, reset before each conversion so no state carries.
class Converter {
public:
    // Throws when iconv lacks either encoding, so no table is ever built from a failed descriptor.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Bytes out for the whole input, or an empty result when iconv refuses.
    std::size_t convert(const char* in, std::size_t inLen, char* out, std::size_t outLen)
    {
        // Resets the shift state, so an earlier failed or partial conversion cannot change this
        // one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        char* dst = out;
        std::size_t left = inLen;
        std::size_t room = outLen;
        // A refusal, or any input left unconverted, counts as no result.
        if (iconv(cd_, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left != 0)
            return 0;
        if (iconv(cd_, nullptr, nullptr, &dst, &room) == static_cast<std::size_t>(-1))
            return 0;
        return outLen - room;
    }

private:
    iconv_t cd_;
};

// The one UTF-16 unit `bytes` decode to, or 0.
char16_t decodeOne(Converter& toUtf16, const char* bytes, std::size_t len)
{
    char out[8];
    // Exactly two bytes out means one BMP unit; several characters or a surrogate pair give 0.
    if (toUtf16.convert(bytes, len, out, sizeof out) != 2)
        return 0;
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
}

// The byte or lead-trail pair iconv encodes `c` as, or `none`.
std::uint16_t codeOf(Converter& fromUtf16, std::uint32_t c, std::uint16_t none)
{
    const char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    char out[8];
    const std::size_t len = fromUtf16.convert(in, 2, out, sizeof out);
    // One byte out is a single-byte code; two are lead then trail, so bytes 0x83 0x41 give 0x8341.
    if (len == 1)
        return static_cast<unsigned char>(out[0]);
    if (len == 2)
        return static_cast<std::uint16_t>((static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]));
    return none;
}

} // namespace

const Cp932Table& Cp932Table::instance()
{
    // Built on the first call; if the constructor throws, it stays unbuilt and the next call tries
    // again.
    static const Cp932Table table;
    return table;
}

// Sixty rows: leadIndex maps leads 0x81 to 0x9F onto rows 0 to 30, and 0xE0 to 0xFC onto rows 31
// to 59.
Cp932Table::Cp932Table() : pairs_(60 * 256, 0), encode_(0x10000, kNotLookedUp)
{
    Converter toUtf16("UTF-16LE", "CP932");
    Converter fromUtf16("CP932", "UTF-16LE");

    // Zero and lone surrogates never encode, so they cost no iconv call.
    encode_[0] = kNoCode;
    for (std::uint32_t c = 0xD800; c < 0xE000; ++c)
        encode_[c] = kNoCode;
    // Asks iconv only for characters the decoding meets, and caches each answer in encode_.
    auto encodeNow = [&](char16_t c) {
        if (encode_[c] == kNotLookedUp)
            encode_[c] = codeOf(fromUtf16, c, kNoCode);
        return encode_[c];
    };

    auto checkOutsideStandIns = [](char16_t c) {
        if (c >= kSharedCodeBase && c < kByteEscapeBase + 0x100)
            throw std::runtime_error("CP932 decodes into the stand-in characters' range");
    };

    for (int b = 0x80; b < 0x100; ++b) {
        if (isLeadByte(static_cast<unsigned char>(b)))
            continue;
        const char in = static_cast<char>(b);
        const char16_t c = decodeOne(toUtf16, &in, 1);
        checkOutsideStandIns(c);
        // A byte whose character encodes to another code stays 0, and the codec then shows it as a
        // byte escape.
        if (c != 0 && encodeNow(c) == b)
            single_[b] = c;
    }

    char16_t nextStandIn = kSharedCodeBase;
    for (int lead = 0x81; lead < 0xFD; ++lead) {
        if (!isLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (int trail = 0; trail < 0x100; ++trail) {
            const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const char16_t c = decodeOne(toUtf16, in, 2);
            if (c == 0 || c < 0x80)
                continue; // a pair iconv reads as two characters is no code
            checkOutsideStandIns(c);
            const auto code = static_cast<std::uint16_t>((lead << 8) | trail);
            char16_t shown = c;
            if (encodeNow(c) != code) {
                if (nextStandIn == kSharedCodeEnd)
                    throw std::runtime_error("too many CP932 codes share a character");
                shown = nextStandIn++;
                encode_[shown] = code;
                shared_.push_back({shown, c, code});
            }
            pairs_[static_cast<std::size_t>(leadIndex(static_cast<unsigned char>(lead))) * 256 + trail] = shown;
        }
    }

    // Raw bytes; a zero byte never belongs to editor text.
    for (int b = 1; b < 0x100; ++b)
        encode_[kByteEscapeBase + b] = static_cast<std::uint16_t>(b);
}

const std::uint16_t* Cp932Table::encodeTable() const
{
    // Concurrent first callers wait while one of them fills every entry still at kNotLookedUp, so
    // encode never returns that value.
    std::call_once(encodeComplete_, [this] {
        Converter fromUtf16("CP932", "UTF-16LE");
        for (std::uint32_t c = 1; c < 0x10000; ++c)
            if (encode_[c] == kNotLookedUp)
                encode_[c] = codeOf(fromUtf16, c, kNoCode);
    });
    return encode_.data();
}

} // namespace pellorin
