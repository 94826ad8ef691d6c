/*
 * Checks that saveTemplateFile writes the editor text byte for byte, whether the file is new or
 * replaces a longer one, and that a name given to it is used unchanged as the file's name. A
 * scratch folder holds the files, and its listing proves that no other file is left beside the
 * targets.
 */
#include "files/TemplateFile.h"

#include "BuiltInTemplates.h"
#include "Bytes.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace std::string_view_literals;
using pellorin::saveTemplateFile;

namespace {

// Builds the 255 bytes 0x01 through 0xFF in order, so CR and LF each stand alone rather than as a
// pair, and the zero byte is left out.
std::string everyByteButZero()
{
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

} // namespace

TEST(TemplateSave, FileHoldsExactlyTheEditorText)
{
    const struct {
        const char* what;
        std::string text;
        // Expected file length, checked apart from the contents so that a wrong length shows up on
        // its own line.
        std::size_t size;
    } cases[] = {
        {"banner template", std::string(pellorin::bannerTemplate()), 421},
        {"no-banner template", std::string(pellorin::noBannerTemplate()), 220},
        {"empty editor", "", 0},
        {"no final line break", sjis("<ASX version = \"3.0\">\r\n</ASX>"), 29},
        {"lone breaks and every other byte", everyByteButZero(), 255},
    };
    ScratchFolder folder;
    // An earlier, longer file leaves nothing behind.
    const std::string earlier(1000, 'e');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is saved twice: once to a path just removed and once over a 1000-byte file. A
        // save that did not truncate would leave trailing 'e' bytes, and the size check would
        // fail.
        for (const bool overwrite : {false, true}) {
            const std::string path = folder / (overwrite ? "old.asx" : "new.asx");
            if (overwrite)
                writeFile(path, earlier);
            else
                std::remove(path.c_str());
            saveTemplateFile(c.text, path);

            const std::string saved = readFile(path);
            EXPECT_EQ(saved.size(), c.size);
            EXPECT_EQ(saved, c.text);
        }
        // After each case only the two targets exist, so the save must leave no temporary or
        // backup file in the folder.
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"new.asx", "old.asx"}));
    }
}

TEST(TemplateSave, NameIsUsedAsGiven)
{
    const std::vector<std::string> names = {
        "no-extension", "trailing.dots..", "テンプレート.asx", "\x83\x65\x83\x93.ASX", " spaced ",
    };
    ScratchFolder folder;
    for (const std::string& name : names) {
        saveTemplateFile("text", folder / name);
        EXPECT_EQ(readFile(folder / name), "text") << testing::PrintToString(name);
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // The test expects entries() to give exactly these five names in sorted order, so no name may
    // gain an extension or lose its trailing dots or spaces.
    EXPECT_EQ(folder.entries(), sorted);
}
