#pragma once

class QKeyEvent;
class QMenu;

// Accessibility events that Qt 6.8's bridge tells in a way Orca 48 takes
// for a move the user did not make; held back there, as Qt 6.4's bridge
// (with Orca 43) needs no such care.

// From now on, where Qt's bridge is 6.8's, screens the events it is sent.
//
// A page switched by a key pressed in the page (Ctrl+Tab, Ctrl+PageDown)
// selects the tab bar's tab while the keyboard stays in the pages. Qt 6.8's
// bridge tells of that selection as the tab bar's "selection changed",
// which Orca 48 takes as the user's move onto the tab: it says the tab
// after the new page's editor and starts flat review on the tab row. A tab
// bar without the keyboard tells only that its tab is selected, as Qt
// 6.4's bridge does; with the keyboard on the tab bar nothing changes.
//
// A message box names its buttons while it is built. Orca 48 takes such a
// name change late, after the focus has come to the button, and says the
// focused button a second time. A name change in a window never shown yet
// is not told: no screen reader can hold an old name of its widgets.
void quietMisleadingAccessibilityEvents();

// Hands `key`, the access key of an item of `menu` other than the current
// one, to the menu, which makes the item current and chooses it. The item
// becoming current is not told (once events are screened): that focus comes to Orca 48 after the
// window the item opens (it takes windows first) and took it back out of
// that window, which was then said twice.
void chooseMenuItemQuietly(QMenu& menu, QKeyEvent& key);
