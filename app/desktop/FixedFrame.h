#pragma once

class QWidget;

// Keeps a fixed-size window at its size: a window manager may still make
// it fullscreen or maximized (IceWM's Alt+F11, an EWMH request from a
// pager, a title bar's double-click), and the window takes itself back to
// its normal state, minimized or not, wherever it stood before; another
// program may resize it (xdotool windowsize, an EWMH move-and-resize), and
// it takes back its size where it was put. Moves stand.
void holdFixedFrame(QWidget& window);
