#pragma once

class QMenu;
class QMenuBar;
class QTabWidget;
class QWidget;

// Keys that users of Windows and of Linux desktops both expect: F10 opens
// the menu bar's first menu, as Alt+F does; Ctrl+PageDown and Ctrl+PageUp
// bring the next and the previous page to the front, as Ctrl+Tab and
// Ctrl+Shift+Tab do. The menu items keep no short-cut keys of their own.
// An open menu leaves the keyboard to the screen reader's own keys and
// chooses its chosen item by its access key without telling of the focus
// again.
void addDesktopKeys(QWidget& window, QMenuBar& menuBar, QTabWidget& pages);
