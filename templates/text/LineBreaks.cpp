#include "text/LineBreaks.h"

#include "files/HugePages.h"
#include "text/ShiftJis.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pellorin {

namespace {

// Bit k set where p[k] is CR or LF, for the 64 bytes at p. Most of a text
// is not line breaks, so whole blocks are passed over at once.
std::uint64_t breaksIn64(const unsigned char* p)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    std::uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        mask |= std::uint64_t{m} << (16 * k);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int k = 0; k < 64; ++k)
        mask |= std::uint64_t{p[k] == '\r' || p[k] == '\n'} << k;
    return mask;
#endif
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

// Calls `lone(at)`, in order, for each CR or LF of p[0, n) that is a line
// break of its own and so becomes CR LF. CR LF pairs and the second bytes
// of two-byte characters stay as they are.
template <typename Lone>
void forEachLoneBreak(const unsigned char* p, std::size_t n, Lone&& lone)
{
    std::size_t boundary = 0; // a character starts here
    std::size_t decided = 0;  // bytes before this are taken care of
    const auto visit = [&](std::size_t at) {
        if (at < decided)
            return; // the LF of a CR LF pair
        if (at > boundary && isLeadByte(p[at - 1]) && isTrailByte(p, boundary, at)) {
            boundary = decided = at + 1;
            return;
        }
        if (p[at] == '\r' && at + 1 < n && p[at + 1] == '\n') {
            boundary = decided = at + 2;
            return;
        }
        lone(at);
        boundary = decided = at + 1;
    };
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64)
        for (std::uint64_t m = breaksIn64(p + i); m != 0; m &= m - 1)
            visit(i + static_cast<std::size_t>(__builtin_ctzll(m)));
    for (; i < n; ++i)
        if (p[i] == '\r' || p[i] == '\n')
            visit(i);
}

std::size_t countLoneBreaks(const unsigned char* p, std::size_t n)
{
    std::size_t count = 0;
    forEachLoneBreak(p, n, [&](std::size_t) { ++count; });
    return count;
}

// The normalised text of p[0, n), which holds `lone` lone breaks, into a new
// string of exactly its size.
std::string normalized(const unsigned char* p, std::size_t n, std::size_t lone)
{
    std::string out;
    out.resize_and_overwrite(n + lone, [&](char* dst, std::size_t) {
        adviseHugePages(dst, n + lone);
        char* d = dst;
        std::size_t copied = 0;
        forEachLoneBreak(p, n, [&](std::size_t at) {
            std::memcpy(d, p + copied, at - copied);
            d += at - copied;
            *d++ = '\r';
            *d++ = '\n';
            copied = at + 1;
        });
        std::memcpy(d, p + copied, n - copied);
        return n + lone;
    });
    return out;
}

} // namespace

std::string normalizeLineBreaks(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return normalized(p, bytes.size(), countLoneBreaks(p, bytes.size()));
}

void normalizeLineBreaksInPlace(std::string& bytes)
{
    // A text already in CR LF is left where it is: no copy at all.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t lone = countLoneBreaks(p, bytes.size());
    if (lone != 0)
        bytes = normalized(p, bytes.size(), lone);
}

} // namespace pellorin
