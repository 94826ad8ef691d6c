#pragma once

class QTabWidget;

// What assistive technology (over AT-SPI) learns of the pages.

// Each page is a property page, and each guide label (once marked by
// describePagesForAssistiveTechnology) a label for its editor. Before the
// pages are built: Qt keeps the first interface it makes for a widget.
void giveThePagesTheirRole();

// Each guide label says which editor line it explains and is label-for its
// editor; each editor's description lists its lines with the guide labels'
// captions. Reads the layout's places, so it runs before scaling.
void describePagesForAssistiveTechnology(QTabWidget& pages);
