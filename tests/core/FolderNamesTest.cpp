#include "files/FolderNames.h"
#include "files/TypedName.h"

#include "text/EditorCodec.h"
#include "text/NameText.h"
#include "text/Utf8.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

using pellorin::typedPath;

// A folder as unzip leaves an archive from Japanese Windows: names in
// Shift-JIS beside the user's own UTF-8 names.
TEST(FolderNames, TypedNamesFindTheBytesTheyReadAs)
{
    const std::string teSuTo = "\x83\x65\x83\x58\x83\x67"; // テスト
    const std::string a = "\x82\xA0";                       // あ
    const std::u16string ffBox{static_cast<char16_t>(pellorin::editor_codec::kByteEscapeBase + 0xFF)};
    ScratchFolder folder;
    for (const std::string& name : {teSuTo + ".asx", a + ".asx", std::string("\xFF\x41.asx"), std::string("いい.asx")})
        writeFile(folder / name, "x");
    makeFolder(folder / teSuTo);
    writeFile(folder / (teSuTo + "/" + a + ".asx"), "x");
    makeFolder(folder / "テンプレート");
    writeFile(folder / "テンプレート/テスト.asx", "x"); // UTF-8 that reads as the Shift-JIS one above

    const std::string home = folder / "テンプレート";
    const struct {
        std::u16string typed;
        std::string path; // under the folder
    } cases[] = {
        {u"テスト.asx", teSuTo + ".asx"},
        {u"あ.asx", a + ".asx"},
        {ffBox + u"A.asx", "\xFF\x41.asx"},
        {u"いい.asx", "いい.asx"},
        {u"テスト", teSuTo},                                  // the folder
        {u"テスト/あ.asx", teSuTo + "/" + a + ".asx"},
        {u"テスト/新規.asx", teSuTo + "/新規.asx"},            // a new name stays UTF-8
        {u"テスト/../テスト.asx", teSuTo + ".asx"},
        {u"./テスト//あ.asx", teSuTo + "/" + a + ".asx"},
        {u"テンプレート/テスト.asx", "テンプレート/テスト.asx"}, // UTF-8 first
        {u"~/テスト.asx", "テンプレート/テスト.asx"},
        {u"ない/テスト.asx", "ない/テスト.asx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typedPath(c.typed, folder.path(), home), folder / c.path) << pellorin::utf8FromUtf16(c.typed);
    EXPECT_EQ(typedPath(pellorin::utf16FromUtf8(folder.path()) + u"/テスト.asx", "/", home),
              folder / (teSuTo + ".asx"));
    EXPECT_EQ(typedPath(u"../../../../../..", folder.path(), home), "/");

    std::vector<std::string> entries = pellorin::folderEntries(folder / teSuTo);
    EXPECT_EQ(entries, std::vector<std::string>{a + ".asx"});
    EXPECT_TRUE(pellorin::folderEntries(folder / "ない").empty());
}

// What the file dialog's own rows are made of: a file's size, a folder as a
// folder, a dangling link as the link; only the names asked for are stated.
TEST(FolderNames, StatedEntriesSayWhatEachNameIs)
{
    ScratchFolder folder;
    writeFile(folder / "\x83\x65.asx", "12345");
    makeFolder(folder / "\x95\xCA");
    ASSERT_EQ(::symlink("nowhere", (folder / "\x83\x67").c_str()), 0);
    writeFile(folder / "plain.asx", "x");

    std::vector<std::string> asked;
    std::vector<pellorin::StatedEntry> stated = pellorin::statedEntries(folder.path(), [&asked](const std::string& name) {
        asked.push_back(name);
        return name != "plain.asx";
    });
    std::ranges::sort(stated, {}, &pellorin::StatedEntry::name);
    ASSERT_EQ(stated.size(), 3u);
    EXPECT_EQ(stated[0].name, "\x83\x65.asx");
    EXPECT_TRUE(S_ISREG(stated[0].st.st_mode));
    EXPECT_EQ(stated[0].st.st_size, 5);
    EXPECT_EQ(stated[1].name, "\x83\x67");
    EXPECT_TRUE(S_ISLNK(stated[1].st.st_mode));
    EXPECT_EQ(stated[2].name, "\x95\xCA");
    EXPECT_TRUE(S_ISDIR(stated[2].st.st_mode));
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_TRUE(pellorin::statedEntries(folder / "ない", [](const std::string&) { return true; }).empty());
}
