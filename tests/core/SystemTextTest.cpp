/*
 * Tests two functions. trimSystemText cuts trailing blanks, control characters and ASCII full
 * stops from a system message. systemErrorText gives glibc's Japanese text for an errno value. The
 * language checks run each case in a child process, so environment and locale changes stay out of
 * the test process and out of later cases.
 */
#include "failures/SystemText.h"

#include "ChildProcess.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace std::string_view_literals;
using pellorin::systemErrorText;
using pellorin::trimSystemText;

namespace {

// glibc's Japanese texts, as its Japanese catalog (libc-l10n) holds them.
namespace system_text {
// Compared byte for byte, so a catalog that words these differently fails the test.
constexpr std::string_view kNoSuchFile = "そのようなファイルやディレクトリはありません";
constexpr std::string_view kPermissionDenied = "許可がありません";
constexpr std::string_view kIsFolder = "ディレクトリです";
} // namespace system_text

} // namespace

TEST(SystemText, TrimsBlanksLineEndsAndFullStopsFromTheEnd)
{
    // "text . .\t" trims tab, stop, blank, stop and blank in turn, so any mix of trailing blanks
    // and stops goes. "...  " shows that input made only of these becomes empty.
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

// The session's language, however it is set, and even once the process
// has taken it up, changes nothing: gettext would let LANGUAGE overrule any
// locale the text is asked in.
TEST(SystemText, IsJapaneseWhateverTheSessionsLanguage)
{
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> environment;
    } cases[] = {
        {"LANGUAGE in English", {{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "en_US:en"}}},
        {"LANGUAGE in German", {{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "de"}}},
        {"LC_MESSAGES in English", {{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}},
        {"LANG in English", {{"LANG", "en_US.UTF-8"}}},
        {"LC_ALL in English", {{"LC_ALL", "en_US.UTF-8"}, {"LANGUAGE", "en"}}},
        {"LC_ALL=C", {{"LC_ALL", "C"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildReport report = runInChild([&] {
            // All four are cleared first, so only this case's settings apply, since a leftover
            // LC_ALL would overrule LANG.
            for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
                unsetenv(name);
            for (const auto& [name, value] : c.environment)
                setenv(name, value, 1);
            // The empty name takes the locale from the variables just set, so the process has
            // taken up the session's language.
            std::setlocale(LC_ALL, "");
            // Two errno values under the same locale, so one lucky text cannot pass the case.
            return systemErrorText(ENOENT) + "|" + systemErrorText(EACCES);
        });
        EXPECT_EQ(report.text, std::string(system_text::kNoSuchFile) + "|" + std::string(system_text::kPermissionDenied));
    }
}
