#pragma once

#include <optional>
#include <string>
#include <string_view>

class MemoEdit;

// An editor widget seen as Shift-JIS bytes: its Unicode text is only a view
// of them, crossing the lossless editor codec both ways.
class MemoText {
public:
    explicit MemoText(MemoEdit& memo) : memo_(memo) {}

    // Raises the no-code failure for a typed character without a code.
    std::string text() const;
    // Nothing where a typed character has no code: such a text equals no file.
    std::optional<std::string> textIfSavable() const;
    // Shows `bytes` (which hold no zero byte) from its start; false, and
    // nothing changed, when the editor would then hold more characters than
    // its capacity. The editor's undo starts afresh.
    bool replaceText(std::string_view bytes);
    // The same as one step of the editor's undo, which brings back the text
    // replaced, where that text is no longer than the editor's undo keeps.
    bool replaceTextUndoably(std::string_view bytes);

private:
    MemoEdit& memo_;
};
