/*
 * Checks the two full-stop rules against one table, each input run through withFullStop for the
 * error box and withFullStopUnlessPresent for the start-up box.
 */
#include "failures/FullStop.h"

#include <gtest/gtest.h>

using pellorin::withFullStop;
using pellorin::withFullStopUnlessPresent;

// The error box appends "." only after characters above it; the start-up
// failure box whenever the text does not end in one.
TEST(FullStop, TheBoxesRules)
{
    // By the table, withFullStop adds "." after letters, digits, "?", ":", "/" and Japanese text,
    // but not after ")", "!", "-", ",", a space, a line break or a "." already there, and leaves
    // "" empty; the start-up rule adds one after anything but ".", even to "" and after "。".
    const struct {
        const char* in;
        const char* errorBox;
        const char* startup;
    } cases[] = {
        {"", "", "."},
        {"ends in a letter", "ends in a letter.", "ends in a letter."},
        {"ends in a digit 7", "ends in a digit 7.", "ends in a digit 7."},
        {"ends in a full stop.", "ends in a full stop.", "ends in a full stop."},
        {"ends in a paren)", "ends in a paren)", "ends in a paren)."},
        {"ends in a bang!", "ends in a bang!", "ends in a bang!."},
        {"ends in a hyphen-", "ends in a hyphen-", "ends in a hyphen-."},
        {"ends in a comma,", "ends in a comma,", "ends in a comma,."},
        {"ends in a space ", "ends in a space ", "ends in a space ."},
        {"ends in a line break\n", "ends in a line break\n", "ends in a line break\n."},
        {"ends in a question?", "ends in a question?.", "ends in a question?."},
        {"ends in a colon:", "ends in a colon:.", "ends in a colon:."},
        {"ends in a slash/", "ends in a slash/.", "ends in a slash/."},
        {"開けません", "開けません.", "開けません."},
        {"終わり。", "終わり。.", "終わり。."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withFullStop(c.in), c.errorBox) << "for \"" << c.in << "\"";
        EXPECT_EQ(withFullStopUnlessPresent(c.in), c.startup) << "for \"" << c.in << "\"";
    }
}
