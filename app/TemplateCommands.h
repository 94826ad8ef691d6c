#pragma once

#include <string>

class MemoEdit;

// The load and save of a page's editor, for the window's commands and the
// benchmarks alike. `path` is the name a file dialog gave, as the bytes the
// system takes.

// The file's text as the editor's whole text, one step of its undo. The
// editor does not paint from the file's opening until it holds the text; a
// text equal to its own leaves it untouched. Raises the load failures and
// the editor refusal.
void loadInto(MemoEdit& memo, const std::string& path);

// The editor's text, byte for byte, as the file. Raises the no-code failure
// before any file is touched, then the save failures.
void saveFrom(MemoEdit& memo, const std::string& path);
