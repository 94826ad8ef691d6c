// Prints, one per line in hex, every UTF-16 unit that an editor can show:
// what each byte and each lead-trail pair of code page 932 decodes to,
// stand-ins and raw-byte escapes included. The face keeps the glyphs of
// these and drops the rest.
#include "EditorCodec.h"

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
        // Written aside and renamed, so a failed run never leaves a list that
        // a build would take for finished.
        const std::string target = argv[1];
        const std::string partial = target + ".part";
        std::FILE* out = std::fopen(partial.c_str(), "w");
        if (!out) {
            std::perror(partial.c_str());
            return 1;
        }
        for (const char16_t c : editorCharacters())
            std::fprintf(out, "%04X\n", static_cast<unsigned>(c));
        const bool written = !std::ferror(out);
        if (std::fclose(out) != 0 || !written || std::rename(partial.c_str(), target.c_str()) != 0) {
            std::perror(target.c_str());
            std::remove(partial.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "list_editor_characters: %s\n", e.what());
        return 1;
    }
    return 0;
}
