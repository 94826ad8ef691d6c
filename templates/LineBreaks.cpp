#include "LineBreaks.h"

#include "ShiftJis.h"

#include <cstdint>
#include <cstring>

namespace pellorin {

namespace {

// Index of the first CR or LF at or after `from`, or `n`. Eight bytes a step:
// most of a file is not line breaks.
std::size_t findBreak(const unsigned char* p, std::size_t from, std::size_t n)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    std::size_t i = from;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        const std::uint64_t lf = w ^ (ones * '\n');
        const std::uint64_t cr = w ^ (ones * '\r');
        if ((((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs)
            break;
    }
    for (; i < n; ++i)
        if (p[i] == '\n' || p[i] == '\r')
            return i;
    return n;
}

// Whether the byte at `at` is the second byte of a two-byte character, given
// that `boundary` <= `at` starts a character. A byte outside the lead range
// always ends a character, so only the run of lead-range bytes just before
// `at` matters: pairs form from its start.
bool isTrailByte(const unsigned char* p, std::size_t boundary, std::size_t at)
{
    std::size_t runStart = at;
    while (runStart > boundary && isLeadByte(p[runStart - 1]))
        --runStart;
    return (at - runStart) % 2 == 1;
}

} // namespace

std::string normalizeLineBreaks(std::string_view bytes)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::string out;
    // A lone break grows by one byte, so the text at most doubles.
    out.resize_and_overwrite(n * 2, [&](char* dst, std::size_t) {
        char* const start = dst;
        std::size_t i = 0;
        while (i < n) {
            const std::size_t at = findBreak(in, i, n);
            std::memcpy(dst, in + i, at - i);
            dst += at - i;
            if (at == n)
                break;
            if (isTrailByte(in, i, at)) {
                *dst++ = static_cast<char>(in[at]);
                i = at + 1;
                continue;
            }
            *dst++ = '\r';
            *dst++ = '\n';
            i = at + ((in[at] == '\r' && at + 1 < n && in[at + 1] == '\n') ? 2 : 1);
        }
        return static_cast<std::size_t>(dst - start);
    });
    return out;
}

} // namespace pellorin
