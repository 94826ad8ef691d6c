// Prints, one per line as "F300 2252", each private-use character that stands
// for a code page 932 code sharing its character with an earlier code, and the
// character it must be drawn as. The face builder maps the one onto the other.
#include "Cp932Table.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

bool writeList(std::FILE* out)
{
    for (const auto& s : pellorin::Cp932Table::instance().sharedCodes())
        std::fprintf(out, "%04X %04X\n", static_cast<unsigned>(s.standIn), static_cast<unsigned>(s.drawnAs));
    return std::fflush(out) == 0 && !std::ferror(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fputs("usage: list_stand_ins [output file]\n", stderr);
        return 2;
    }
    try {
        // An empty list would mean the table lost its duplicates: never silently.
        if (pellorin::Cp932Table::instance().sharedCodes().empty()) {
            std::fputs("list_stand_ins: the code page 932 table has no shared codes\n", stderr);
            return 1;
        }
        if (argc == 1)
            return writeList(stdout) ? 0 : 1;

        // Written aside and renamed, so a failed run never leaves a list that
        // a build would take for finished.
        const std::string target = argv[1];
        const std::string partial = target + ".part";
        std::FILE* out = std::fopen(partial.c_str(), "w");
        if (!out) {
            std::perror(partial.c_str());
            return 1;
        }
        const bool written = writeList(out);
        if (std::fclose(out) != 0 || !written || std::rename(partial.c_str(), target.c_str()) != 0) {
            std::perror(target.c_str());
            std::remove(partial.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "list_stand_ins: %s\n", e.what());
        return 1;
    }
    return 0;
}
