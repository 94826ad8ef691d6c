#include "EditorCodec.h"

#include "Cp932Table.h"
#include "Failure.h"
#include "HugePages.h"
#include "ShiftJis.h"

#include <algorithm>
#include <array>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pellorin {

using namespace editor_codec;

namespace {

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

char16_t byteEscape(unsigned char b) { return static_cast<char16_t>(kByteEscapeBase + b); }

// The failure for the character at text[at], which has no code.
Failure noCodeFailure(std::u16string_view text, std::size_t at)
{
    char32_t c = text[at];
    if (c >= 0xD800 && c < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (text[at + 1] - 0xDC00);
    std::size_t line = 1;
    for (std::size_t i = 0; i < at; ++i)
        if (text[i] == u'\n' || text[i] == kLineSeparator || text[i] == kParagraphSeparator)
            ++line;
    return Failure::noCode(c, line, at);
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

bool isByteEscape(char16_t c) { return c >= kByteEscapeBase && c < kByteEscapeBase + 0x100; }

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
                    escaped |= isByteEscape(c);
                    *dst++ = static_cast<char>(code);
                }
            }
        }
        return static_cast<std::size_t>(dst - out);
    });
    return bytes;
}

// A byte's stand-in holds a file's text only where that byte reads back as
// it: one typed or pasted elsewhere (U+F756 for "V", U+F781 before "@" or a
// line break, a lone CR's before a lone LF's) would be saved as bytes that
// load as another text. The index of the stand-in to blame, or text.size().
std::size_t firstNotReadBack(std::u16string_view text, std::string_view bytes)
{
    const std::u16string back = decodeEditorText(bytes);
    auto same = [](char16_t typed, char16_t read) {
        return typed == read || (typed == kParagraphSeparator && read == u'\n');
    };
    std::size_t i = 0;
    while (i < text.size() && i < back.size() && same(text[i], back[i]))
        ++i;
    if (i == text.size() && back.size() == text.size())
        return i;
    // Every other character reads back as itself whatever follows it, so
    // the text parts at a stand-in or just after one, which swallowed the
    // bytes that follow it.
    i = std::min(i, text.size() - 1);
    for (std::size_t at = i + 1; at-- > 0;)
        if (isByteEscape(text[at]))
            return at;
    return i;
}

// The bytes of `text`, with `bad` the index of the first character that no
// bytes hold, or text.size().
std::string encodeChecked(std::u16string_view text, std::size_t& bad)
{
    bool escaped = false;
    std::string bytes = encode(text, bad, escaped);
    if (bad == text.size() && escaped)
        bad = firstNotReadBack(text, bytes);
    return bytes;
}

} // namespace

std::string encodeEditorText(std::u16string_view text)
{
    std::size_t bad = 0;
    std::string bytes = encodeChecked(text, bad);
    if (bad != text.size())
        throw noCodeFailure(text, bad);
    return bytes;
}

std::optional<std::string> tryEncodeEditorText(std::u16string_view text)
{
    std::size_t bad = 0;
    std::string bytes = encodeChecked(text, bad);
    if (bad != text.size())
        return std::nullopt;
    return bytes;
}

} // namespace pellorin
