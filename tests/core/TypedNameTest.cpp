#include "files/TypedName.h"

#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>

namespace pellorin {

// Paths as their bytes, where they are no UTF-8, for a failure to read.
void PrintTo(const TypedName& name, std::ostream* out)
{
    for (const TypedChoice& choice : name.choices) {
        for (const unsigned char c : choice.path)
            if (c < 0x80)
                *out << c;
            else
                *out << "\\x" << std::hex << int(c) << std::dec;
        *out << (choice.folder ? " (folder), " : " (file), ");
    }
    *out << "named " << utf8FromUtf16(name.named);
}

} // namespace pellorin

using pellorin::TypedChoice;
using pellorin::TypedName;

namespace {

// A user's folder with an archive from Japanese Windows unzipped in it.
const std::string kTeSuToSjis = "\x83\x65\x83\x58\x83\x67.asx"; // テスト.asx
const std::string kTeSuToUtf8 = "テスト.asx";
const std::string kNecOne = "\x87\x54.asx"; // Ⅰ.asx, NEC's code
const std::string kIbmOne = "\xfa\x4a.asx"; // Ⅰ.asx, IBM's code
const std::string kBetsu = "\x95\xca";      // 別, a folder

const std::map<std::string, std::vector<std::string>> kTree = {
    {"/", {"h"}},
    {"/h", {"asx", "home.asx"}},
    {"/h/asx", {"plain.asx", kTeSuToSjis, kTeSuToUtf8, kNecOne, kIbmOne, "sub", kBetsu, "noext"}},
    {"/h/asx/sub", {"in.asx"}},
    {"/h/asx/" + kBetsu, {"x.asx"}},
};

pellorin::FolderLook treeLook()
{
    return {[](const std::string& folder) {
                const auto found = kTree.find(folder);
                return found == kTree.end() ? std::vector<std::string>{} : found->second;
            },
            [](const std::string& path) { return kTree.contains(path); }};
}

TypedChoice file(std::string path) { return {std::move(path), false}; }
TypedChoice folder(std::string path) { return {std::move(path), true}; }

} // namespace

TEST(TypedName, WhatANameTypedInTheShownFolderMeans)
{
    const struct {
        std::u16string typed;
        std::u16string suffix;
        std::vector<TypedChoice> choices;
        std::u16string named;
    } cases[] = {
        {u"plain.asx", u"asx", {file("/h/asx/plain.asx")}, u"plain.asx"},
        // The default extension, as Qt's dialog adds it, also to a name
        // that is a file without one.
        {u"plain", u"asx", {file("/h/asx/plain.asx")}, u"plain.asx"},
        {u"noext", u"asx", {file("/h/asx/noext.asx")}, u"noext.asx"},
        {u"plain", u"", {file("/h/asx/plain")}, u"plain"},
        {u"new", u"asx", {file("/h/asx/new.asx")}, u"new.asx"},
        // Names that read alike: each, in the folder's order, to ask which.
        {u"テスト.asx", u"asx", {file("/h/asx/" + kTeSuToSjis), file("/h/asx/" + kTeSuToUtf8)}, u"テスト.asx"},
        {u"テスト", u"asx", {file("/h/asx/" + kTeSuToSjis), file("/h/asx/" + kTeSuToUtf8)}, u"テスト.asx"},
        {u"Ⅰ.asx", u"asx", {file("/h/asx/" + kNecOne), file("/h/asx/" + kIbmOne)}, u"Ⅰ.asx"},
        // A folder takes no extension and is entered, by its bytes.
        {u"sub", u"asx", {folder("/h/asx/sub")}, u"sub"},
        {u"別", u"asx", {folder("/h/asx/" + kBetsu)}, u"別"},
        {u"sub/", u"asx", {folder("/h/asx/sub")}, u""},
        {u"別/x", u"asx", {file("/h/asx/" + kBetsu + "/x.asx")}, u"x.asx"},
        {u"sub/in", u"asx", {file("/h/asx/sub/in.asx")}, u"in.asx"},
        // "name/" that is no folder stays a path with its slash, never a
        // file ".asx" in it: the save or load then says what is wrong.
        {u"nosuch/", u"asx", {file("/h/asx/nosuch/")}, u""},
        {u"plain.asx/", u"asx", {file("/h/asx/plain.asx/")}, u""},
        {u".", u"asx", {folder("/h/asx")}, u"."},
        {u"..", u"asx", {folder("/h")}, u".."},
        {u"~", u"asx", {folder("/h")}, u"~"},
        {u"/", u"asx", {folder("/")}, u""},
        // Paths: from the root, from home, up.
        {u"/h/asx/plain", u"asx", {file("/h/asx/plain.asx")}, u"plain.asx"},
        {u"~/home", u"asx", {file("/h/home.asx")}, u"home.asx"},
        {u"../home.asx", u"asx", {file("/h/home.asx")}, u"home.asx"},
        {u"../../../..", u"asx", {folder("/")}, u".."},
        // "~" starts at home only at the start.
        {u"sub/~", u"asx", {file("/h/asx/sub/~.asx")}, u"~.asx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(pellorin::utf8FromUtf16(c.typed));
        EXPECT_EQ(pellorin::resolveTypedName(c.typed, "/h/asx", "/h", c.suffix, treeLook()), (TypedName{c.choices, c.named}));
    }
}
