// The two templates the pages start with, held as the Shift-JIS bytes the
// files receive. Each line is followed by CR LF, the last one included.

#include "BuiltInTemplates.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace pellorin {

namespace {

// Joins string literals' characters, without their terminating zeros, into
// one array at compile time.
template <std::size_t... N>
constexpr auto join(const char (&... parts)[N])
{
    std::array<char, (N + ...) - sizeof...(N)> out{};
    std::size_t at = 0;
    ((std::copy_n(parts, N - 1, out.begin() + at), at += N - 1), ...);
    return out;
}

// The lines both templates begin with.
constexpr char kEntryHead[] =
    // <ASX version = "3.0">
    "<ASX version = \"3.0\">\r\n"
    // <Entry>
    "<Entry>\r\n"
    // <title>タイトル名</title>
    "<title>\x83^\x83" "C\x83g\x83\x8B\x96\xBC</title>\r\n"
    // <author>制作権表示</author>
    "<author>\x90\xA7\x8D\xEC\x8C\xA0\x95\x5C\x8E\xA6</author>\r\n"
    // <copyright>著作者表示</copyright>
    "<copyright>\x92\x98\x8D\xEC\x8E\xD2\x95\x5C\x8E\xA6</copyright>\r\n"
    // (empty)
    "\r\n"
    // <ref href ="mms://アドレス名/フォルダ名/ファイル名.wmv"/>
    "<ref href =\"mms://\x83" "A\x83h\x83\x8C\x83X\x96\xBC/\x83t\x83H\x83\x8B\x83_\x96\xBC/\x83t\x83@\x83" "C\x83\x8B\x96\xBC.wmv\"/>\r\n"
    // (empty)
    "\r\n";

// The banner block of page "ASX-1".
constexpr char kBannerBlock[] =
    // <BANNER FIXED HREF="http://www.アドレス名/フォルダ名/バナー名.gif">
    "<BANNER FIXED HREF=\"http://www.\x83" "A\x83h\x83\x8C\x83X\x96\xBC/\x83t\x83H\x83\x8B\x83_\x96\xBC/\x83o\x83i\x81[\x96\xBC.gif\">\r\n"
    // (empty)
    "\r\n"
    // <MOREINFO href="http://www.リンク先アドレス名" target="_blank"></MOREINFO>
    "<MOREINFO href=\"http://www.\x83\x8A\x83\x93\x83N\x90\xE6\x83" "A\x83h\x83\x8C\x83X\x96\xBC\" target=\"_blank\"></MOREINFO>\r\n"
    // (empty)
    "\r\n"
    // <ABSTRACT>バナーのメッセージ</ABSTRACT>
    "<ABSTRACT>\x83o\x83i\x81[\x82\xCC\x83\x81\x83" "b\x83Z\x81[\x83W</ABSTRACT>\r\n"
    // </BANNER>
    "</BANNER>\r\n";

// The lines both templates end with.
constexpr char kEntryTail[] =
    // </Entry>
    "</Entry>\r\n"
    // </ASX>
    "</ASX>\r\n"
    // <!---TORVI--->
    "<!---TORVI--->\r\n";

constexpr auto kBanner = join(kEntryHead, kBannerBlock, kEntryTail);
constexpr auto kNoBanner = join(kEntryHead, kEntryTail);

} // namespace

std::string_view bannerTemplate() { return {kBanner.data(), kBanner.size()}; }

std::string_view noBannerTemplate() { return {kNoBanner.data(), kNoBanner.size()}; }

} // namespace pellorin
