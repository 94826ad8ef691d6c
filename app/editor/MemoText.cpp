#include "editor/MemoText.h"

#include "text/EditorCodec.h"
#include "editor/LoadStep.h"
#include "editor/MemoEdit.h"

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

// Whether the editor can hold `bytes`, counted as it counts: in UTF-16
// units, a line break as one. No byte gives more than one unit, so only a
// text of more bytes than the capacity needs counting.
bool fits(const MemoEdit& memo, std::string_view bytes)
{
    const auto capacity = static_cast<std::size_t>(memo.capacity());
    return bytes.size() <= capacity || pellorin::decodedLength(bytes) <= capacity;
}

} // namespace

QString editorCharacters(std::string_view bytes)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    text.truncate(static_cast<qsizetype>(pellorin::decodeEditorText(bytes, reinterpret_cast<char16_t*>(text.data()))));
    return text;
}

std::string MemoText::text() const
{
    return pellorin::encodeEditorText(view(rawText(memo_)));
}

std::optional<std::string> MemoText::textIfSavable() const
{
    return pellorin::tryEncodeEditorText(view(rawText(memo_)));
}

bool MemoText::replaceText(std::string_view bytes)
{
    if (!fits(memo_, bytes))
        return false;
    memo_.setPlainText(editorCharacters(bytes));
    memo_.showFromStart();
    return true;
}

bool MemoText::replaceTextUndoably(std::string_view bytes)
{
    if (!fits(memo_, bytes))
        return false;
    if (memo_.document()->characterCount() - 1 > memo_.undoKeepsAtMost() || !replaceAsOneStep(memo_, editorCharacters(bytes)))
        memo_.setPlainText(editorCharacters(bytes));
    memo_.showFromStart();
    return true;
}
