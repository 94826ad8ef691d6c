#include "text/EditorCodec.h"

#include "Bytes.h"
#include "BuiltInTemplates.h"
#include "text/Cp932Table.h"
#include "failures/Failure.h"
#include "text/LineBreaks.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

using namespace std::string_view_literals;
using namespace pellorin;

namespace {

// Bytes as an editor holds them after a load: every line break CR LF but a
// lead byte's CR or LF, and what the editor gives back for them.
std::string loaded(std::string_view b) { return normalizeLineBreaks(b); }
std::string roundTrip(std::string_view b) { return encodeEditorText(decodeEditorText(loaded(b))); }

} // namespace

TEST(EditorCodec, HostileBytesComeBackUnchanged)
{
    const std::string_view cases[] = {
        ""sv,
        "\r\n"sv,
        "\r"sv,
        "\n"sv,
        "\n\r"sv,
        "a\r\rb\n\nc"sv,
        "\x83\r"sv,          // lead byte + CR: one pair, never a break
        "\x83\n"sv,
        "\x83\r\n"sv,
        "\x83"sv,            // lone lead at the end
        "\x80\xA0\xFD\xFE\xFF"sv,
        "\x85\x40"sv,        // unassigned code
        "\x81\x20"sv,        // lead with a byte no code uses
        "\x87\x90\x81\xE0"sv, // two codes for one character
        "\xED\x40\xFA\x5C"sv,
        "\xFA\x4A\x87\x54"sv,
        "\xF0\x40\xF9\xFC"sv, // user-defined area
        "\x5C\x7E"sv,
        "\xEF\xBB\xBF<ASX>"sv, // UTF-8 with its mark, taken as bytes
        "\xFF\xFE<\0A\0"sv.substr(0, 3),
        "\x01\x08\x09\x0B\x0C\x1B\x7F"sv,
        "\xA1\xDF"sv,        // half-width katakana
    };
    for (std::string_view c : cases)
        EXPECT_EQ(roundTrip(c), loaded(c)) << testing::PrintToString(std::string(c));
}

TEST(EditorCodec, EverySingleByteAndEveryPairComesBack)
{
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        ASSERT_EQ(roundTrip(one), loaded(one)) << b;
    }
    for (int lead = 0x81; lead < 0x100; ++lead)
        for (int trail = 1; trail < 256; ++trail) {
            const std::string two{static_cast<char>(lead), static_cast<char>(trail)};
            ASSERT_EQ(roundTrip(two), loaded(two)) << lead << " " << trail;
        }
}

TEST(EditorCodec, WidgetSeesCharactersAndOneBreakPerCrLf)
{
    EXPECT_EQ(decodeEditorText(sjis("タイトル\r\n名")), u"タイトル\n名");
    EXPECT_EQ(decodeEditorText("\x87\x90"sv), u"\U0000F300") << "NEC ≒ stands in for itself";
    EXPECT_EQ(decodeEditorText("\x81\xE0"sv), u"≒");
    // Nothing that is not a CR LF pair may look like a break to the widget.
    for (std::string_view c : {"\r"sv, "\n"sv, "\x83\r"sv, "\x83\n"sv, "\n\r"sv})
        EXPECT_EQ(decodeEditorText(c).find_first_of(u"\r\n\u2028\u2029"), std::u16string::npos);
    EXPECT_EQ(decodeEditorText("\x80"sv), std::u16string(1, editor_codec::kByteEscapeBase + 0x80));
}

TEST(EditorCodec, SharedCodesAreDrawnAsTheirCharacter)
{
    const auto& shared = Cp932Table::instance().sharedCodes();
    ASSERT_FALSE(shared.empty());
    bool sawNecNearlyEqual = false;
    for (const auto& s : shared) {
        EXPECT_GE(s.standIn, editor_codec::kSharedCodeBase);
        EXPECT_LT(s.standIn, editor_codec::kSharedCodeEnd);
        sawNecNearlyEqual |= s.code == 0x8790 && s.drawnAs == u'≒';
    }
    EXPECT_TRUE(sawNecNearlyEqual);
}

TEST(EditorCodec, TypedVariantsEncodeAsGlibcCp932Does)
{
    const struct {
        std::u16string_view typed;
        std::string_view saved;
    } cases[] = {
        {u"〜", "\x81\x60"sv},
        {u"～", "\x81\x60"sv},
        {u"−", "\x81\x7C"sv},
        {u"‖", "\x81\x61"sv},
        {u"¢£¬", "\x81\x91\x81\x92\x81\xCA"sv},
        {u"≒", "\x81\xE0"sv},
        {u"ⅰ", "\xFA\x40"sv},
        {u"Ⅰ", "\x87\x54"sv},
        {u"a\nb\u2029c", "a\r\nb\r\nc"sv},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeEditorText(c.typed), c.saved);
}

TEST(EditorCodec, CharacterWithoutCodeFailsNamingItItsLineAndPlace)
{
    const struct {
        std::u16string_view text;
        char32_t character;
        std::size_t line;
        std::size_t position;
    } cases[] = {
        {u"ok\nsmile 😀 here", U'😀', 2, 9},
        {u"é", U'é', 1, 0},
        {u"a\u2029b\u2029\u0000"sv, 0, 3, 4},
        {u"\U0000F700", 0xF700, 1, 0},
        // Every line the editor shows counts.
        {u"a\u2029b\nc\u2029d\u00A0", 0xA0, 4, 7},
        {u"a\nb\u2028", 0x2028, 2, 3},
        {u"\u2028", 0x2028, 1, 0},
        {u"x\xD800y", 0xD800, 1, 1}, // a lone surrogate
    };
    for (const auto& c : cases) {
        try {
            encodeEditorText(c.text);
            ADD_FAILURE() << "no failure for U+" << std::hex << static_cast<unsigned>(c.character);
        } catch (const Failure& f) {
            EXPECT_EQ(f.kind(), FailureKind::NoCode);
            EXPECT_EQ(f.character(), c.character);
            EXPECT_EQ(f.line(), c.line);
            EXPECT_EQ(f.position(), c.position);
        }
        EXPECT_EQ(tryEncodeEditorText(c.text), std::nullopt);
    }
}

// The characters that code page 932 saves under another character's code,
// each with the bytes it is saved as; they read back as that character.
constexpr struct {
    std::u16string_view typed;
    std::string_view saved;
} kSharedCharacters[] = {
    {u"〜", "\x81\x60"sv}, {u"−", "\x81\x7C"sv}, {u"—", "\x81\x5C"sv}, {u"‖", "\x81\x61"sv}, {u"¥", "\x5C"sv},
    {u"‾", "\x7E"sv},     {u"¢", "\x81\x91"sv}, {u"£", "\x81\x92"sv}, {u"¬", "\x81\xCA"sv},
};

// Bytes that are no character, as a loaded file brings them in.
constexpr struct {
    const char* kind;
    std::string_view bytes;
    bool last; // only at the end of a text
} kByteBoxes[] = {
    {"80", "\x80"sv, false},
    {"A0", "\xA0"sv, false},
    {"FD", "\xFD"sv, false},
    {"FE", "\xFE"sv, false},
    {"FF", "\xFF"sv, false},
    {"lone lead byte at the end", "\x83"sv, true},
    {"broken pair", "\x85\x40"sv, false},
    {"lead byte and a space", "\x81\x20"sv, false},
};

TEST(EditorCodec, SharedCharactersBesideByteBoxesSave)
{
    for (const auto& shared : kSharedCharacters) {
        for (const auto& box : kByteBoxes) {
            const std::u16string boxes = decodeEditorText(box.bytes);
            std::vector<std::pair<std::u16string, std::string>> texts = {
                {std::u16string(shared.typed) + boxes, std::string(shared.saved) + std::string(box.bytes)},
                {u"A\n" + std::u16string(shared.typed) + boxes, "A\r\n" + std::string(shared.saved) + std::string(box.bytes)},
            };
            if (!box.last) {
                texts.push_back({boxes + std::u16string(shared.typed) + boxes,
                                 std::string(box.bytes) + std::string(shared.saved) + std::string(box.bytes)});
                texts.push_back({u"A" + boxes + u"\n" + std::u16string(shared.typed) + u"B",
                                 "A" + std::string(box.bytes) + "\r\n" + std::string(shared.saved) + "B"});
            }
            for (const auto& [text, bytes] : texts) {
                SCOPED_TRACE(testing::PrintToString(bytes) + " beside " + box.kind);
                EXPECT_EQ(tryEncodeEditorText(text), bytes);
                EXPECT_EQ(roundTrip(bytes), bytes);
            }
        }
    }
}

TEST(EditorCodec, ByteBoxReadBackOtherwiseFailsNamingIt)
{
    const struct {
        std::u16string_view text;
        unsigned char byte;
        char16_t next;
        std::u16string_view readAs;
        std::size_t line;
        std::size_t position;
    } cases[] = {
        {u"title\uF783A", 0x83, u'A', u"ア", 1, 5},           // lead byte and "A" are one code
        {u"a\nb\uF781@", 0x81, u'@', u"\u3000", 2, 3},       // ... and "@" the ideographic space
        {u"\uF70D\uF70A", 0x0D, 0xF70A, u"\n", 1, 0},        // lone CR and lone LF are a break
        {u"\uF7E0\uF740", 0xE0, 0xF740, u"\u6F3E", 1, 0},    // a lead byte before a trail byte
        // It takes the CR of a break; the LF left alone is a break again.
        {u"x\uF781\u2029y", 0x81, 0x2029, u"\uF781\uF70D\n", 1, 1},
        {u"x\uF783\ny", 0x83, u'\n', u"\uF783\uF70D\n", 1, 1},
        {u"\uF783あ", 0x83, u'あ', u"\u30E2\uF7A0", 1, 0},     // and the first byte of a character
        {u"\uF785あ", 0x85, u'あ', u"\uF785\uF782\uF7A0", 1, 0},
        {u"〜\uF780\n\uF783〜", 0x83, u'〜', u"メ`", 2, 3}, // a shared character is no excuse
        // A lone CR or LF, its lead byte deleted: a load makes it a break.
        {u"x\uF70Dy", 0x0D, 0, u"\n", 1, 1},
        {u"a\nx\uF70A", 0x0A, 0, u"\n", 2, 3},
        {u"\uF70D\n", 0x0D, 0, u"\n", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(encodeEditorText(c.text.substr(0, c.position))));
        try {
            encodeEditorText(c.text);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& f) {
            EXPECT_EQ(f.kind(), FailureKind::ByteReadBack);
            EXPECT_EQ(f.byte(), c.byte);
            EXPECT_EQ(f.character(), c.next);
            EXPECT_EQ(f.readAs(), c.readAs);
            EXPECT_EQ(f.line(), c.line);
            EXPECT_EQ(f.position(), c.position);
        }
        EXPECT_EQ(tryEncodeEditorText(c.text), std::nullopt);
    }
}

TEST(EditorCodec, ByteBoxThatReadsBackAsItsByteSaves)
{
    // The bytes are what counts: a pasted stand-in for "V" saves as "V".
    EXPECT_EQ(encodeEditorText(u"\uF756"), "V");
    EXPECT_EQ(encodeEditorText(u"\uF783\uF70D"), "\x83\r");
    EXPECT_EQ(encodeEditorText(u"\uF783\uF70A\n"), "\x83\n\r\n");
}

TEST(EditorCodec, DecodedLengthCountsWhatDecodingGives)
{
    std::vector<std::string> texts = {"", "\r\n", "\x87\x90", "\x85\x40", "\x83", "\r", sjis("タイトル\r\n名\n")};
    std::mt19937 random(932);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> pick(0, 7);
    for (int i = 0; i < 2000; ++i) {
        std::string t;
        for (int n = i % 64; n > 0; --n) {
            const int k = pick(random);
            t += k == 0 ? '\r' : k == 1 ? '\n' : k == 2 ? '\x83' : static_cast<char>(byte(random));
        }
        texts.push_back(t);
    }
    for (const std::string& t : texts)
        ASSERT_EQ(decodedLength(t), decodeEditorText(t).size()) << testing::PrintToString(t);
}

TEST(EditorCodec, TemplatesAreWholeCharacters)
{
    for (std::string_view t : {bannerTemplate(), noBannerTemplate()}) {
        const std::u16string text = decodeEditorText(t);
        for (char16_t c : text)
            EXPECT_FALSE(c >= editor_codec::kSharedCodeBase && c < editor_codec::kByteEscapeBase + 0x100);
        EXPECT_EQ(encodeEditorText(text), t);
    }
}
