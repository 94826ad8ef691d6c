#pragma once

#include "EditorText.h"

#include <string>

namespace pellorin {

// The editor's whole text, byte for byte, as the file `path` (the name as
// the system takes it, used unchanged). The editor is not changed. Raises
// the create, write and out-of-memory failures; an earlier file survives
// every one of them (ReplaceFile.h says where it cannot).
void saveTemplateFile(const EditorText& editor, const std::string& path);

// The file `path` as the editor's whole text, every line break made CR LF.
// A text equal to the editor's leaves the editor untouched; a file that
// holds a zero byte never equals it, and the editor keeps what comes before
// that byte. Repainting is suspended from the open until the editor has the
// text. Raises the open, too-large, read, editor-refusal and out-of-memory
// failures.
void loadTemplateFile(EditorText& editor, const std::string& path);

} // namespace pellorin
