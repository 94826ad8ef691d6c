#include "editor/MemoEdit.h"

#include "platform/EditMenuActions.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// Each line starts 2 px inside the editor's top edge, just inside the
// sunken frame; guide labels beside the editor rely on it.
constexpr int kTextLeftInset = 2;

// Shift+Enter would put U+2028 into the text, which no save can write,
// and Ctrl+Enter would do nothing: each is the plain line break.
bool breaksTheLine(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers others = event.modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier);
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && others == Qt::NoModifier;
}

// Qt's X11 and desktop key schemes redo with Ctrl+Shift+Z alone; Ctrl+Y
// redoes as in every Windows edit field.
bool redoesAsOnWindows(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Y && (event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier
           && !event.matches(QKeySequence::Redo);
}

bool carriesFiles(const QMimeData& source)
{
    const QList<QUrl> urls = source.urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

QString withEditorLineBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar lineBreak : {QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        text.replace(lineBreak, QLatin1Char('\n'));
    return text;
}

// What a paste or drop would type: plain text, from the markup where there
// is no plain text.
QString insertedText(const QMimeData& source)
{
    if (source.hasText())
        return withEditorLineBreaks(source.text());
    if (source.hasHtml())
        return withEditorLineBreaks(QTextDocumentFragment::fromHtml(source.html()).toPlainText());
    return {};
}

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

void MemoEdit::commitComposition()
{
    const auto shown = [this] { return textCursor().block().layout()->preeditAreaText(); };
    const QString composed = shown();
    if (composed.isEmpty())
        return;
    committing_ = {composed, false};
    QGuiApplication::inputMethod()->commit();
    // fcitx5 commits the word but goes on composing it, and would take the
    // next key as part of it.
    QGuiApplication::inputMethod()->reset();
    // Without an input method of the platform's, it is still shown.
    if (!shown().isEmpty()) {
        QInputMethodEvent committed;
        committed.setCommitString(composed);
        inputMethodEvent(&committed);
    }
}

// Qt's front end for ibus commits the word and then resets ibus, which
// commits it once more. That second commit comes before anything else the
// input method sends but the end of the preedit; whatever else comes
// first ends the wait for it.
bool MemoEdit::isSecondCommitOfComposition(const QInputMethodEvent& event)
{
    if (committing_.word.isEmpty() || (event.commitString().isEmpty() && event.preeditString().isEmpty()))
        return false;
    const bool same = event.commitString() == committing_.word && event.preeditString().isEmpty()
                      && event.replacementLength() == 0;
    if (same && !committing_.committed) {
        committing_.committed = true;
        return false;
    }
    committing_ = {};
    return same;
}

void MemoEdit::keyPressEvent(QKeyEvent* event)
{
    committing_ = {};
    // Alt leads to the menu. The input method would take the letter that
    // follows it as part of the word, so the word is committed first.
    if (event->key() == Qt::Key_Alt)
        commitComposition();
    if (breaksTheLine(*event) && event->modifiers() != Qt::NoModifier) {
        QKeyEvent plain(event->type(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), event->isAutoRepeat(), event->count());
        keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    const QString typed = event->text();
    const bool inserts = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                         || (!typed.isEmpty() && typed.at(0).isPrint());
    if (inserts && wouldExceedCapacity(qMax<qsizetype>(1, typed.size()))) {
        event->accept();
        return;
    }
    loadStepCrossed_ = false;
    if (redoesAsOnWindows(*event)) {
        redo();
        event->accept();
    } else {
        QPlainTextEdit::keyPressEvent(event);
    }
    showFromStartIfLoadStepCrossed();
}

void MemoEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (isSecondCommitOfComposition(*event)) {
        event->accept();
        return;
    }
    if (wouldExceedCapacity(event->commitString().size())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool MemoEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source && !carriesFiles(*source) && !insertedText(*source).isEmpty();
}

void MemoEdit::insertFromMimeData(const QMimeData* source)
{
    if (!canInsertFromMimeData(source))
        return;
    const QString text = insertedText(*source);
    if (wouldExceedCapacity(text.size()))
        return;
    QMimeData plain;
    plain.setText(text);
    QPlainTextEdit::insertFromMimeData(&plain);
}

void MemoEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        hideSelectionWithoutFocus();
}

// Qt's own menu, whose undo and redo go on as the keys do once done. Where
// a Qt names them otherwise they still undo and redo, only the caret stays
// where Qt leaves it.
void MemoEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(event->pos());
    loadStepCrossed_ = false;
    for (QAction* action : {undoAction(*menu), redoAction(*menu)})
        if (action)
            connect(action, &QAction::triggered, this, &MemoEdit::showFromStartIfLoadStepCrossed);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void MemoEdit::showFromStart()
{
    moveCursor(QTextCursor::Start);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

// Qt's undo leaves the caret after the text it brought back.
void MemoEdit::showFromStartIfLoadStepCrossed()
{
    if (std::exchange(loadStepCrossed_, false))
        showFromStart();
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
