#pragma once

// A page switched by a key pressed in the page (Ctrl+Tab, Ctrl+PageDown)
// selects the tab bar's tab while the keyboard stays in the pages. Qt 6.8's
// bridge tells of that selection as the tab bar's "selection changed",
// which Orca 48 takes as the user's move onto the tab: it says the tab
// after the new page's editor and starts flat review on the tab row. A tab
// bar without the keyboard tells only that its tab is selected, as Qt
// 6.4's bridge does; with the keyboard on the tab bar nothing changes.
void tellTabSelectionOnlyWhereTheKeyboardIs();
