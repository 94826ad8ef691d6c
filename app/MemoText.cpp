/*
 * Converts between an editor's document and Shift-JIS bytes through the editor codec. text and
 * holds encode the document's raw UTF-16 text, and replaceText decodes bytes into it. Repaint is
 * paused and resumed by turning the widget's updates off and on.
 */
#include "MemoText.h"

#include "EditorCodec.h"
#include "MemoEdit.h"

#include <QScrollBar>
#include <QTextDocument>

namespace {

// toPlainText() would turn no-break spaces into spaces; the raw text keeps
// every character and separates lines with U+2029.
QString rawText(const MemoEdit& memo)
{
    return memo.document()->toRawText();
}

std::u16string_view view(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

} // namespace

std::string MemoText::text() const
{
    return pellorin::encodeEditorText(view(rawText(memo_)));
}

bool MemoText::holds(std::string_view bytes) const
{
    const std::optional<std::string> text = pellorin::tryEncodeEditorText(view(rawText(memo_)));
    return text && *text == bytes;
}

bool MemoText::replaceText(std::string_view bytes)
{
    // Bytes after the first NUL are dropped; when there is none, find returns npos and substr
    // keeps everything.
    bytes = bytes.substr(0, bytes.find('\0'));
    if (static_cast<qsizetype>(bytes.size()) > memo_.capacity())
        return false;
    // Allocated at one unit per byte, then cut to the length the decoder returns.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    text.truncate(static_cast<qsizetype>(pellorin::decodeEditorText(bytes, reinterpret_cast<char16_t*>(text.data()))));
    memo_.setPlainText(text);
    memo_.moveCursor(QTextCursor::Start);
    memo_.horizontalScrollBar()->setValue(0);
    memo_.verticalScrollBar()->setValue(0);
    return true;
}

void MemoText::suspendRepaint()
{
    memo_.setUpdatesEnabled(false);
}

void MemoText::resumeRepaint()
{
    memo_.setUpdatesEnabled(true);
}
