#pragma once

class QAction;
class QMenu;

// Here because Qt's editor menu offers its undo and redo only by object name.
//
// The undo or redo item of `menu`, made by QPlainTextEdit's
// createStandardContextMenu(); null where this Qt names it otherwise.
QAction* undoAction(const QMenu& menu);
QAction* redoAction(const QMenu& menu);
