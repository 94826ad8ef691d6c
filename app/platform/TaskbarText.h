#pragma once

// Here because it sets an X11 property (xcb) that Qt leaves unset.

class QString;
class QWidget;

// The text that task bars and pagers show for the window: Qt's icon text
// reaches newer ones through _NET_WM_ICON_NAME; older ones read only
// WM_ICON_NAME, which Qt leaves unset. Creates the native window.
void setTaskbarText(QWidget& window, const QString& text);
