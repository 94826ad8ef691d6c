#pragma once

class QWidget;

// Keeps a fixed-size window at its place and size: a window manager may
// still make it fullscreen or maximized (IceWM's Alt+F11, an EWMH request
// from a pager, a title bar's double-click), and the window takes itself
// back to its normal state, minimized or not, wherever it stood before.
void holdFixedFrame(QWidget& window);
