#include "text/EncodeEditorText.h"

#include "text/Cp932Table.h"
#include "text/EditorLines.h"
#include "failures/Failure.h"
#include "files/HugePages.h"
#include "text/ReadBackCheck.h"
#include "text/StandIns.h"

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pellorin {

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

constexpr char16_t kParagraphSeparator = 0x2029;

struct Encoded {
    std::string bytes;
    // The index of the first character without a code, or the text's size
    // when all have one; the bytes then end before it.
    std::size_t noCodeAt;
    // Whether a byte's stand-in was written: only then can the text read
    // back otherwise.
    bool standInWritten;
};

Encoded encode(std::u16string_view text)
{
    const Cp932Table& table = Cp932Table::instance();
    const std::size_t n = text.size();
    Encoded encoded{{}, n, false};
    encoded.bytes.resize_and_overwrite(n * 2, [&](char* out, std::size_t) {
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
                    encoded.noCodeAt = i;
                    return static_cast<std::size_t>(dst - out);
                } else {
                    encoded.standInWritten |= isByteStandIn(c);
                    *dst++ = static_cast<char>(code);
                }
            }
        }
        return static_cast<std::size_t>(dst - out);
    });
    return encoded;
}

// The failure for the character at text[at], which has no code.
Failure noCodeFailure(std::u16string_view text, std::size_t at)
{
    char32_t c = text[at];
    if (c >= 0xD800 && c < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (text[at + 1] - 0xDC00);
    return Failure::noCode(c, editorLineAt(text, at), at);
}

// The failure that keeps `text`, encoded, from being saved, or nothing.
std::optional<Failure> whyNotSaved(std::u16string_view text, const Encoded& encoded)
{
    if (encoded.noCodeAt != text.size())
        return noCodeFailure(text, encoded.noCodeAt);
    if (encoded.standInWritten)
        return byteReadBackFailure(text, encoded.bytes);
    return std::nullopt;
}

} // namespace

std::string encodeEditorText(std::u16string_view text)
{
    Encoded encoded = encode(text);
    if (std::optional<Failure> failure = whyNotSaved(text, encoded))
        throw *failure;
    return std::move(encoded.bytes);
}

std::optional<std::string> tryEncodeEditorText(std::u16string_view text)
{
    Encoded encoded = encode(text);
    if (whyNotSaved(text, encoded))
        return std::nullopt;
    return std::move(encoded.bytes);
}

} // namespace pellorin
