#include "text/EditorCodec.h"
#include "text/NameText.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::string_view_literals;
using pellorin::findTypedName;
using pellorin::isUtf8;
using pellorin::nameText;

namespace {

constexpr char16_t box(unsigned char b) { return static_cast<char16_t>(pellorin::editor_codec::kByteEscapeBase + b); }

} // namespace

TEST(NameText, OnlyWellFormedUtf8CountsAsUtf8)
{
    const struct {
        std::string_view name;
        bool utf8;
    } cases[] = {
        {""sv, true},
        {"template.asx"sv, true},
        {"テンプレート.asx"sv, true},
        {"\xF0\x9F\x98\x80"sv, true},                       // four bytes
        {"\x83\x65\x83\x58\x83\x67.asx"sv, false},          // テスト in Shift-JIS
        {"\x82\xA0.asx"sv, false},                          // あ in Shift-JIS
        {"\xC0\x80"sv, false},                              // overlong
        {"\xED\xA0\x80"sv, false},                          // surrogate
        {"\xF4\x90\x80\x80"sv, false},                      // past U+10FFFF
        {"\xE3\x81"sv, false},                              // cut short at the end
        {"\xE3\x81" "a"sv, false},                          // cut short inside
    };
    for (const auto& c : cases)
        EXPECT_EQ(isUtf8(c.name), c.utf8) << testing::PrintToString(std::string(c.name));
}

TEST(NameText, ShownAsUtf8OrCodePage932WithBoxesForOtherBytes)
{
    const struct {
        std::string_view name;
        std::u16string shown;
    } cases[] = {
        {"a.asx"sv, u"a.asx"},
        {"テンプレート.asx"sv, u"テンプレート.asx"},
        {"\xF0\x9F\x98\x80"sv, u"\U0001F600"},
        {"\x83\x65\x83\x58\x83\x67.asx"sv, u"テスト.asx"},
        {"\x82\xA0.asx"sv, u"あ.asx"},
        {"\xFF\x41.asx"sv, std::u16string{box(0xFF)} + u"A.asx"},
        {"\xB1\xB2"sv, u"ｱｲ"},                                           // half-width kana
        {"\x83\x65\r\n"sv, std::u16string{u"テ"} + box('\r') + box('\n')}, // no line break in a name
        {"\x81\x7F"sv, std::u16string{box(0x81), box(0x7F)}},            // a pair that is no character
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameText(c.name), c.shown) << testing::PrintToString(std::string(c.name));
    EXPECT_TRUE(pellorin::readsAsShiftJis("\x83\x65\x83\x58\x83\x67.asx"));
    EXPECT_FALSE(pellorin::readsAsShiftJis("\xFF\x41.asx"));
    EXPECT_FALSE(pellorin::readsAsShiftJis("\x83\x65\r\n"));
}

TEST(NameText, BytesSpelledAsUpperCaseHexPairs)
{
    EXPECT_EQ(pellorin::spacedHex(""), "");
    EXPECT_EQ(pellorin::spacedHex("\x95\xCA"), "95 CA");
    EXPECT_EQ(pellorin::spacedHex("\x00\x0a\xff"sv), "00 0A FF");
}

TEST(NameText, TypedNameFindsTheUtf8NameFirstThenOneThatReadsTheSame)
{
    const std::vector<std::string> folder = {
        "\x83\x65\x83\x58\x83\x67.asx", // テスト.asx in Shift-JIS
        "\x82\xA0.asx",                 // あ.asx in Shift-JIS
        "あ.asx",                       // あ.asx in UTF-8
        "\xFF\x41.asx",
        "\x87\x9A.asx",                 // ∵.asx by the code that shares ∵ with 81 E6
        "\x81\xE6.asx",                 // ∵.asx by the code that owns it
        "plain.asx",
    };
    const struct {
        std::u16string typed;
        std::optional<std::size_t> found;
    } cases[] = {
        {u"テスト.asx", 0},
        {u"あ.asx", 2},                                 // the UTF-8 name wins
        {std::u16string{box(0xFF)} + u"A.asx", 3},      // the boxes as the list shows them
        {u"∵.asx", 4},                                  // the first that reads so
        {u"plain.asx", 6},
        {u"テスト", std::nullopt},                      // no extension is added here
        {u"テスト.ASX", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findTypedName(c.typed, folder), c.found) << pellorin::utf8FromUtf16(c.typed);
    EXPECT_EQ(findTypedName(u"あ.asx", std::span(folder).first(2)), 1u);
}

// The names a typed text reads as, all of them: where there are two, the
// dialog has to ask which file is meant.
TEST(NameText, TypedNameFindsEveryNameThatReadsTheSame)
{
    const std::vector<std::string> folder = {
        "\x83\x65\x83\x58\x83\x67.asx", // テスト.asx in Shift-JIS
        "テスト.asx",                   // and in UTF-8
        "\x87\x54.asx",                 // Ⅰ.asx by NEC's code
        "\xFA\x4A.asx",                 // Ⅰ.asx by IBM's code
        "\xFF\x41.asx",
        "plain.asx",
    };
    const struct {
        std::u16string typed;
        std::vector<std::size_t> found;
    } cases[] = {
        {u"テスト.asx", {0, 1}},
        {u"Ⅰ.asx", {2, 3}},
        {std::u16string{box(0xFF)} + u"A.asx", {4}},
        {u"plain.asx", {5}},
        {u"テスト", {}},
        {u"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pellorin::findTypedNames(c.typed, folder), c.found) << pellorin::utf8FromUtf16(c.typed);
}

TEST(NameText, Utf16AndUtf8CrossBothWays)
{
    const std::string texts[] = {"", "a", "é", "テスト", "\xF0\x9F\x98\x80", "mixed テ \xF0\x9F\x98\x80 end"};
    for (const std::string& text : texts)
        EXPECT_EQ(pellorin::utf8FromUtf16(pellorin::utf16FromUtf8(text)), text);
    EXPECT_EQ(pellorin::utf16FromUtf8("\xFF" "a"), u"\uFFFDa");
    EXPECT_EQ(pellorin::utf8FromUtf16(u"\xD800" u"a"), "\xEF\xBF\xBD" "a");
}
