#pragma once

class QMainWindow;
class QScreen;

// Scales the window as built from its layout to the screen's text size,
// once: the window font follows the density, then every position, size
// and own font follows the measured text height n by n/12. Qt already
// draws in device pixels of ratio r, so what is left for logical units is
// the difference between the two; the rule's pixel figures win. The guide
// labels then stand beside the editor lines they explain, wherever those
// lines lie: the editors hold their text by now.
void scaleToScreen(QMainWindow& form, const QScreen& screen);

// Places the window's outer top-left corner at the layout's screen
// position, in device pixels: the position is never scaled.
void placeAtLayoutPosition(QMainWindow& form);
