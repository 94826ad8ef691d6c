/*
 * Reads the editor's state and the file system after an action and formats mismatches for failure
 * messages. `encoded` and `refusesOtherThanStandIn` both run the editor's own codec on a UTF-16
 * view of the text. `PathState::of` records what stat finds at a path, and reads the bytes only
 * for regular files. `entries` and `difference` serve the before-and-after comparisons that the
 * exerciser makes.
 */
#include "Observations.h"

#include "text/EditorCodec.h"
#include "failures/Failure.h"
#include "editor/MemoEdit.h"

#include <QDir>
#include <QTextDocument>

#include <fstream>
#include <iterator>
#include <sys/stat.h>


QString rawText(const MemoEdit& memo)
{
    // `toRawText` keeps the document's own separators (U+2029 between paragraphs), so the text
    // compared is exactly what the editor holds.
    return memo.document()->toRawText();
}

std::optional<std::string> encoded(const QString& text)
{
    return pellorin::tryEncodeEditorText({reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())});
}

bool refusesOtherThanStandIn(const QString& text)
{
    // `encodeEditorText` throws where `tryEncodeEditorText` only gives nothing; the thrown
    // `Failure` names the character that has no code.
    try {
        pellorin::encodeEditorText({reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())});
        return false;
    } catch (const pellorin::Failure& failure) {
        if (failure.kind() == pellorin::FailureKind::ByteReadBack)
            return false;
        const char32_t c = failure.character();
        return c < pellorin::editor_codec::kByteEscapeBase || c >= pellorin::editor_codec::kByteEscapeBase + 0x100;
    }
}

PathState PathState::of(const std::string& path)
{
    struct stat st {};
    PathState state;
    // `stat` follows symbolic links, so a link reports what it points at.
    state.exists = stat(path.c_str(), &st) == 0;
    state.folder = state.exists && S_ISDIR(st.st_mode);
    state.special = state.exists && !state.folder && !S_ISREG(st.st_mode);
    // Reading a FIFO would wait for a writer; a device has no bytes to keep.
    std::ifstream in;
    if (state.exists && S_ISREG(st.st_mode))
        in.open(path, std::ios::binary);
    // A file that cannot be opened keeps `bytes` empty, which looks the same as an empty file.
    if (in)
        state.bytes = QByteArray::fromStdString({std::istreambuf_iterator<char>(in), {}});
    return state;
}

QStringList entries(const QString& folder)
{
    // Sorted by name, so that two listings of an unchanged folder compare equal whatever order the
    // directory gives.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

namespace {

QString codes(QStringView text)
{
    QString shown;
    // The code as a number: since Qt 6.9 arg() takes a char16_t as a character.
    for (QChar c : text)
        shown += QStringLiteral("U+%1 ").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
    return shown.trimmed();
}

} // namespace

QString difference(const QString& expected, const QString& actual)
{
    // For "abc" against "abd", `at` stops at 2. The message reads "at character 2 of 3: expected
    // U+0063, found U+0064 (3 characters)". `mid` past the end gives an empty view.
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    return QStringLiteral("at character %1 of %2: expected %3, found %4 (%5 characters)")
        .arg(at).arg(expected.size()).arg(codes(QStringView(expected).mid(at, 4)), codes(QStringView(actual).mid(at, 4))).arg(actual.size());
}
