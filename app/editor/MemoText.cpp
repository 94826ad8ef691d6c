#include "editor/MemoText.h"

#include "text/DecodeEditorText.h"
#include "editor/EditorCharacters.h"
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

// Whether the editor can hold `bytes`, counted as it counts: in UTF-16
// units, a line break as one. No byte gives more than one unit, so only a
// text of more bytes than the capacity needs counting.
bool fits(const MemoEdit& memo, std::string_view bytes)
{
    const auto capacity = static_cast<std::size_t>(memo.capacity());
    return bytes.size() <= capacity || pellorin::decodedLength(bytes) <= capacity;
}

} // namespace

std::string MemoText::text() const
{
    return editorBytes(rawText(memo_));
}

std::optional<std::string> MemoText::textIfSavable() const
{
    return editorBytesIfSavable(rawText(memo_));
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
