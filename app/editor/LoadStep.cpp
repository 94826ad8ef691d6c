#include "editor/LoadStep.h"

#include "editor/EditorCharacters.h"
#include "editor/MemoEdit.h"

#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <string>
#include <utility>

namespace {

// A text the editor does not show now: its characters, or, for a text
// longer than the undo keeps, its bytes. Only a loaded text can be that
// long, and it is then exactly what its file's bytes show; a typed one may
// hold characters that share a code (‖ saved as ∥'s 81 61), which its
// bytes would bring back as the other.
class KeptText {
public:
    explicit KeptText(QString characters) : characters_(std::move(characters)) {}
    explicit KeptText(std::string bytes) : bytes_(std::move(bytes)) {}

    static KeptText of(MemoEdit& memo)
    {
        if (memo.document()->characterCount() - 1 > memo.undoKeepsAtMost())
            if (std::optional<std::string> bytes = editorBytesIfSavable(memo.document()->toRawText()))
                return KeptText(std::move(*bytes));
        return KeptText(memo.document()->toRawText());
    }

    QString characters() const { return bytes_ ? editorCharacters(*bytes_) : characters_; }

private:
    std::optional<std::string> bytes_;
    QString characters_;
};

// One load in the editor's undo. The editor shows the earlier or the later
// text and the step keeps the other. Qt records nothing while it undoes or
// redoes, so showing a text here costs no step per line.
class LoadStep : public QAbstractUndoItem {
public:
    LoadStep(MemoEdit& memo, QString later) : memo_(memo), kept_(std::move(later)) {}

    void undo() override
    {
        if (laterShown_)
            swap();
    }
    void redo() override
    {
        if (!laterShown_)
            swap();
    }

private:
    void swap()
    {
        KeptText shown = KeptText::of(memo_);
        QTextDocument& document = *memo_.document();
        QTextCursor cursor(&document);
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        // Qt's plain-text layout forgets the widest line of the text it
        // showed only when it sees the text emptied. Told of the whole swap
        // at once, it would measure the new text's lines against that width
        // and, at the first narrower one, make a layout for every line.
        document.markContentsDirty(0, 0);
        cursor.insertText(kept_.characters());
        kept_ = std::move(shown);
        laterShown_ = !laterShown_;
        memo_.loadStepCrossed();
    }

    MemoEdit& memo_;
    KeptText kept_;
    bool laterShown_ = false;
};

} // namespace

bool replaceAsOneStep(MemoEdit& memo, QString text)
{
    QTextDocument& document = *memo.document();
    if (!document.isUndoRedoEnabled())
        return false;
    // Pushed while the earlier text still shows, the step's undo does
    // nothing, and its redo shows the new text inside Qt's redo, where
    // nothing is recorded.
    document.appendUndoItem(new LoadStep(memo, std::move(text)));
    document.undo();
    document.redo();
    return true;
}
