#pragma once

#include <QString>

#include <random>

using Random = std::mt19937_64;

// A whole number in [0, n).
int pick(Random& random, int n);

// A clipboard text a careless or hostile source hands the user: line and
// paragraph separators, no-break spaces, emoji, controls, lone surrogates,
// the editor's own private-use stand-ins, CR and LF in every order. Half of
// them hold only what a save could write (controls, stand-ins, breaks).
QString hostileText(Random& random);

// One line of 1 MiB characters, Japanese and ASCII; now and then with one
// hostile character somewhere inside.
QString megabyteLine(Random& random);

// What an input method commits: one to four Japanese characters, every one
// of them in code page 932.
QString japaneseWord(Random& random);
