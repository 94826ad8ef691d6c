#include "text/EditorCodec.h"

#include "text/Cp932Table.h"
#include "failures/Failure.h"
#include "files/HugePages.h"
#include "text/ShiftJis.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pellorin {

using namespace editor_codec;

namespace {

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

char16_t byteEscape(unsigned char b) { return static_cast<char16_t>(kByteEscapeBase + b); }

// The line of text[at], 1-based, as the editor shows it.
std::size_t lineAt(std::u16string_view text, std::size_t at)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < at; ++i)
        if (text[i] == u'\n' || text[i] == kLineSeparator || text[i] == kParagraphSeparator)
            ++line;
    return line;
}

// The failure for the character at text[at], which has no code.
Failure noCodeFailure(std::u16string_view text, std::size_t at)
{
    char32_t c = text[at];
    if (c >= 0xD800 && c < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (text[at + 1] - 0xDC00);
    return Failure::noCode(c, lineAt(text, at), at);
}

} // namespace

namespace {

// Whether the byte stands for itself in the widget: ASCII but CR and LF.
bool isPlain(unsigned char b) { return b < 0x80 && b != '\r' && b != '\n'; }

#if defined(__SSE2__)
// Widens the run of plain bytes at in[i] into out, sixteen at a time, and
// moves both on past it. Room for sixteen units at `out` is needed whenever
// sixteen bytes remain: the output never runs ahead of the input.
void widenPlainRun(const unsigned char* in, std::size_t& i, std::size_t n, char16_t*& out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const auto stop = static_cast<unsigned>(
            _mm_movemask_epi8(v) | _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
        const std::size_t plain = stop == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(stop));
        i += plain;
        out += plain;
        if (stop != 0)
            return;
    }
}
#endif

// The row of the pair table for each lead byte; null for other bytes.
const std::array<const char16_t*, 256>& leadRows()
{
    static const std::array<const char16_t*, 256> rows = [] {
        std::array<const char16_t*, 256> r{};
        const Cp932Table& table = Cp932Table::instance();
        for (int b = 0; b < 256; ++b)
            if (isLeadByte(static_cast<unsigned char>(b)))
                r[static_cast<std::size_t>(b)] = table.pairRow(static_cast<unsigned char>(b));
        return r;
    }();
    return rows;
}

} // namespace

std::size_t decodeEditorText(std::string_view bytes, char16_t* out)
{
    const Cp932Table& table = Cp932Table::instance();
    const char16_t* const* rows = leadRows().data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    adviseHugePages(out, n * sizeof(char16_t));
    char16_t* dst = out;
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        widenPlainRun(in, i, n, dst);
        if (i == n)
            break;
        constexpr std::size_t kWideRun = 16;
#else
        constexpr std::size_t kWideRun = 0;
#endif
        // Characters one at a time until plain bytes can go in a block;
        // Japanese text is mostly runs of two-byte characters.
        while (i < n) {
            const unsigned char b = in[i];
            const char16_t* row = rows[b];
            if (row != nullptr && i + 1 < n) {
                const unsigned char t = in[i + 1];
                const char16_t c = row[t];
                if (c != 0) {
                    *dst++ = c;
                } else {
                    *dst++ = byteEscape(b);
                    *dst++ = byteEscape(t);
                }
                i += 2;
            } else if (isPlain(b)) {
                if (i + kWideRun <= n && kWideRun != 0)
                    break;
                *dst++ = b;
                ++i;
            } else if (b == '\r' && i + 1 < n && in[i + 1] == '\n') {
                *dst++ = u'\n';
                i += 2;
            } else if (row != nullptr) { // a lead byte at the end
                *dst++ = byteEscape(b);
                ++i;
            } else {
                const char16_t c = table.decodeSingle(b);
                *dst++ = c != 0 ? c : byteEscape(b);
                ++i;
            }
        }
    }
    return static_cast<std::size_t>(dst - out);
}

std::size_t decodedLength(std::string_view bytes)
{
    const char16_t* const* rows = leadRows().data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t units = 0;
    for (std::size_t i = 0; i < n; ++units) {
        const char16_t* row = rows[in[i]];
        if (row != nullptr && i + 1 < n) {
            // A pair without a character shows as its two bytes.
            units += row[in[i + 1]] == 0 ? 1 : 0;
            i += 2;
        } else if (in[i] == '\r' && i + 1 < n && in[i + 1] == '\n') {
            i += 2;
        } else {
            ++i;
        }
    }
    return units;
}

std::u16string decodeEditorText(std::string_view bytes)
{
    std::u16string text;
    text.resize_and_overwrite(bytes.size(), [&](char16_t* out, std::size_t) { return decodeEditorText(bytes, out); });
    return text;
}

namespace {

#if defined(__SSE2__)
// Narrows the run of ASCII characters but NUL, CR and LF at text[i] into
// out, eight at a time, and moves both on past it. Each character takes at
// most two bytes, so eight bytes at `out` are room enough while eight
// characters remain.
void narrowPlainRun(const char16_t* text, std::size_t& i, std::size_t n, char*& out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    while (i + 8 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(v, zero), _mm_cmpeq_epi16(v, cr)),
            _mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero),
                                                                _mm_cmpeq_epi16(zero, zero))));
        const auto stop = static_cast<unsigned>(_mm_movemask_epi8(stops));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
        const std::size_t plain = stop == 0 ? 8 : static_cast<std::size_t>(__builtin_ctz(stop)) / 2;
        i += plain;
        out += plain;
        if (stop != 0)
            return;
    }
}
#endif

bool isPlain(char16_t c) { return c < 0x80 && c != 0 && c != u'\n' && c != u'\r'; }

// The bytes of `text`; `bad` is the index of the first character without a
// code, or text.size() when all have one. `escaped` tells whether a byte's
// stand-in was written.
std::string encode(std::u16string_view text, std::size_t& bad, bool& escaped)
{
    const Cp932Table& table = Cp932Table::instance();
    std::string bytes;
    const std::size_t n = text.size();
    bad = n;
    bytes.resize_and_overwrite(n * 2, [&](char* out, std::size_t) {
        adviseHugePages(out, n * 2);
        const char16_t* in = text.data();
        const std::uint16_t* codes = table.encodeTable();
        char* dst = out;
        std::size_t i = 0;
        while (i < n) {
#if defined(__SSE2__)
            narrowPlainRun(in, i, n, dst);
            if (i == n)
                break;
            constexpr std::size_t kNarrowRun = 8;
#else
            constexpr std::size_t kNarrowRun = 0;
#endif
            // Characters one at a time until plain ones can go in a block;
            // Japanese text is mostly runs of two-byte characters.
            for (; i < n; ++i) {
                const char16_t c = in[i];
                const std::uint16_t code = codes[c];
                if (code > 0xFF && code != Cp932Table::kNoCode) {
                    dst[0] = static_cast<char>(code >> 8);
                    dst[1] = static_cast<char>(code & 0xFF);
                    dst += 2;
                } else if (isPlain(c)) {
                    if (i + kNarrowRun <= n && kNarrowRun != 0)
                        break;
                    *dst++ = static_cast<char>(c);
                } else if (c == u'\n' || c == kParagraphSeparator) {
                    *dst++ = '\r';
                    *dst++ = '\n';
                } else if (code == Cp932Table::kNoCode) {
                    bad = i;
                    return static_cast<std::size_t>(dst - out);
                } else {
                    escaped |= isByteStandIn(c);
                    *dst++ = static_cast<char>(code);
                }
            }
        }
        return static_cast<std::size_t>(dst - out);
    });
    return bytes;
}

// How many bytes the character `c`, which has a code, is saved as.
std::size_t savedLength(char16_t c, const std::uint16_t* codes)
{
    return codes[c] > 0xFF || c == u'\n' || c == kParagraphSeparator ? 2 : 1;
}

// Reading `bytes` back, one character's bytes at a time, as a load and
// decodeEditorText split them: a pair that is a character, a CR LF, or a
// single byte. The second byte of a lead byte's pair that is no character
// is a byte of its own, whatever it is.
class ReadBack {
public:
    explicit ReadBack(std::string_view bytes) : bytes_(bytes) {}

    std::size_t nextLength(std::size_t at)
    {
        loneBreak_ = false;
        if (std::exchange(trailOfBrokenPair_, false))
            return 1;
        const auto b = static_cast<unsigned char>(bytes_[at]);
        const bool last = at + 1 == bytes_.size();
        const auto next = last ? 0 : static_cast<unsigned char>(bytes_[at + 1]);
        if (const char16_t* row = leadRows()[b]; row && !last) {
            if (row[next] != 0)
                return 2;
            trailOfBrokenPair_ = true;
            return 1;
        }
        if (b == '\r' && next == '\n')
            return 2;
        loneBreak_ = b == '\r' || b == '\n';
        return 1;
    }

    // Whether the byte just read is a CR or LF on its own, which a load
    // turns into a line break.
    bool loneBreak() const { return loneBreak_; }

private:
    std::string_view bytes_;
    bool trailOfBrokenPair_ = false;
    bool loneBreak_ = false;
};

// A byte's stand-in holds a file's text only where that byte is read back
// on its own: a lead byte's before a character (or a lone CR's before a
// lone LF's) joins the two into one, and a lone CR or LF is a line break
// to a load. Characters that share a code with another (〜 saved as ～'s
// 81 60) read back as that one, but as the same bytes, so only where the
// text and its reading part differently is the text changed. The stand-in
// to blame, or text.size(); `at` is then its byte's index, and `alone`
// tells a lone line break's from a joined one's.
std::size_t firstByteReadBackOtherwise(std::u16string_view text, std::string_view bytes, std::size_t& at, bool& alone)
{
    const std::uint16_t* codes = Cp932Table::instance().encodeTable();
    ReadBack reading(bytes);
    at = 0;
    alone = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t saved = savedLength(text[i], codes);
        const std::size_t read = reading.nextLength(at);
        if (saved < read)
            return i; // this stand-in's byte joins the next character's
        if (saved > read) {
            // The stand-in before took this character's first byte.
            at -= savedLength(text[i - 1], codes);
            return i - 1;
        }
        if (reading.loneBreak()) {
            alone = true;
            return i;
        }
        at += saved;
    }
    return text.size();
}

// The bytes of `text`, with `bad` the index of the first character that no
// bytes hold, or text.size().
std::string encodeChecked(std::u16string_view text, std::size_t& bad, std::size_t& byteAt, bool& alone)
{
    bool escaped = false;
    std::string bytes = encode(text, bad, escaped);
    byteAt = bytes.size();
    alone = false;
    if (bad == text.size() && escaped)
        bad = firstByteReadBackOtherwise(text, bytes, byteAt, alone);
    return bytes;
}

// The failure for the stand-in text[at] whose byte bytes[byteAt] would be
// read back otherwise: joined with the character after it, or `alone` a
// line break.
Failure byteReadBackFailure(std::u16string_view text, std::size_t at, std::string_view bytes, std::size_t byteAt,
                            bool alone)
{
    const auto byte = static_cast<unsigned char>(bytes[byteAt]);
    if (alone)
        return Failure::byteReadBack(byte, 0, u"\n", lineAt(text, at), at);
    const std::uint16_t* codes = Cp932Table::instance().encodeTable();
    const std::size_t length = savedLength(text[at], codes) + savedLength(text[at + 1], codes);
    return Failure::byteReadBack(byte, text[at + 1], decodeEditorText(bytes.substr(byteAt, length)), lineAt(text, at),
                                 at);
}

} // namespace

char16_t drawnAs(char16_t c)
{
    static const auto table = [] {
        std::array<char16_t, kSharedCodeEnd - kSharedCodeBase> t{};
        for (const Cp932Table::SharedCode& shared : Cp932Table::instance().sharedCodes())
            t[shared.standIn - kSharedCodeBase] = shared.drawnAs;
        return t;
    }();
    if (c >= kSharedCodeBase && c < kSharedCodeEnd && table[c - kSharedCodeBase] != 0)
        return table[c - kSharedCodeBase];
    return c;
}

std::string encodeEditorText(std::u16string_view text)
{
    std::size_t bad = 0;
    std::size_t byteAt = 0;
    bool alone = false;
    std::string bytes = encodeChecked(text, bad, byteAt, alone);
    if (bad != text.size())
        throw byteAt < bytes.size() ? byteReadBackFailure(text, bad, bytes, byteAt, alone) : noCodeFailure(text, bad);
    return bytes;
}

std::optional<std::string> tryEncodeEditorText(std::u16string_view text)
{
    std::size_t bad = 0;
    std::size_t byteAt = 0;
    bool alone = false;
    std::string bytes = encodeChecked(text, bad, byteAt, alone);
    if (bad != text.size())
        return std::nullopt;
    return bytes;
}

} // namespace pellorin
