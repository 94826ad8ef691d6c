#include "TemplateFile.h"

#include "BuiltInTemplates.h"
#include "Bytes.h"
#include "MemoryEditor.h"
#include "ScratchFolder.h"
#include "ShiftJis.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace std::string_view_literals;
using pellorin::loadTemplateFile;
using pellorin::saveTemplateFile;

TEST(TemplateLoad, FileBytesBecomeTheEditorText)
{
    const struct {
        std::string_view before;                 // the editor's text
        std::string_view file;
        std::optional<std::string_view> handed; // to replaceText; none: not called
        std::string_view after;                  // what the editor then shows
    } cases[] = {
        {"x"sv, "a\r\nb\r\n"sv, "a\r\nb\r\n"sv, "a\r\nb\r\n"sv},
        {"x"sv, "a\nb\n"sv, "a\r\nb\r\n"sv, "a\r\nb\r\n"sv},
        {"x"sv, "a\rb"sv, "a\r\nb"sv, "a\r\nb"sv},
        {"x"sv, "\n\r"sv, "\r\n\r\n"sv, "\r\n\r\n"sv},   // LF CR: two breaks
        {"x"sv, "\r\r\n"sv, "\r\n\r\n"sv, "\r\n\r\n"sv}, // CR CR LF: two breaks
        // A lead byte and a CR or LF after it are one character.
        {"x"sv, "\x83\r\x83\n\n"sv, "\x83\r\x83\n\r\n"sv, "\x83\r\x83\n\r\n"sv},
        // A UTF-8 file is bytes like any other, its byte-order mark included.
        {"x"sv, "\xEF\xBB\xBF<ASX>\n"sv, "\xEF\xBB\xBF<ASX>\r\n"sv, "\xEF\xBB\xBF<ASX>\r\n"sv},
        // The editor gets all, and keeps what comes before the zero byte.
        {"x"sv, "a\0b\n"sv, "a\0b\r\n"sv, "a"sv},
        {"x"sv, "<\0A\0\r\0\n\0"sv, "<\0A\0\r\n\0\r\n\0"sv, "<"sv}, // UTF-16
        {"x"sv, ""sv, ""sv, ""sv},                          // an empty file empties
        // Equal after the line-break rule: the editor is left alone.
        {"a\r\nb"sv, "a\nb"sv, std::nullopt, "a\r\nb"sv},
        {"a\r\n"sv, "a\r\n"sv, std::nullopt, "a\r\n"sv},
        {""sv, ""sv, std::nullopt, ""sv},
        // Equal up to a zero byte is not equal: such a file always replaces.
        {"a"sv, "a\0"sv, "a\0"sv, "a"sv},
        {"a\r\n"sv, "a\n\0b"sv, "a\r\n\0b"sv, "a\r\n"sv},
    };
    ScratchFolder folder;
    const std::string path = folder / "in.asx";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.file)));
        writeFile(path, c.file);
        MemoryEditor editor{std::string(c.before)};

        loadTemplateFile(editor, path);

        EXPECT_EQ(editor.shown(), c.after);
        EXPECT_EQ(editor.replaceCalls, c.handed ? 1 : 0);
        if (c.handed) {
            EXPECT_EQ(editor.handed, *c.handed);
            EXPECT_TRUE(editor.replacedWhileSuspended);
        }
        EXPECT_EQ(editor.suspends, 1);
        EXPECT_EQ(editor.resumes, 1);
        EXPECT_EQ(readFile(path), c.file) << "loading changed the file";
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
        MemoryEditor editor("the editor's own text");
        loadTemplateFile(editor, folder / "in.asx");
        saveTemplateFile(editor, folder / "out.asx");
        ASSERT_EQ(readFile(folder / "out.asx"), text) << testing::PrintToString(text);
    }
}
