#pragma once

#include <optional>
#include <string>
#include <string_view>

class QString;

// The crossing between an editor's bytes and the characters Qt shows, for
// the editor's own classes.

// The editor's characters for `bytes`.
QString editorCharacters(std::string_view bytes);

// The bytes the editor's raw text `characters` (toRawText: every character
// kept, U+2029 between lines) is saved as. Raises the no-code and
// byte-read-back failures.
std::string editorBytes(const QString& characters);
// The same, or nothing where one of those would be raised: such a text
// equals no file.
std::optional<std::string> editorBytesIfSavable(const QString& characters);
