#include "text/LineBreaks.h"

#include "Bytes.h"

#include <gtest/gtest.h>

using namespace std::string_view_literals;
using pellorin::normalizeLineBreaks;

TEST(LineBreaks, EveryLineBreakBecomesCrLf)
{
    const struct {
        std::string_view in;
        std::string_view out;
    } cases[] = {
        {""sv, ""sv},
        {"plain"sv, "plain"sv},
        {"a\r\nb\r\n"sv, "a\r\nb\r\n"sv},
        {"a\nb\n"sv, "a\r\nb\r\n"sv},
        {"a\rb\r"sv, "a\r\nb\r\n"sv},
        {"\n\r"sv, "\r\n\r\n"sv},          // LF CR: two breaks
        {"\r\r\n"sv, "\r\n\r\n"sv},        // CR CR LF: two breaks
        {"\r\n\n\r\r"sv, "\r\n\r\n\r\n\r\n"sv},
        {"\n"sv, "\r\n"sv},
        {"\r"sv, "\r\n"sv},
        {"no final break"sv, "no final break"sv},
        // A lead byte keeps the byte after it: no line break inside a pair.
        {"\x83\r"sv, "\x83\r"sv},
        {"\x83\n"sv, "\x83\n"sv},
        {"\xE0\r\n"sv, "\xE0\r\r\n"sv},    // pair, then a lone LF
        {"\xFC\n\n"sv, "\xFC\n\r\n"sv},
        {"\x83\x83\r"sv, "\x83\x83\r\n"sv},    // two leads make one pair
        {"\x83\x83\x83\r"sv, "\x83\x83\x83\r"sv},
        {"\x83" "A\x83\n"sv, "\x83" "A\x83\n"sv},
        {"\x80\r"sv, "\x80\r\n"sv},        // 0x80, 0xA0, 0xFD are no lead bytes
        {"\xA0\n"sv, "\xA0\r\n"sv},
        {"\xFD\r"sv, "\xFD\r\n"sv},
        {"\x83"sv, "\x83"sv},              // a lead byte at the end stands alone
        // Zero bytes are copied; a lead byte before one stands alone.
        {"a\0b\n"sv, "a\0b\r\n"sv},
        {"\x83\0\n"sv, "\x83\0\r\n"sv},
        {"\0\r"sv, "\0\r\n"sv},
        // Long plain runs around breaks, past the eight-byte steps.
        {"0123456789abcdef\n0123456789\r"sv, "0123456789abcdef\r\n0123456789\r\n"sv},
        {"\x83\x41\x83\x41\x83\x41\x83\x41\x83\n"sv, "\x83\x41\x83\x41\x83\x41\x83\x41\x83\n"sv},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeLineBreaks(c.in), c.out) << testing::PrintToString(std::string(c.in));
}

TEST(LineBreaks, JapaneseTextWithLfBreaksGrowsOneBytePerBreak)
{
    const std::string lf = sjis("<title>タイトル名</title>\n表示\n");
    const std::string crlf = sjis("<title>タイトル名</title>\r\n表示\r\n");
    EXPECT_EQ(normalizeLineBreaks(lf), crlf);
    EXPECT_EQ(normalizeLineBreaks(crlf), crlf);
}
