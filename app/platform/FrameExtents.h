#pragma once

// Here because it talks X11 (xcb) to the window manager past Qt.

#include <QMargins>

#include <optional>

class QWidget;

// The frame that the X window manager will put round `window`, which is
// made but not yet shown: asked of it (EWMH _NET_REQUEST_FRAME_EXTENTS) so
// that the window can be placed by its outer edges before it shows. Qt
// knows no frame before a window is shown, and the owner's frame is only a
// guess: Openbox, for one, gives a resizable dialog a grip bar that the fixed
// main window lacks. None off X or where the window manager does not answer.
std::optional<QMargins> askFrameExtents(const QWidget& window);
