/*
 * Converts between the editor's bytes and Qt's UTF-16 characters through the pellorin editor
 * codec, handing each side's buffer to it without copying.
 */
#include "editor/EditorCharacters.h"

#include "text/EditorCodec.h"

#include <QString>

namespace {

std::u16string_view view(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

} // namespace

QString editorCharacters(std::string_view bytes)
{
    // One UTF-16 unit per byte is room enough, since no byte decodes to more; the string is then
    // cut to the count decoded.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    text.truncate(static_cast<qsizetype>(pellorin::decodeEditorText(bytes, reinterpret_cast<char16_t*>(text.data()))));
    return text;
}

std::string editorBytes(const QString& characters)
{
    return pellorin::encodeEditorText(view(characters));
}

std::optional<std::string> editorBytesIfSavable(const QString& characters)
{
    return pellorin::tryEncodeEditorText(view(characters));
}
