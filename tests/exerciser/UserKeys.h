#pragma once

#include "HostileTexts.h"

#include <QString>

class QWindow;

struct PressedKeys {
    QString description;
    // Only what a user types: no paste, no undo or redo. Such keys must
    // not give an editor a character that a save refuses.
    bool typedOnly = true;
};

// One random key or key combination, as the window system delivers it to
// `window`; or a word committed by the input method to whatever holds the
// focus.
PressedKeys pressRandomKeys(Random& random, QWindow& window);

// Ctrl+V into `window`, after putting `text` on the clipboard.
void paste(QWindow& window, const QString& text);
