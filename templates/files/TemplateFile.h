#pragma once

#include "files/FileDescriptor.h"

#include <string>
#include <string_view>

namespace pellorin {

// A loaded file's text as an editor is to hold it: every line break made
// CR LF, and only what comes before the file's first zero byte, which no
// editor text holds.
struct LoadedText {
    std::string bytes;
    bool cutAtZeroByte = false;

    // Whether an editor holding `editorText` already holds this file. A
    // file with a zero byte never equals it, so that loading one always
    // replaces the editor's text.
    bool equals(std::string_view editorText) const { return !cutAtZeroByte && bytes == editorText; }
};

// A template file opened for loading, closed on every path. Opening and
// reading are two steps so that a caller can do its own work in between
// (the window stops painting the editor once the file is open).
class TemplateFileReader {
public:
    // Raises the open failure.
    explicit TemplateFileReader(const std::string& path);
    // Raises the too-large, read, short-read and out-of-memory failures.
    LoadedText read();

private:
    std::string path_;
    FileDescriptor file_;
};

inline LoadedText loadTemplateFile(const std::string& path)
{
    return TemplateFileReader(path).read();
}

// `bytes`, the editor's whole text, as the file `path` (the name as the
// system takes it, used unchanged). Raises the create, write and
// out-of-memory failures; an earlier file survives every one of them
// (ReplaceFile.h says where it cannot).
void saveTemplateFile(std::string_view bytes, const std::string& path);

} // namespace pellorin
