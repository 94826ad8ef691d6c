#pragma once

#include <QPlainTextEdit>

// The pages' multi-line editor: no wrapping, Tab moves the focus, the
// selection shows only while it has the focus, and it holds at most
// kCapacity characters, refusing what would go past. Every Enter key, with
// or without Shift or Ctrl, breaks the line, and so does every kind of
// line break in pasted or dropped text; dropped files insert nothing. An
// undo or redo that takes back or makes again a load, by key or by the
// context menu, shows the text from its start, as the load did.
class MemoEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    // 128 MiB: room for the largest templates anyone keeps, with a 100 MB
    // file among them, while a runaway paste cannot take all memory.
    static constexpr qsizetype kCapacity = qsizetype(128) * 1024 * 1024;

    // A load's step of the undo keeps the text it replaced up to this many
    // characters, at 3 to 4 bytes of memory each (its bytes, and Qt keeps
    // its characters); a load over a longer one starts the undo afresh.
    static constexpr qsizetype kUndoKeepsAtMost = qsizetype(512) * 1024;

    explicit MemoEdit(QWidget* parent = nullptr);

    qsizetype capacity() const { return capacity_; }
    void setCapacity(qsizetype characters) { capacity_ = characters; }
    bool wouldExceedCapacity(qsizetype added) const;
    qsizetype undoKeepsAtMost() const { return undoKeepsAtMost_; }
    void setUndoKeepsAtMost(qsizetype characters) { undoKeepsAtMost_ = characters; }

    // Caret at the start of the text, the view on its first line and column.
    void showFromStart();
    // Called by a load's step of the undo as it swaps the texts.
    void loadStepCrossed() { loadStepCrossed_ = true; }

    // Puts the word being composed in an input method into the text, as
    // shown, and ends the composition: the user turned to something else.
    void commitComposition();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void hideSelectionWithoutFocus();
    bool isSecondCommitOfComposition(const QInputMethodEvent& event);
    void showFromStartIfLoadStepCrossed();

    qsizetype capacity_ = kCapacity;
    qsizetype undoKeepsAtMost_ = kUndoKeepsAtMost;
    bool loadStepCrossed_ = false;
    // The word that commitComposition committed, and whether the commit
    // has reached the text.
    struct Committing {
        QString word;
        bool committed = false;
    } committing_;
};
