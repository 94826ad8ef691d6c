#pragma once

#include "EditorText.h"

class MemoEdit;

// An editor widget seen as Shift-JIS bytes: its Unicode text is only a view
// of them, crossing the lossless editor codec both ways.
class MemoText final : public pellorin::EditorText {
public:
    explicit MemoText(MemoEdit& memo) : memo_(memo) {}

    std::string text() const override;
    bool holds(std::string_view bytes) const override;
    bool replaceText(std::string_view bytes) override;
    void suspendRepaint() override;
    void resumeRepaint() override;

private:
    MemoEdit& memo_;
};
