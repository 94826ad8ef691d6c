#include "TemplateFile.h"

#include "FileFailures.h"
#include "LineBreaks.h"
#include "ReadFile.h"
#include "ReplaceFile.h"

#include <new>

namespace pellorin {

void saveTemplateFile(const EditorText& editor, const std::string& path)
{
    try {
        // The text first: running out of memory then touches no file.
        const std::string text = editor.text();
        replaceFile(path, text);
    } catch (const std::bad_alloc&) {
        throw outOfMemory();
    }
}

void loadTemplateFile(EditorText& editor, const std::string& path)
{
    try {
        const FileDescriptor file = openForLoad(path);
        // Declared after the file: repainting resumes before it closes.
        const RepaintSuspended repaint(editor);
        std::string text = readWholeFile(file.get(), path);
        normalizeLineBreaksInPlace(text);
        // The whole text, zero bytes included, so that a file holding one
        // is never taken for the editor's text.
        if (editor.holds(text))
            return;
        if (!editor.replaceText(text))
            throw editorRefusal();
    } catch (const std::bad_alloc&) {
        throw outOfMemory();
    }
}

} // namespace pellorin
