// The crossing between a file's bytes and the editor widget's text, on any
// bytes an editor can hold (as a load leaves them: every line break CR LF
// but a lead byte's, none zero): the widget gets at most one unit
// per byte, a line break only where a CR LF pair stood, and handing its text
// back gives the very same bytes. And any text the widget may hold (the
// same input read as UTF-16) that a save accepts loads back as as many
// characters, each of them saved as the same bytes as the one typed, and
// none of them a line break that only the load would make.

#include "text/Cp932Table.h"
#include "text/EditorCodec.h"
#include "FuzzCheck.h"
#include "text/LineBreaks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The code a character is saved as; a line break's is CR LF.
std::uint16_t savedAs(char16_t c)
{
    return c == u'\n' || c == u'\u2029' ? 0x0D0A : pellorin::Cp932Table::instance().encode(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string loaded = pellorin::normalizeLineBreaks({reinterpret_cast<const char*>(data), size});
    std::string_view in = loaded;
    // The editor keeps a loaded text up to its first zero byte.
    in = in.substr(0, in.find('\0'));

    // Exactly the room the widget's side gives, so that AddressSanitizer
    // sees a unit written past it.
    const auto room = std::make_unique<char16_t[]>(in.size());
    const std::size_t length = pellorin::decodeEditorText(in, room.get());
    check(length <= in.size(), "at most one unit per byte", in);
    const std::u16string_view shown(room.get(), length);
    check(shown == pellorin::decodeEditorText(in), "both forms of decoding agree", in);
    check(shown.find_first_of(std::u16string_view(u"\r\0\u2029", 3)) == std::u16string_view::npos,
          "no CR, zero or block break in the widget's text", in);

    check(pellorin::encodeEditorText(shown) == in, "bytes -> editor -> bytes is the identity", in);

    std::u16string typed(size / 2, u'\0');
    for (std::size_t i = 0; i < typed.size(); ++i)
        typed[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    // The widget breaks the line at a CR; it never holds one.
    std::replace(typed.begin(), typed.end(), u'\r', u'\n');
    if (const std::optional<std::string> saved = pellorin::tryEncodeEditorText(typed)) {
        check(pellorin::normalizeLineBreaks(*saved) == *saved, "a load leaves a saved text's line breaks", in);
        const std::u16string back = pellorin::decodeEditorText(*saved);
        check(back.size() == typed.size(), "a saved text loads back as as many characters", in);
        for (std::size_t i = 0; i < typed.size() && i < back.size(); ++i)
            check(savedAs(typed[i]) == savedAs(back[i]), "each character loads back as one saved as the same bytes", in);
    }
    return 0;
}
