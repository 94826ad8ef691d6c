#pragma once

#include "EditorText.h"

#include <string>
#include <string_view>

// An editor in memory that keeps count of what the file operations ask of
// it. Like the window's editor it keeps a text up to its first zero byte,
// and keeps its old text when it refuses a new one.
class MemoryEditor final : public pellorin::EditorText {
public:
    explicit MemoryEditor(std::string text = {}) : text_(std::move(text)) {}

    std::string text() const override
    {
        ++textCalls;
        return text_;
    }

    bool replaceText(std::string_view bytes) override
    {
        ++replaceCalls;
        handed = std::string(bytes);
        replacedWhileSuspended = suspendDepth_ > 0;
        if (refuse)
            return false;
        text_ = std::string(bytes.substr(0, bytes.find('\0')));
        return true;
    }

    void suspendRepaint() override
    {
        ++suspends;
        ++suspendDepth_;
    }

    void resumeRepaint() override
    {
        ++resumes;
        --suspendDepth_;
    }

    // What a test looks at without counting as a text() call.
    const std::string& shown() const { return text_; }

    bool refuse = false;
    mutable int textCalls = 0;
    int replaceCalls = 0;
    int suspends = 0;
    int resumes = 0;
    std::string handed;
    bool replacedWhileSuspended = false;

private:
    std::string text_;
    int suspendDepth_ = 0;
};
