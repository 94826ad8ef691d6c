/*
 * Tests the folder dialog's row logic without touching the disk: name matching with fitsPattern,
 * turning stated entries into rows with folderRows under a RowFilter, ordering rows with sortRows,
 * and checking names with freshName and isNewName. Entries are built by hand through stated, so
 * each case sets its kind, size and time exactly. Rows are compared by their raw byte names
 * through names, which keeps a Shift-JIS row and a UTF-8 row with the same shown text apart.
 */
#include "files/FolderRows.h"

#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using pellorin::FolderRow;
using pellorin::SortColumn;

namespace {

const std::string kTeSuToSjis = "\x83\x65\x83\x58\x83\x67.asx"; // テスト.asx
const std::string kBetsu = "\x95\xca";                          // 別, a folder

// Only mode, size and modification seconds are set, everything else stays zero; the 0644
// permission bits are added to the type so that the S_IS* tests still see the kind given.
pellorin::StatedEntry stated(const std::string& name, mode_t type, off_t size = 0, time_t modified = 0)
{
    pellorin::StatedEntry entry{name, {}};
    entry.st.st_mode = type | 0644;
    entry.st.st_size = size;
    entry.st.st_mtim.tv_sec = modified;
    return entry;
}

std::vector<std::string> names(const std::vector<FolderRow>& rows)
{
    std::vector<std::string> out;
    for (const FolderRow& row : rows)
        out.push_back(row.name);
    return out;
}

// Handed to sortRows as the text comparer, so the expected orders follow UTF-16 code units and not
// a locale; "ASX" sorts before "テキスト" (U+30C6), which sorts before "フォルダ" (U+30D5).
int byCodeUnits(std::u16string_view a, std::u16string_view b) { return a.compare(b); }

} // namespace

TEST(FolderRows, PatternsFitAsGlobs)
{
    // The table shows a whole-name match, ASCII case folded, and a star that may match nothing:
    // ".asx" fits "*.asx" and "" fits "*".
    const struct {
        std::u16string name, pattern;
        bool fits;
    } cases[] = {
        {u"a.asx", u"*.asx", true},     {u"A.ASX", u"*.asx", true},    {u"テスト.asx", u"*.asx", true},
        {u"a.asx.txt", u"*.asx", false}, {u"asx", u"*.asx", false},    {u".asx", u"*.asx", true},
        {u"noext", u"*", true},          {u"", u"*", true},            {u"a.b.asx", u"*.*", true},
        {u"ab", u"a?", true},            {u"a", u"a?", false},         {u"aXbXc", u"a*b*c", true},
        {u"aXbX", u"a*b*c", false},      {u"Ａ.asx", u"ａ.asx", false}, // only ASCII folds
    };
    for (const auto& c : cases)
        EXPECT_EQ(pellorin::fitsPattern(c.name, c.pattern), c.fits)
            << pellorin::utf8FromUtf16(c.name) << " ~ " << pellorin::utf8FromUtf16(c.pattern);
}

// A folder as unzip leaves an archive: every kind of name and entry.
TEST(FolderRows, ListedByKindHiddenAndType)
{
    // In every expected list the FIFO, socket and link entries are left out, folders are kept
    // whatever the pattern, names starting with a dot appear only when the filter's first field is
    // true, and an empty pattern list lists what "*" lists.
    const std::vector<pellorin::StatedEntry> entries = {
        stated("plain.asx", S_IFREG, 10),   stated(kTeSuToSjis, S_IFREG, 20), stated(kBetsu, S_IFDIR),
        stated("note.txt", S_IFREG),        stated(".hidden.asx", S_IFREG),   stated(".dots", S_IFDIR),
        stated("pipe.asx", S_IFIFO),        stated("dangling.asx", S_IFLNK),  stated("sock.asx", S_IFSOCK),
        stated("\xFF\x41.asx", S_IFREG, 5),
    };
    const struct {
        const char* what;
        pellorin::RowFilter filter;
        std::vector<std::string> listed;
    } cases[] = {
        {"ASX files", {false, {u"*.asx"}}, {"plain.asx", kTeSuToSjis, kBetsu, "\xFF\x41.asx"}},
        {"every file", {false, {u"*"}}, {"plain.asx", kTeSuToSjis, kBetsu, "note.txt", "\xFF\x41.asx"}},
        {"no pattern", {false, {}}, {"plain.asx", kTeSuToSjis, kBetsu, "note.txt", "\xFF\x41.asx"}},
        {"hidden too", {true, {u"*.asx"}}, {"plain.asx", kTeSuToSjis, kBetsu, ".hidden.asx", ".dots", "\xFF\x41.asx"}},
        {"two types", {false, {u"*.txt", u"*.ASX"}}, {"plain.asx", kTeSuToSjis, kBetsu, "note.txt", "\xFF\x41.asx"}},
    };
    // The expected lists keep the order of entries, so folderRows does no sorting of its own.
    for (const auto& c : cases)
        EXPECT_EQ(names(pellorin::folderRows(entries, c.filter)), c.listed) << c.what;

    // Because the order is kept, rows[1] is the Shift-JIS name and rows[2] the folder kBetsu.
    const std::vector<FolderRow> rows = pellorin::folderRows(entries, {});
    EXPECT_EQ(rows[1].shown, u"テスト.asx");
    EXPECT_EQ(rows[1].size, 20);
    EXPECT_TRUE(rows[2].folder);
    EXPECT_EQ(rows[2].size, 0); // a folder shows no size
}

// UTF-8 and Shift-JIS rows sort together, by how they read.
TEST(FolderRows, SortedTogetherByEachColumnBothWays)
{
    const auto row = [](std::string name, std::u16string shown, bool folder, std::int64_t size, std::int64_t modified,
                        std::u16string type) { return FolderRow{std::move(name), std::move(shown), folder, size, modified, std::move(type)}; };
    // Both names read as テスト.asx, so every column's expected order has to say which of the two
    // comes first.
    const std::string teSjis = kTeSuToSjis, teUtf8 = "テスト.asx";
    const std::vector<FolderRow> rows = {
        row("b.asx", u"b.asx", false, 76, 300, u"ASX"),
        row(teSjis, u"テスト.asx", false, 70, 100, u"ASX"),
        row(kBetsu, u"別", true, 0, 200, u"フォルダ"),
        row("a.txt", u"a.txt", false, 73, 400, u"テキスト"),
        row(teUtf8, u"テスト.asx", false, 74, 100, u"ASX"),
        row("plain", u"plain", true, 0, 500, u"フォルダ"),
    };
    // Name puts the two folders first, while Type and Modified do not; where keys tie, the order
    // matches the Name order, as with the two rows modified at 100.
    const struct {
        SortColumn column;
        std::vector<std::string> ascending;
    } cases[] = {
        {SortColumn::Name, {"plain", kBetsu, "a.txt", "b.asx", teSjis, teUtf8}},
        {SortColumn::Size, {"plain", kBetsu, teSjis, "a.txt", teUtf8, "b.asx"}},
        {SortColumn::Type, {"b.asx", teSjis, teUtf8, "a.txt", "plain", kBetsu}},
        {SortColumn::Modified, {teSjis, teUtf8, kBetsu, "b.asx", "a.txt", "plain"}},
    };
    for (const auto& c : cases) {
        std::vector<FolderRow> sorted = rows;
        pellorin::sortRows(sorted, c.column, false, byCodeUnits);
        EXPECT_EQ(names(sorted), c.ascending) << int(c.column);
        // The descending sort starts from the ascending result and must give its exact reverse,
        // ties and folders included.
        pellorin::sortRows(sorted, c.column, true, byCodeUnits);
        EXPECT_EQ(names(sorted), std::vector<std::string>(c.ascending.rbegin(), c.ascending.rend())) << int(c.column);
    }
}

TEST(FolderRows, NewFolderNamesAndRenames)
{
    // The base name comes back unchanged when it is free; with it and "新しいフォルダ2" both taken, the
    // result is "新しいフォルダ3".
    EXPECT_EQ(pellorin::freshName("新しいフォルダ", {"a", kBetsu}), "新しいフォルダ");
    EXPECT_EQ(pellorin::freshName("新しいフォルダ", {"新しいフォルダ", "新しいフォルダ2"}), "新しいフォルダ3");
    // Rejected are the empty name, "." and "..", any name with a slash, and below one with a zero
    // byte; a leading dot, "..." and non-UTF-8 bytes are allowed.
    for (const char* bad : {"", ".", "..", "a/b", "/"})
        EXPECT_FALSE(pellorin::isNewName(bad)) << bad;
    EXPECT_FALSE(pellorin::isNewName(std::string_view("a\0b", 3)));
    for (const std::string& good : {std::string("sub3"), kBetsu, std::string(".hidden"), std::string("...")})
        EXPECT_TRUE(pellorin::isNewName(good)) << good;
}
