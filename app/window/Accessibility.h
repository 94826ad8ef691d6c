#pragma once

class QTabWidget;

// What assistive technology (over AT-SPI) learns of the pages.

// Each page is a property page, each guide label (once marked by
// describePagesForAssistiveTechnology) a label for its editor, each editor
// reads its text line by line with each character's place, and each menu
// item names the key that chooses it where it is shown. Before the window
// is built: Qt keeps the first interface it makes for an object.
void giveThePagesTheirRole();

// Each guide label says which editor line it explains and is label-for its
// editor; each editor's description is the guide of the caret's line. The
// page stack has a name, and a page coming to the front or going behind
// says it is visible or not.
void describePagesForAssistiveTechnology(QTabWidget& pages);
