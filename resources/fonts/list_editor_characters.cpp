// Prints, one per line in hex, every UTF-16 unit that an editor can show:
// what each byte and each lead-trail pair of code page 932 decodes to,
// stand-ins and raw-byte escapes included. The face keeps the glyphs of
// these and drops the rest.
#include "text/EditorCodec.h"
#include "GeneratedFile.h"

#include <cstdio>
#include <exception>
#include <set>
#include <string>

namespace {

std::set<char16_t> editorCharacters()
{
    std::set<char16_t> shown;
    auto add = [&](const std::string& bytes) {
        for (const char16_t c : pellorin::decodeEditorText(bytes))
            shown.insert(c);
    };
    for (int first = 1; first < 0x100; ++first) {
        add(std::string(1, static_cast<char>(first)));
        for (int second = 1; second < 0x100; ++second)
            add({static_cast<char>(first), static_cast<char>(second)});
    }
    return shown;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: list_editor_characters OUTPUT\n", stderr);
        return 2;
    }
    try {
        const bool written = pellorin::writeGeneratedFile(argv[1], [](std::FILE* out) {
            for (const char16_t c : editorCharacters())
                std::fprintf(out, "%04X\n", static_cast<unsigned>(c));
        });
        if (!written)
            return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "list_editor_characters: %s\n", e.what());
        return 1;
    }
    return 0;
}
