#include "FilePaths.h"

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

TEST(FilePaths, BytesThatAreNoUtf8ShowAsHex)
{
    const struct {
        std::string_view path;
        std::string_view shown;
    } cases[] = {
        {"/tmp/テンプレート.asx"sv, "/tmp/テンプレート.asx"sv},
        {"/tmp/\xF0\x9F\x98\x80.asx"sv, "/tmp/\xF0\x9F\x98\x80.asx"sv}, // four bytes, valid
        {"/tmp/\x83\x65.asx"sv, "/tmp/\\x83e.asx"sv},                   // Shift-JIS name
        {"/tmp/\x83\x5C\x95\x5C"sv, "/tmp/\\x83\\x5C\\x95\\x5C"sv},         // ソ表: no bare backslash
        {"/tmp/a\\b"sv, "/tmp/a\\b"sv},                                  // a backslash of its own stays
        {"\xC0\x80"sv, "\\xC0\\x80"sv},                                 // overlong
        {"\xED\xA0\x80"sv, "\\xED\\xA0\\x80"sv},                        // surrogate
        {"\xF4\x90\x80\x80"sv, "\\xF4\\x90\\x80\\x80"sv},               // past U+10FFFF
        {"\xE3\x81"sv, "\\xE3\\x81"sv},                                 // cut short at the end
        {"\xE3\x81" "a"sv, "\\xE3\\x81" "a"sv},                         // cut short inside
        {"é\xFF"sv, "é\\xFF"sv},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayPath(c.path), c.shown) << testing::PrintToString(std::string(c.path));
}
