#include "files/TemplateFile.h"

#include "BuiltInTemplates.h"
#include "Sanitizers.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <unistd.h>

using pellorin::loadTemplateFile;
using pellorin::saveTemplateFile;

// Large files and long sessions: nothing lost on the way, nothing kept.

namespace {

// Template lines with CR LF breaks, sprinkled with bytes that are no
// Shift-JIS: bytes that start no character, lead bytes with a second byte
// no code has (a CR or LF among them, which stays part of the pair), and a
// lead byte alone at the very end. The line-break rule leaves all of it.
std::string crLfTextWithBrokenShiftJis(std::size_t size)
{
    const std::string_view lines = pellorin::bannerTemplate();
    const std::string_view broken[] = {"\x80", "\xA0", "\xFD\xFE\xFF", "\x85\x40", "\x81\x20", "\xEF\x40",
                                       "\x83\r" "a", "\x83\n" "b", "\x87\x90\x81\xE0"};
    std::mt19937 random(1201);
    std::uniform_int_distribution<std::size_t> at(0, lines.size() - 1);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(broken) - 1);
    std::string text;
    text.reserve(size + 64);
    while (text.size() < size) {
        // Cut only after a line break, so that no pair is split.
        const std::size_t from = lines.find('\n', at(random)) + 1;
        text.append(lines.substr(from % lines.size()));
        text.append(broken[pick(random)]);
        text.append("\r\n");
    }
    // The end: whole lines, filler, and a lead byte with nothing after it.
    text.resize(text.rfind("\r\n", size - 3) + 2);
    text.append(size - 1 - text.size(), 'x');
    text += '\x83';
    return text;
}

// Where two texts part, for a message that does not print megabytes.
std::string firstDifference(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte "
           + std::to_string(i);
}

long residentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// A thousand loads and saves in a row, two files in turn so that every load
// replaces the editor's text; `afterRound` sees each round end.
void thousandRounds(const ScratchFolder& folder, const std::function<void(int round)>& afterRound)
{
    writeFile(folder / "a.asx", crLfTextWithBrokenShiftJis(64 << 10));
    writeFile(folder / "b.asx", pellorin::bannerTemplate());
    for (int round = 1; round <= 1000; ++round) {
        saveTemplateFile(loadTemplateFile(folder / (round % 2 ? "a.asx" : "b.asx")).bytes, folder / "out.asx");
        afterRound(round);
    }
    ASSERT_EQ(readFile(folder / "out.asx"), pellorin::bannerTemplate());
}

} // namespace

TEST(LoadSaveEndurance, FiftyMegabytesOfCrLfTextComeBackIdentical)
{
    ScratchFolder folder;
    const std::string text = crLfTextWithBrokenShiftJis(50'000'000);
    writeFile(folder / "large.asx", text);
    saveTemplateFile(loadTemplateFile(folder / "large.asx").bytes, folder / "copy.asx");

    const std::string saved = readFile(folder / "copy.asx");
    EXPECT_TRUE(saved == text) << firstDifference(saved, text);
    EXPECT_TRUE(readFile(folder / "large.asx") == text) << "loading changed the file";
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"copy.asx", "large.asx"}));
}

TEST(LoadSaveEndurance, ThousandRoundsLeaveNoFileOpenAndNoneBehind)
{
    ScratchFolder folder;
    const int openBefore = openDescriptorCount();
    thousandRounds(folder, [](int) {});
    const int openAfter = openDescriptorCount();
    std::printf("open files before: %d, after round 1000: %d\n", openBefore, openAfter);
    EXPECT_EQ(openAfter, openBefore);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a.asx", "b.asx", "out.asx"}));
}

TEST(LoadSaveEndurance, ThousandRoundsHoldNoMoreMemory)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer build: resident memory counts its shadow of every block that passed "
                        "through its quarantine, not what the program holds; LeakSanitizer checks this build";
    ScratchFolder folder;
    // The first reading pages in the code that reads and parses the figure,
    // after the kernel has counted; this one keeps that out of round 10.
    residentBytes();
    long afterTenth = 0;
    thousandRounds(folder, [&](int round) {
        if (round == 10)
            afterTenth = residentBytes();
    });
    const long afterLast = residentBytes();
    std::printf("resident memory after round 10: %ld bytes, after round 1000: %ld bytes\n", afterTenth, afterLast);
    EXPECT_LE(std::abs(afterLast - afterTenth), afterTenth / 20) << "more than 5 % apart";
}
