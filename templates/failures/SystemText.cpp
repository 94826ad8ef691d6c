#include "failures/SystemText.h"

#include <cstring>
#include <locale.h>

namespace pellorin {

namespace {

// glibc translates its error texts by LC_MESSAGES but only puts out what
// LC_CTYPE can encode (LC_MESSAGES alone gives "??????"), so both come from
// the Japanese locale. Made once, kept for the life of the process; null
// when the locale is not installed.
locale_t japaneseLocale()
{
    static const locale_t locale =
        newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, "ja_JP.UTF-8", locale_t{});
    return locale;
}

} // namespace

std::string_view trimSystemText(std::string_view text)
{
    while (!text.empty()
           && (static_cast<unsigned char>(text.back()) <= 0x20 || text.back() == '.'))
        text.remove_suffix(1);
    return text;
}

std::string systemErrorText(int errnum)
{
    // strerrordesc_np is glibc's untranslated wording whatever the process
    // locale is; it has no text for an unknown number, and then neither has
    // the message.
    const locale_t japanese = japaneseLocale();
    const char* text = japanese ? strerror_l(errnum, japanese) : strerrordesc_np(errnum);
    return std::string(trimSystemText(text ? text : ""));
}

} // namespace pellorin
