#include "files/TemplateFile.h"

#include "BuiltInTemplates.h"
#include "Bytes.h"
#include "ScratchFolder.h"
#include "text/ShiftJis.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace std::string_view_literals;
using pellorin::loadTemplateFile;
using pellorin::saveTemplateFile;

TEST(TemplateLoad, FileBytesBecomeTheEditorText)
{
    const struct {
        std::string_view file;
        std::string_view text; // what the editor is to hold
        bool cut;              // at a zero byte
    } cases[] = {
        {"a\r\nb\r\n"sv, "a\r\nb\r\n"sv, false},
        {"a\nb\n"sv, "a\r\nb\r\n"sv, false},
        {"a\rb"sv, "a\r\nb"sv, false},
        {"\n\r"sv, "\r\n\r\n"sv, false},   // LF CR: two breaks
        {"\r\r\n"sv, "\r\n\r\n"sv, false}, // CR CR LF: two breaks
        // A lead byte and a CR or LF after it are one character.
        {"\x83\r\x83\n\n"sv, "\x83\r\x83\n\r\n"sv, false},
        // A UTF-8 file is bytes like any other, its byte-order mark included.
        {"\xEF\xBB\xBF<ASX>\n"sv, "\xEF\xBB\xBF<ASX>\r\n"sv, false},
        {""sv, ""sv, false},
        // Only what comes before the first zero byte.
        {"a\0b\n"sv, "a"sv, true},
        {"<\0A\0\r\0\n\0"sv, "<"sv, true}, // UTF-16
        {"a\0"sv, "a"sv, true},
        {"a\n\0b"sv, "a\r\n"sv, true},
        {"a\r\0"sv, "a\r\n"sv, true},       // a lone CR before it is a break
        {"\x83\0b"sv, "\x83"sv, true},       // as is a lead byte
        {"\0"sv, ""sv, true},
    };
    ScratchFolder folder;
    const std::string path = folder / "in.asx";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.file)));
        writeFile(path, c.file);

        const pellorin::LoadedText loaded = loadTemplateFile(path);

        EXPECT_EQ(loaded.bytes, c.text);
        EXPECT_EQ(loaded.cutAtZeroByte, c.cut);
        EXPECT_EQ(readFile(path), c.file) << "loading changed the file";
    }
}

TEST(TemplateLoad, FileWithAZeroByteNeverEqualsTheEditorText)
{
    const struct {
        std::string_view file;
        std::string_view editor;
        bool equal;
    } cases[] = {
        {"a\nb"sv, "a\r\nb"sv, true}, // equal after the line-break rule
        {"a\r\n"sv, "a\r\n"sv, true},
        {""sv, ""sv, true},
        {"a\r\n"sv, "a"sv, false},
        {"a\0"sv, "a"sv, false},
        {"a\n\0b"sv, "a\r\n"sv, false},
        {"\0"sv, ""sv, false},
    };
    ScratchFolder folder;
    const std::string path = folder / "in.asx";
    for (const auto& c : cases) {
        writeFile(path, c.file);
        EXPECT_EQ(loadTemplateFile(path).equals(c.editor), c.equal) << testing::PrintToString(std::string(c.file));
    }
}

namespace {

// A text that the load rules leave as it is: single bytes other than CR,
// LF, zero and lead bytes; two-byte characters (a lead byte and any byte but
// zero, CR and LF included); CR LF; maybe a lone lead byte at the end.
std::string crLfText(std::mt19937& random)
{
    std::uniform_int_distribution<int> anyByte(1, 255);
    std::uniform_int_distribution<int> tokens(0, 300);
    std::uniform_int_distribution<int> kind(0, 9);
    std::string text;
    for (int n = tokens(random); n > 0; --n) {
        const int k = kind(random);
        if (k == 0) {
            text += "\r\n";
            continue;
        }
        char first;
        do
            first = static_cast<char>(anyByte(random));
        while (first == '\r' || first == '\n' || (k > 3 && pellorin::isLeadByte(first)));
        text += first;
        if (pellorin::isLeadByte(first))
            text += static_cast<char>(anyByte(random));
    }
    if (kind(random) == 0)
        text += '\x83';
    return text;
}

} // namespace

TEST(TemplateLoad, LoadThenSaveOfCrLfTextGivesTheSameBytes)
{
    std::vector<std::string> texts = {std::string(pellorin::bannerTemplate()),
                                      std::string(pellorin::noBannerTemplate()),
                                      sjis("<title>表示</title>"), ""};
    std::mt19937 random(1201);
    for (int i = 0; i < 300; ++i)
        texts.push_back(crLfText(random));

    ScratchFolder folder;
    for (const std::string& text : texts) {
        writeFile(folder / "in.asx", text);
        saveTemplateFile(loadTemplateFile(folder / "in.asx").bytes, folder / "out.asx");
        ASSERT_EQ(readFile(folder / "out.asx"), text) << testing::PrintToString(text);
    }
}
