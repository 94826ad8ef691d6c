#pragma once

#include <QAccessibleWidget>

class MemoEdit;

// An editor as assistive technology reads it: its text line by line, where
// each character stands on the screen, and as its description the guide
// label beside the caret's line. Qt's own plain-text editor interface gives
// every offset the place of the first line, so a screen reader's review of
// the screen met the whole text as one row.
//
// A line runs from its first character through its line break, as
// AT-SPI's line-start boundary has it: the next line begins where one
// ends, and an empty line is its break. The caret before a break is on the
// break's line. (Its extents are measured by measureTextRangesExactly:
// Qt's bridge would add the next line's first character.)
class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit EditorAccessible(MemoEdit* memo);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    // The caption of the guide label (a label of the editor's page whose
    // "explainedLine" is that line's number) beside the caret's line; empty
    // where none is.
    QString caretLineGuide() const;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    MemoEdit* memo() const;
    // The line (block) that holds offset, as [start, end).
    void lineAround(int offset, int* start, int* end) const;
};
