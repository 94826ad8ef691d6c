#include "MemoText.h"

#include "EditorCodec.h"
#include "MemoEdit.h"

#include <QScrollBar>
#include <QTextDocument>

std::string MemoText::text() const
{
    // toPlainText() would turn no-break spaces into spaces; the raw text
    // keeps every character and separates lines with U+2029.
    const QString raw = memo_.document()->toRawText();
    return pellorin::encodeEditorText({reinterpret_cast<const char16_t*>(raw.utf16()), static_cast<std::size_t>(raw.size())});
}

bool MemoText::replaceText(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find('\0'));
    if (static_cast<qsizetype>(bytes.size()) > MemoEdit::kCapacity)
        return false;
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
