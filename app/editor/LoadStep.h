#pragma once

class MemoEdit;
class QString;

// Makes `text` the editor's whole text as one step of its undo: undo brings
// back the text it replaced, character for character and so byte for byte,
// redo `text` again, and the steps before it stay reachable. False, with
// nothing changed, where the editor keeps no undo.
bool replaceAsOneStep(MemoEdit& memo, QString text);
