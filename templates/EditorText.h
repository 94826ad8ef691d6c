#pragma once

#include <string>
#include <string_view>

namespace pellorin {

// What the file operations need of an editor: its whole text as Shift-JIS
// bytes with CR LF line breaks, read and replaced in one step.
class EditorText {
public:
    virtual ~EditorText() = default;

    virtual std::string text() const = 0;
    // Whether the text is exactly `bytes`. Never fails: a text that cannot
    // be read as bytes (a typed character without a code) holds no file.
    virtual bool holds(std::string_view bytes) const { return text() == bytes; }
    // Takes `bytes` up to its first zero byte; false when the editor refuses.
    virtual bool replaceText(std::string_view bytes) = 0;
    virtual void suspendRepaint() = 0;
    virtual void resumeRepaint() = 0;
};

// Keeps an editor from repainting for a scope; resuming repaints it once.
class RepaintSuspended {
public:
    explicit RepaintSuspended(EditorText& editor) : editor_(editor) { editor_.suspendRepaint(); }
    ~RepaintSuspended() { editor_.resumeRepaint(); }
    RepaintSuspended(const RepaintSuspended&) = delete;
    RepaintSuspended& operator=(const RepaintSuspended&) = delete;

private:
    EditorText& editor_;
};

} // namespace pellorin
