#pragma once

// Here because it reads the window manager's X11 events (xcb) before Qt does.

// Qt takes a window manager's synthetic ConfigureNotify at its word for where
// a framed window's inside is; its own ConfigureNotify it checks with the X
// server. IceWM 3.3 tells a window placed by its inside (static gravity, as
// Qt places its dialogs and message boxes) that it lies one title bar lower
// than it shows, and tells nothing after: Qt then opens a drop-down's list
// below where the box is on screen and gives the screen reader places that
// far off. From this call on, each such word about a window of the program
// is checked with the X server, as Qt checks its own, and Qt is told the
// place the server gives. Nothing off X.
void checkWindowManagerPlaces();
