/*
 * Gives the page editor text and editable-text accessibility interfaces. Offsets are positions in
 * the editor's document, clamped to a count that leaves out the document's final paragraph
 * separator. Reads go through QTextCursor, selection and caret changes replace the editor's text
 * cursor, and edits pass the capacity check in replaceText. Line boundaries come from text blocks,
 * and other boundaries are left to Qt's defaults.
 */
#include "accessibility/EditorAccessible.h"

#include "editor/MemoEdit.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

EditorAccessible::EditorAccessible(MemoEdit* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

MemoEdit* EditorAccessible::memo() const
{
    return static_cast<MemoEdit*>(widget());
}

// Qt finds the text interfaces through this cast; the base class alone offers none.
void* EditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State EditorAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.selectableText = true;
    s.multiLine = true;
    if (memo()->isReadOnly())
        s.readOnly = true;
    else
        s.editable = true;
    return s;
}

QString EditorAccessible::text(QAccessible::Text t) const
{
    // Only an empty description is replaced by the guide for the caret's line.
    if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
        return caretLineGuide();
    return QAccessibleWidget::text(t);
}

QString EditorAccessible::caretLineGuide() const
{
    // blockNumber counts from 0 and guide lines from 1, so a caret in the first block looks for
    // explainedLine 1.
    const int line = memo()->textCursor().blockNumber() + 1;
    if (const QWidget* page = memo()->parentWidget())
        for (const QLabel* label : page->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (label->property("explainedLine").toInt() == line)
                return label->text();
    return {};
}

void EditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = memo()->textCursor();
    // The text cursor's selection is the only one; any other index, or no selection, reports 0 to
    // 0.
    if (selectionIndex == 0 && cursor.hasSelection()) {
        *startOffset = cursor.selectionStart();
        *endOffset = cursor.selectionEnd();
    }
}

int EditorAccessible::selectionCount() const
{
    return memo()->textCursor().hasSelection() ? 1 : 0;
}

void EditorAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void EditorAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = memo()->textCursor();
    cursor.clearSelection();
    memo()->setTextCursor(cursor);
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // Offsets are clamped to 0..count. The anchor is the start offset, so a start past the end
    // selects backwards.
    const int count = characterCount();
    QTextCursor cursor = memo()->textCursor();
    cursor.setPosition(qBound(0, startOffset, count));
    cursor.setPosition(qBound(0, endOffset, count), QTextCursor::KeepAnchor);
    memo()->setTextCursor(cursor);
}

int EditorAccessible::cursorPosition() const
{
    return memo()->textCursor().position();
}

void EditorAccessible::setCursorPosition(int position)
{
    QTextCursor cursor = memo()->textCursor();
    cursor.setPosition(qBound(0, position, characterCount()));
    memo()->setTextCursor(cursor);
}

int EditorAccessible::characterCount() const
{
    // A document's characterCount includes its final paragraph separator; an empty editor gives 1
    // - 1 = 0.
    return memo()->document()->characterCount() - 1;
}

QString EditorAccessible::text(int startOffset, int endOffset) const
{
    const int count = characterCount();
    // A negative or too-large end means the text's end, and the start is then clamped between 0
    // and that end.
    if (endOffset < 0 || endOffset > count)
        endOffset = count;
    startOffset = qBound(0, startOffset, endOffset);
    QTextCursor cursor(memo()->document());
    cursor.setPosition(startOffset);
    cursor.setPosition(endOffset, QTextCursor::KeepAnchor);
    // selectedText separates blocks with U+2029, which tools get as newlines.
    return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void EditorAccessible::lineAround(int offset, int* start, int* end) const
{
    const int count = characterCount();
    // A block's length counts its separator, so end lies just after it; for the last block it
    // stops at count. E.g. in "ab\ncd" (count 5), offset 1 gives 0..3 and offset 4 gives 3..5.
    const QTextBlock block = memo()->document()->findBlock(qBound(0, offset, count));
    *start = block.position();
    *end = qMin(block.position() + block.length(), count);
}

QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                       int* endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    lineAround(offset, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QString EditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                           int* endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
    int start = 0, end = 0;
    lineAround(offset, &start, &end);
    if (start == 0) {
        *startOffset = *endOffset = 0;
        return {};
    }
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString EditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                          int* endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
    int start = 0, end = 0;
    lineAround(offset, &start, &end);
    // On the last line end equals count, so nothing follows; otherwise end is the next line's
    // first offset.
    if (end >= characterCount()) {
        *startOffset = *endOffset = characterCount();
        return {};
    }
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

// The editor's own caret rectangle at the character and after it: it
// knows where each line lies, the byte boxes' and the Japanese glyphs'
// widths included. A line break has no width.
QRect EditorAccessible::characterRect(int offset) const
{
    const int count = characterCount();
    if (offset < 0 || offset > count)
        return {};
    QTextDocument* document = memo()->document();
    QTextCursor at(document);
    at.setPosition(offset);
    const QRect here = memo()->cursorRect(at);
    int width = 0;
    const QTextBlock block = at.block();
    // Only a character before its block's separator gets a width, measured to the next caret
    // position. A high surrogate steps two units, so a pair is measured as one character.
    if (offset < block.position() + block.length() - 1) {
        const int next = offset + (document->characterAt(offset).isHighSurrogate() ? 2 : 1);
        QTextCursor after(document);
        after.setPosition(qMin(next, count));
        width = memo()->cursorRect(after).left() - here.left();
    }
    return QRect(memo()->viewport()->mapToGlobal(here.topLeft()), QSize(width, here.height()));
}

int EditorAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint inside = memo()->viewport()->mapFromGlobal(point);
    // A point outside the visible text area matches no character.
    if (!memo()->viewport()->rect().contains(inside))
        return -1;
    return memo()->cursorForPosition(inside).position();
}

// The caret goes to the text's start, which brings it into view.
void EditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    Q_UNUSED(endIndex);
    setCursorPosition(startIndex);
    memo()->ensureCursorVisible();
}

QString EditorAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void EditorAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void EditorAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

// As typing would: nothing past the editor's capacity.
void EditorAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    const int count = characterCount();
    startOffset = qBound(0, startOffset, count);
    endOffset = qBound(startOffset, endOffset, count);
    // The text held, minus the replaced range, plus the new text; an edit that would pass the
    // capacity is dropped silently.
    if (qsizetype(count) - (endOffset - startOffset) + text.size() > memo()->capacity())
        return;
    QTextCursor cursor(memo()->document());
    cursor.setPosition(startOffset);
    cursor.setPosition(endOffset, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}
