#pragma once

#include <QRect>

class QAccessibleInterface;

// Where a range of text stands: Qt's bridge answers a screen reader's
// "range extents" with the characters from start through end, one past the
// range, so a line asked for with its line break reached into the next
// line and read two lines tall (Qt 6.4 and 6.8 alike). Orca 48's flat
// review builds its rows from these extents: a guide label beside such a
// line got a row of its own. Lines keep their break, as AT-SPI's line-start
// boundary has it and as Orca 48 walks lines (the next line begins where
// one ends; an empty line is its break).

// The characters in [start, end) of `text` (end -1: the text's end),
// relative to the screen or, for AT-SPI's window coordinates
// (coordType 1), to the window the text is in, as Qt's bridge places its
// other rectangles. An empty range has no place.
QRect textRangeExtents(QAccessibleInterface& text, int start, int end, uint coordType);

// From now on the program answers the range extents of multi-line texts
// itself; everything else is still Qt's bridge's. Takes hold once the
// bridge has started (when a screen reader first listens), and not at all
// where the bridge's objects are not where this Qt keeps them.
void measureTextRangesExactly();
