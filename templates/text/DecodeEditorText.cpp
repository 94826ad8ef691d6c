#include "text/DecodeEditorText.h"

#include "text/Cp932Table.h"
#include "files/HugePages.h"
#include "text/StandIns.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pellorin {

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

} // namespace

std::size_t decodeEditorText(std::string_view bytes, char16_t* out)
{
    const Cp932Table& table = Cp932Table::instance();
    const char16_t* const* rows = table.pairRows().data();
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
                    *dst++ = byteStandIn(b);
                    *dst++ = byteStandIn(t);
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
                *dst++ = byteStandIn(b);
                ++i;
            } else {
                const char16_t c = table.decodeSingle(b);
                *dst++ = c != 0 ? c : byteStandIn(b);
                ++i;
            }
        }
    }
    return static_cast<std::size_t>(dst - out);
}

std::size_t decodedLength(std::string_view bytes)
{
    const char16_t* const* rows = Cp932Table::instance().pairRows().data();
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

} // namespace pellorin
