#include "files/FilePaths.h"

#include <gtest/gtest.h>

using namespace std::string_view_literals;
using pellorin::absolutePath;
using pellorin::displayPath;

TEST(FilePaths, RelativeNamesBecomeAbsoluteByTheirTextAlone)
{
    const struct {
        std::string_view path;
        std::string_view folder;
        std::string_view out;
    } cases[] = {
        {"a.asx"sv, "/home/u"sv, "/home/u/a.asx"sv},
        {"/x/y.asx"sv, "/home/u"sv, "/x/y.asx"sv},
        {"./a/../b.asx"sv, "/home/u"sv, "/home/u/b.asx"sv},
        {"../../../../a.asx"sv, "/home/u"sv, "/a.asx"sv}, // ".." stops at the root
        {"a//b/./c"sv, "/"sv, "/a/b/c"sv},
        {"x"sv, "/home/u/"sv, "/home/u/x"sv},
        {"sub/"sv, "/home/u"sv, "/home/u/sub/"sv},          // a folder's slash stays
        {".."sv, "/"sv, "/"sv},
        {""sv, "/home/u"sv, "/home/u"sv},
    };
    for (const auto& c : cases)
        EXPECT_EQ(absolutePath(c.path, c.folder), c.out) << c.path << " in " << c.folder;
}

TEST(FilePaths, NamesThatAreNoUtf8ReadAsShiftJisTheirOtherBytesAsHex)
{
    const struct {
        std::string_view path;
        std::string_view shown;
    } cases[] = {
        {"/tmp/テンプレート.asx"sv, "/tmp/テンプレート.asx"sv},
        {"/tmp/\xF0\x9F\x98\x80.asx"sv, "/tmp/\xF0\x9F\x98\x80.asx"sv},     // four bytes, valid
        {"/tmp/\x83\x65\x83\x58\x83\x67.asx"sv, "/tmp/テスト.asx"sv},         // Shift-JIS name
        {"/tmp/\x83\x5C\x95\x5C"sv, "/tmp/ソ表"sv},                          // trail bytes that are backslashes
        {"/tmp/a\\b"sv, "/tmp/a\\b"sv},                                      // a backslash of its own stays
        {"/テンプレート/\x82\xA0/é"sv, "/テンプレート/あ/é"sv},               // each name by itself
        {"/tmp/\xFF\x41.asx"sv, "/tmp/\\xFFA.asx"sv},                        // no character in any code page
        {"é\xFF"sv, "ﾃｩ\\xFF"sv},                                            // broken UTF-8 reads as code page 932
        {"\x83\x65\r\n"sv, "テ\\x0D\\x0A"sv},                                // line break bytes are bytes
        {"\x87\x9A"sv, "∵"sv},                                               // a code sharing its character
        {"\x83"sv, "\\x83"sv},                                               // a lead byte at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayPath(c.path), c.shown) << testing::PrintToString(std::string(c.path));
}
