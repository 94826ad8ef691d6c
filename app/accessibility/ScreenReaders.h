#pragma once

class QTabWidget;
class QWidget;

// What a screen reader (over AT-SPI) learns of the window.

// Installs, once, all that the program tells screen readers beyond Qt:
// - its accessible interfaces: each page a property page, each guide label
//   (once marked by describePagesForAssistiveTechnology) a label for its
//   editor, each editor its text line by line with each character's place,
//   each menu item the key that chooses it where it is shown;
// - a stand-in that takes the place of a D-Bus object of Qt's bridge and
//   measures text ranges itself (platform/TextRangeExtents);
// - on Qt 6.8, a process-wide handler of accessibility updates that keeps
//   back the events that mislead Orca 48 (platform/QuietedEvents).
// Before the window is built: Qt keeps the first interface it makes for an
// object.
void installScreenReaderSupport();

// `widget` only lays out its parts: a plain pane, not (say) a split pane
// that a screen reader announces on the way to a part inside it.
void markLayoutOnly(QWidget& widget);

// Each guide label says which editor line it explains and is label-for its
// editor; each editor's description is the guide of the caret's line. The
// page stack has a name, and a page coming to the front or going behind
// says it is visible or not.
void describePagesForAssistiveTechnology(QTabWidget& pages);
