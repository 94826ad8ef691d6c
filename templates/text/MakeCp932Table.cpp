// Writes code page 932 as glibc's iconv "CP932" maps it, with the editor's
// stand-ins, as C++ data for the core (so that the program itself needs no
// iconv), after checking the table both ways against itself; and for the
// face, the stand-ins it must draw:
//
//   bytes F700       the first of the 256 characters that show a raw byte
//   F300 2252        a stand-in and the character it is drawn as
//
//   make_cp932_table DATA.cpp STAND_INS.txt
#include "text/EditorCodec.h"
#include "GeneratedFile.h"
#include "text/ShiftJis.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace pellorin::editor_codec;

constexpr std::uint16_t kNoCode = 0xFFFF;
constexpr int kLeadCount = 60;

int leadIndex(int lead) { return lead < 0xE0 ? lead - 0x81 : lead - 0xE0 + 31; }

// One iconv descriptor, reset before each conversion so no state carries.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to
                                     + " on this machine (glibc's gconv modules missing?)");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Bytes out for the whole input, or 0 when iconv refuses.
    std::size_t convert(const char* in, std::size_t inLen, char* out, std::size_t outLen)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        char* dst = out;
        std::size_t left = inLen;
        std::size_t room = outLen;
        if (iconv(cd_, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left != 0)
            return 0;
        if (iconv(cd_, nullptr, nullptr, &dst, &room) == static_cast<std::size_t>(-1))
            return 0;
        return outLen - room;
    }

private:
    iconv_t cd_;
};

struct SharedCode {
    char16_t standIn;
    char16_t drawnAs;
    std::uint16_t code;
};

struct Table {
    std::array<char16_t, 256> single{};
    std::vector<char16_t> pairs = std::vector<char16_t>(kLeadCount * 256);
    std::vector<std::uint16_t> encode = std::vector<std::uint16_t>(0x10000, kNoCode);
    std::vector<SharedCode> shared;

    char16_t pair(int lead, int trail) const { return pairs[static_cast<std::size_t>(leadIndex(lead)) * 256 + trail]; }
    // What the codec shows for a code (a byte below 0x80 stands for itself).
    char16_t decode(std::uint16_t code) const
    {
        if (code < 0x80)
            return code;
        return code < 0x100 ? single[code] : pair(code >> 8, code & 0xFF);
    }
};

bool isStandIn(char16_t c) { return c >= kSharedCodeBase && c < kByteEscapeBase + 0x100; }

Table build()
{
    Converter toUtf16("UTF-16LE", "CP932");
    Converter fromUtf16("CP932", "UTF-16LE");
    auto decodeOne = [&](const char* bytes, std::size_t len) -> char16_t {
        char out[8];
        if (toUtf16.convert(bytes, len, out, sizeof out) != 2)
            return 0;
        return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
    };
    auto codeOf = [&](char16_t c) -> std::uint16_t {
        const char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        char out[8];
        const std::size_t len = fromUtf16.convert(in, 2, out, sizeof out);
        if (len == 1)
            return static_cast<unsigned char>(out[0]);
        if (len == 2)
            return static_cast<std::uint16_t>((static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]));
        return kNoCode;
    };
    auto checkOutsideStandIns = [](char16_t c) {
        if (isStandIn(c))
            throw std::runtime_error("CP932 decodes into the stand-in characters' range");
    };

    Table t;
    // Every character asked of iconv once; a zero and surrogates have no code.
    for (std::uint32_t c = 1; c < 0x10000; ++c)
        if (c < 0xD800 || c >= 0xE000)
            t.encode[c] = codeOf(static_cast<char16_t>(c));

    for (int b = 0x80; b < 0x100; ++b) {
        if (pellorin::isLeadByte(static_cast<unsigned char>(b)))
            continue;
        const char in = static_cast<char>(b);
        const char16_t c = decodeOne(&in, 1);
        checkOutsideStandIns(c);
        if (c != 0 && t.encode[c] == b)
            t.single[static_cast<std::size_t>(b)] = c;
    }

    char16_t nextStandIn = kSharedCodeBase;
    for (int lead = 0x81; lead < 0xFD; ++lead) {
        if (!pellorin::isLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (int trail = 0; trail < 0x100; ++trail) {
            const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const char16_t c = decodeOne(in, 2);
            if (c == 0 || c < 0x80)
                continue; // a pair iconv reads as two characters is no code
            checkOutsideStandIns(c);
            const auto code = static_cast<std::uint16_t>((lead << 8) | trail);
            char16_t shown = c;
            if (t.encode[c] != code) {
                if (nextStandIn == kSharedCodeEnd)
                    throw std::runtime_error("too many CP932 codes share a character");
                shown = nextStandIn++;
                t.encode[shown] = code;
                t.shared.push_back({shown, c, code});
            }
            t.pairs[static_cast<std::size_t>(leadIndex(lead)) * 256 + trail] = shown;
        }
    }

    // Raw bytes; a zero byte never belongs to editor text.
    for (int b = 1; b < 0x100; ++b)
        t.encode[kByteEscapeBase + b] = static_cast<std::uint16_t>(b);
    return t;
}

// Both ways: every code shows as a character that encodes back to it, and
// every character with a code encodes like the character its code shows.
void check(const Table& t)
{
    auto fail = [](const char* what, unsigned value) {
        char text[96];
        std::snprintf(text, sizeof text, "%s: %04X", what, value);
        throw std::runtime_error(text);
    };
    for (std::uint32_t code = 0x80; code < 0x10000; ++code) {
        const bool pair = code > 0xFF;
        if (pair ? !pellorin::isLeadByte(static_cast<unsigned char>(code >> 8)) || (code >> 8) > 0xFC
                 : pellorin::isLeadByte(static_cast<unsigned char>(code)))
            continue;
        const char16_t c = t.decode(static_cast<std::uint16_t>(code));
        if (c != 0 && t.encode[c] != code)
            fail("a code does not come back from its character", code);
    }
    for (std::uint32_t c = 1; c < 0x10000; ++c) {
        const std::uint16_t code = t.encode[c];
        if (code == kNoCode || (c >= kByteEscapeBase && c < kByteEscapeBase + 0x100))
            continue;
        const char16_t shown = t.decode(code);
        if (shown == 0 || t.encode[shown] != code)
            fail("a character's code shows as another code's character", c);
    }
    if (t.shared.empty())
        throw std::runtime_error("no code shares its character: not glibc's CP932");
}

void writeArray(std::FILE* out, const char* declaration, const auto& values)
{
    std::fprintf(out, "%s = {", declaration);
    std::size_t i = 0;
    for (const auto v : values)
        std::fprintf(out, "%s%u,", i++ % 16 == 0 ? "\n    " : "", static_cast<unsigned>(v));
    std::fputs("\n};\n\n", out);
}

void write(const Table& t, std::FILE* out)
{
    std::fputs("// Generated by make_cp932_table from glibc's iconv CP932; do not edit.\n"
               "#include \"text/Cp932Table.h\"\n\n"
               "namespace pellorin::cp932_data {\n\n",
               out);
    writeArray(out, "extern const char16_t kSingle[256]", t.single);
    writeArray(out, "extern const char16_t kPairs[60 * 256]", t.pairs);
    writeArray(out, "extern const std::uint16_t kEncode[0x10000]", t.encode);
    std::fprintf(out, "extern const Cp932Table::SharedCode kShared[%zu] = {", t.shared.size());
    for (std::size_t i = 0; i < t.shared.size(); ++i)
        std::fprintf(out, "%s{0x%04X, 0x%04X, 0x%04X},", i % 4 == 0 ? "\n    " : " ", static_cast<unsigned>(t.shared[i].standIn),
                     static_cast<unsigned>(t.shared[i].drawnAs), static_cast<unsigned>(t.shared[i].code));
    std::fprintf(out, "\n};\nextern const std::size_t kSharedCount = %zu;\n\n} // namespace pellorin::cp932_data\n",
                 t.shared.size());
}

void writeStandIns(const Table& t, std::FILE* out)
{
    std::fprintf(out, "bytes %04X\n", static_cast<unsigned>(kByteEscapeBase));
    for (const SharedCode& s : t.shared)
        std::fprintf(out, "%04X %04X\n", static_cast<unsigned>(s.standIn), static_cast<unsigned>(s.drawnAs));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: make_cp932_table DATA.cpp STAND_INS.txt\n", stderr);
        return 2;
    }
    try {
        const Table table = build();
        check(table);
        const bool written = pellorin::writeGeneratedFile(argv[1], [&](std::FILE* out) { write(table, out); })
                             && pellorin::writeGeneratedFile(argv[2], [&](std::FILE* out) { writeStandIns(table, out); });
        return written ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_cp932_table: %s\n", e.what());
        return 1;
    }
}
