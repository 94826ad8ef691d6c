#pragma once

#include <string>
#include <string_view>

namespace pellorin {

// The system's own text for an error number: glibc's Japanese wording,
// whatever the session's language (LANGUAGE, LC_*, LANG), where its
// Japanese catalog is installed, and its default wording where it is not;
// as UTF-8 and trimmed for the middle of a sentence.
std::string systemErrorText(int errnum);

// `text` without the bytes of 0x20 or below and the '.' at its end, so that
// the message it goes into reads on. A full-width "。" stays.
std::string_view trimSystemText(std::string_view text);

} // namespace pellorin
