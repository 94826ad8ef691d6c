// Writes a Shift-JIS template-like file for the window benchmarks:
//   bench_text MEGABYTES PATH [ja|ascii]
#include "BenchText.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MEGABYTES PATH [ja|ascii]\n", argv[0]);
        return 2;
    }
    // The size is in decimal megabytes, so "1.5" gives 1,500,000 bytes, with any fraction of a
    // byte dropped.
    const auto size = static_cast<std::size_t>(std::stod(argv[1]) * 1e6);
    // Only an exact "ascii" picks the templates; a missing or other word picks Japanese.
    const bool ascii = argc > 3 && std::strcmp(argv[3], "ascii") == 0;
    const std::string text = ascii ? bench::asciiHeavyText(size) : bench::japaneseText(size);
    std::FILE* f = std::fopen(argv[2], "wb");
    // A failed open, a short write or a failed close each report through perror.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
