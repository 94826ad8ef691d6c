#include "MemoEdit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

namespace {

// Each line starts 2 px inside the editor's top edge, just inside the
// sunken frame; guide labels beside the editor rely on it.
constexpr int kTextLeftInset = 2;

} // namespace

MemoEdit::MemoEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    document()->setDocumentMargin(0);
    setViewportMargins(kTextLeftInset, 0, 0, 0);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    hideSelectionWithoutFocus();
}

bool MemoEdit::wouldExceedCapacity(qsizetype added) const
{
    const qsizetype held = document()->characterCount() - 1;
    const qsizetype replaced = textCursor().selectionEnd() - textCursor().selectionStart();
    return held - replaced + added > capacity_;
}

void MemoEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool inserts = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                         || (!typed.isEmpty() && typed.at(0).isPrint());
    if (inserts && wouldExceedCapacity(qMax<qsizetype>(1, typed.size()))) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (wouldExceedCapacity(event->commitString().size())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void MemoEdit::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText() && wouldExceedCapacity(source->text().size()))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

void MemoEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        hideSelectionWithoutFocus();
}

// The text control paints a selection with the Inactive group while the
// editor lacks the focus; painting that as plain text hides it.
void MemoEdit::hideSelectionWithoutFocus()
{
    QPalette p = palette();
    const QBrush base = p.brush(QPalette::Active, QPalette::Base);
    const QBrush text = p.brush(QPalette::Active, QPalette::Text);
    if (p.brush(QPalette::Inactive, QPalette::Highlight) == base
        && p.brush(QPalette::Inactive, QPalette::HighlightedText) == text)
        return;
    p.setBrush(QPalette::Inactive, QPalette::Highlight, base);
    p.setBrush(QPalette::Inactive, QPalette::HighlightedText, text);
    setPalette(p);
}
