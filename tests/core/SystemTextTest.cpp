#include "failures/SystemText.h"


#include <cerrno>
#include <gtest/gtest.h>

using namespace std::string_view_literals;
using pellorin::systemErrorText;
using pellorin::trimSystemText;

namespace {

// glibc's Japanese texts, as the ja_JP.UTF-8 locale that scripts/setup
// generates gives them.
namespace system_text {
constexpr std::string_view kNoSuchFile = "そのようなファイルやディレクトリはありません";
constexpr std::string_view kPermissionDenied = "許可がありません";
constexpr std::string_view kIsFolder = "ディレクトリです";
} // namespace system_text

} // namespace

TEST(SystemText, TrimsBlanksLineEndsAndFullStopsFromTheEnd)
{
    const struct {
        std::string_view in;
        std::string_view out;
    } cases[] = {
        {"No such file or directory.\r\n"sv, "No such file or directory"sv},
        {"text . .\t"sv, "text"sv},
        {"text\x01\x1F"sv, "text"sv},
        {"...  "sv, ""sv},
        {""sv, ""sv},
        {"  leading blanks stay"sv, "  leading blanks stay"sv},
        {"v1.2 inside stays"sv, "v1.2 inside stays"sv},
        {"許可がありません。\r\n"sv, "許可がありません。"sv}, // a full-width stop stays
        {"text!"sv, "text!"sv},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimSystemText(c.in), c.out) << testing::PrintToString(std::string(c.in));
}

TEST(SystemText, IsTheSystemsJapaneseText)
{
    EXPECT_EQ(systemErrorText(ENOENT), system_text::kNoSuchFile);
    EXPECT_EQ(systemErrorText(EACCES), system_text::kPermissionDenied);
    EXPECT_EQ(systemErrorText(EISDIR), system_text::kIsFolder);
}
