#pragma once

#include <QPlainTextEdit>

// The pages' multi-line editor: no wrapping, Tab moves the focus, the
// selection shows only while it has the focus, and it holds at most
// kCapacity characters, refusing what would go past. Every Enter key, with
// or without Shift or Ctrl, breaks the line, and so does every kind of
// line break in pasted or dropped text; dropped files insert nothing.
class MemoEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    // 128 MiB: room for the largest templates anyone keeps, with a 100 MB
    // file among them, while a runaway paste cannot take all memory.
    static constexpr qsizetype kCapacity = qsizetype(128) * 1024 * 1024;

    explicit MemoEdit(QWidget* parent = nullptr);

    qsizetype capacity() const { return capacity_; }
    void setCapacity(qsizetype characters) { capacity_ = characters; }
    bool wouldExceedCapacity(qsizetype added) const;

    // Puts the word being composed in an input method into the text, as
    // shown, and ends the composition: the user turned to something else.
    void commitComposition();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void changeEvent(QEvent* event) override;

private:
    void hideSelectionWithoutFocus();
    bool isSecondCommitOfComposition(const QInputMethodEvent& event);

    qsizetype capacity_ = kCapacity;
    // The word that commitComposition committed, and whether the commit
    // has reached the text.
    struct Committing {
        QString word;
        bool committed = false;
    } committing_;
};
