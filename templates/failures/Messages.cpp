/*
 * Turns a Failure, or any exception, into the Japanese sentence shown to the user. failureMessage
 * switches on the kind. For file kinds, fileSentence puts the display form of the absolute path
 * first. withSystemText chooses the reason: a special file's type first, then a kernel file
 * system, then the errno's system text. NoCode and ByteReadBack messages name the line and show
 * the character or the bytes; a character is quoted only when prints() finds it visible. messageOf
 * maps std::bad_alloc to the out-of-memory message, and startupFailureText adds the demangled type
 * name and the code address.
 */
#include "failures/Messages.h"

#include "text/Cp932Table.h"
#include "text/EditorCodec.h"
#include "text/NameText.h"
#include "files/FilePaths.h"
#include "failures/FullStop.h"
#include "files/ReadFile.h"
#include "failures/SystemText.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <new>
#include <typeinfo>
#include <utility>

namespace pellorin {

namespace {

std::string fileSentence(const Failure& failure, std::string_view what)
{
    // The path goes through displayPath, so each name is made readable on its own. No final full
    // stop is added here, because the box adds it.
    return "ファイル \"" + displayPath(failure.path()) + "\". " + std::string(what);
}

// Why a FIFO, socket or device was refused, in the way the system says
// "ディレクトリです" of a folder.
std::string specialFileText(unsigned type)
{
    switch (type) {
    case S_IFIFO: return "名前付きパイプです";
    case S_IFSOCK: return "ソケットです";
    case S_IFCHR: return "キャラクタデバイスです";
    case S_IFBLK: return "ブロックデバイスです";
    default: return "通常のファイルではありません";
    }
}

std::string withSystemText(const Failure& failure, std::string_view verb)
{
    // Precedence: the special-file type wins, then the kernel file system, and only then errno.
    // Both factories for the first two leave errnum at 0.
    const std::string why = failure.fileType() != 0     ? specialFileText(failure.fileType())
                            : failure.fileSystem() != 0 ? "カーネルが作る仮想ファイルです"
                                                        : systemErrorText(failure.errnum());
    return fileSentence(failure, why + " " + std::string(verb));
}

// Characters that show nothing, or nothing that tells them apart (Unicode's
// controls, format characters, separators and spaces but U+0020, and private
// use outside the editor's stand-ins), as inclusive ranges.
constexpr std::pair<char32_t, char32_t> kInvisible[] = {
    {0x0000, 0x001F}, {0x007F, 0x00A0}, {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C},
    {0x06DD, 0x06DD}, {0x070F, 0x070F}, {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x1680, 0x1680},
    {0x180E, 0x180E}, {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x2064}, {0x2066, 0x206F},
    {0x3000, 0x3000}, {0xD800, 0xDFFF}, {0xE000, editor_codec::kSharedCodeBase - 1},
    {editor_codec::kByteEscapeBase + 0x100, 0xF8FF}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xF0000, 0x10FFFF},
};

bool prints(char32_t c)
{
    // Only the stand-ins that stand for a code are drawn.
    if (c >= editor_codec::kSharedCodeBase && c < editor_codec::kSharedCodeEnd)
        return c - editor_codec::kSharedCodeBase < Cp932Table::instance().sharedCodes().size();
    // lower_bound finds the first range whose end is at or above c. c is hidden only when that
    // range also starts at or below c. Example: U+00A0 lies in the range 007F–00A0 and is hidden.
    // U+00A1 lands on the range starting at 00AD and is shown. This needs the ranges sorted and
    // not overlapping.
    const auto* range = std::lower_bound(std::begin(kInvisible), std::end(kInvisible), c,
                                         [](const auto& r, char32_t x) { return r.second < x; });
    return range == std::end(kInvisible) || c < range->first;
}

std::string utf8(char32_t c)
{
    std::string out;
    appendUtf8(out, c);
    return out;
}

std::string noCodeMessage(const Failure& failure)
{
    const char32_t c = failure.character();
    // The one byte no text holds: a load ends the text there.
    if (isByteStandIn(c))
        return std::to_string(failure.line()) + " 行目のバイト "
               + hexByte(static_cast<unsigned char>(c - editor_codec::kByteEscapeBase))
               + " は読み込むとそこで文字列が終わるため書けません";
    // 16 bytes hold "U+", up to eight hex digits and the terminator, so any char32_t fits. %04X
    // pads to four digits: U+00E9, U+1F600.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    // An invisible character is shown by its code alone, such as U+200B. A visible one is shown in
    // quotes, followed by its code.
    const std::string shown = prints(c) ? "\"" + utf8(c) + "\" (" + code + ")" : std::string(code);
    return std::to_string(failure.line()) + " 行目の文字 " + shown + " は Shift-JIS で書けません";
}

bool isLineBreak(char32_t c)
{
    return c == u'\n' || c == 0x2029;
}

// Characters as the user sees them: "ァ", 改行 for a line break, and a run
// of byte stand-ins as バイト 83 0D.
std::string shownAs(std::u16string_view characters)
{
    std::string out;
    bool inBytes = false;
    for (const char16_t c : characters) {
        if (isByteStandIn(c)) {
            out += inBytes ? " " : out.empty() ? "バイト " : "、バイト ";
            out += hexByte(static_cast<unsigned char>(c - editor_codec::kByteEscapeBase));
            inBytes = true;
            continue;
        }
        if (!out.empty())
            out += "、";
        out += isLineBreak(c) ? "改行" : "\"" + utf8(drawnAs(c)) + "\"";
        inBytes = false;
    }
    return out;
}

std::string byteReadBackMessage(const Failure& failure)
{
    const std::string byte = std::to_string(failure.line()) + " 行目のバイト " + hexByte(failure.byte());
    // A character of 0 marks a lone CR or LF, which a load turns into a line break.
    if (failure.character() == 0)
        return byte + " は読み込むと改行になるため書けません";
    // The single UTF-16 unit is wrapped in a one-character string, so that shownAs formats it the
    // same way as readAs.
    return byte + " と後ろの " + shownAs(std::u16string(1, static_cast<char16_t>(failure.character()))) + " は "
           + shownAs(failure.readAs()) + " と読まれるため書けません";
}

std::string typeName(const std::exception& failure)
{
    // __cxa_demangle returns a malloc'd name, which unique_ptr frees with std::free. If status is
    // nonzero or the name is null, the mangled name from typeid is used.
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(failure).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : typeid(failure).name();
}

} // namespace

std::string failureMessage(const Failure& failure)
{
    switch (failure.kind()) {
    case FailureKind::Open:
        return withSystemText(failure, "は開けません");
    case FailureKind::Create:
        return withSystemText(failure, "を作成できません");
    case FailureKind::Read:
        return withSystemText(failure, "を読み込めません");
    case FailureKind::ShortRead:
        return fileSentence(failure, "読み込み中にファイルが短くなりました");
    case FailureKind::TooLarge:
        // Shifting by 30 gives whole GiB, rounded down; a limit of 2^31 shows as "2 GB".
        return fileSentence(failure, std::to_string(kLoadSizeLimit >> 30) + " GB 以上のファイルは読み込めません");
    case FailureKind::Write:
        return "ストリームへの書き込みエラー";
    case FailureKind::WriteLeftDamaged:
        // The write failure's own words first; then what the user would
        // otherwise not learn until the file is opened.
        return failureMessage(Failure(FailureKind::Write)) + ". "
               + fileSentence(failure, "元の内容に戻せず、書きかけのまま残っています");
    case FailureKind::EditorRefused:
        return "文字列の大きさがメモの制限を越えました";
    case FailureKind::OutOfMemory:
        return "メモリが足りません";
    case FailureKind::NoCode:
        return noCodeMessage(failure);
    case FailureKind::ByteReadBack:
        return byteReadBackMessage(failure);
    case FailureKind::Rename:
        return withSystemText(failure, "の名前を変更できません");
    case FailureKind::Remove:
        return withSystemText(failure, "を削除できません");
    }
    // Reached only for a kind outside the enumerators; it falls back to what()'s label.
    return failure.what();
}

std::string messageOf(const std::exception& failure)
{
    if (const auto* ours = dynamic_cast<const Failure*>(&failure))
        return failureMessage(*ours);
    // Types derived from bad_alloc, such as std::bad_array_new_length, also give the out-of-memory
    // message.
    if (dynamic_cast<const std::bad_alloc*>(&failure))
        return failureMessage(Failure(FailureKind::OutOfMemory));
    return failure.what();
}

std::string startupFailureText(const std::exception& failure, std::string_view module, std::uintptr_t address)
{
    // The buffer holds two hex digits per byte of the address, plus the terminator. %08jX pads to
    // at least eight digits, so a 64-bit address shows up to sixteen.
    char where[2 * sizeof address + 1];
    std::snprintf(where, sizeof where, "%08jX", static_cast<std::uintmax_t>(address));
    return typeName(failure) + " がモジュール " + std::string(module) + " の " + where + " で発生しました。\n"
           + withFullStopUnlessPresent(messageOf(failure)) + "\n";
}

} // namespace pellorin
