/*
 * Checks the two built-in templates as raw bytes: their exact sizes, CR LF after every line, no
 * byte-order mark, no trailing spaces, and each line converted from CP932 to UTF-8 and compared
 * with the expected text.
 */
#include "BuiltInTemplates.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>
#include <vector>

using pellorin::bannerTemplate;
using pellorin::noBannerTemplate;

namespace {

// Splits on CR LF: text a, CR LF, CR LF gives a and an empty line, and empty text gives no lines.
// A tail without CR LF fails the test and is dropped.
std::vector<std::string> lines(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string_view::npos) << "every line ends in CR LF";
        if (end == std::string_view::npos)
            break;
        out.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

std::string toUtf8(std::string_view sjis)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // Three output bytes per input byte are enough, because a CP932 character of one or two bytes
    // becomes at most three bytes in UTF-8. The string is then cut back to what was written.
    std::string out(sjis.size() * 3, '\0');
    char* in = const_cast<char*>(sjis.data());
    std::size_t left = sjis.size();
    char* dst = out.data();
    std::size_t room = out.size();
    EXPECT_NE(iconv(cd, &in, &left, &dst, &room), static_cast<std::size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - room);
    return out;
}

const std::vector<std::string> kBannerLines = {
    "<ASX version = \"3.0\">",
    "<Entry>",
    "<title>タイトル名</title>",
    "<author>制作権表示</author>",
    "<copyright>著作者表示</copyright>",
    "",
    "<ref href =\"mms://アドレス名/フォルダ名/ファイル名.wmv\"/>",
    "",
    "<BANNER FIXED HREF=\"http://www.アドレス名/フォルダ名/バナー名.gif\">",
    "",
    "<MOREINFO href=\"http://www.リンク先アドレス名\" target=\"_blank\"></MOREINFO>",
    "",
    "<ABSTRACT>バナーのメッセージ</ABSTRACT>",
    "</BANNER>",
    "</Entry>",
    "</ASX>",
    "<!---TORVI--->",
};

} // namespace

TEST(BuiltInTemplates, BannerIs17LinesOf421Bytes)
{
    EXPECT_EQ(bannerTemplate().size(), 421u);
    const auto got = lines(bannerTemplate());
    ASSERT_EQ(got.size(), 17u);
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(toUtf8(got[i]), kBannerLines[i]) << "line " << i + 1;
}

TEST(BuiltInTemplates, NoBannerIsBannerWithoutItsBannerBlock)
{
    EXPECT_EQ(noBannerTemplate().size(), 220u);
    const auto got = lines(noBannerTemplate());
    ASSERT_EQ(got.size(), 11u);
    std::vector<std::string> expected(kBannerLines.begin(), kBannerLines.begin() + 8);
    expected.insert(expected.end(), kBannerLines.begin() + 14, kBannerLines.end());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(toUtf8(got[i]), expected[i]) << "line " << i + 1;
}

TEST(BuiltInTemplates, StartWithoutMarkAndEndWithTheMakersComment)
{
    for (std::string_view t : {bannerTemplate(), noBannerTemplate()}) {
        // A first byte of '<' means no byte-order mark comes before the text.
        EXPECT_EQ(t.front(), '<');
        EXPECT_TRUE(t.ends_with("<!---TORVI--->\r\n"));
        for (const auto& line : lines(t))
            EXPECT_FALSE(!line.empty() && line.back() == ' ');
    }
}
