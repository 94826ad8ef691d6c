#pragma once

#include <string>
#include <string_view>

namespace pellorin {

// The system's own text for an error number, in Japanese where the
// ja_JP.UTF-8 locale is installed and in the default wording where it is
// not, as UTF-8 and trimmed for the middle of a sentence.
std::string systemErrorText(int errnum);

// `text` without the bytes of 0x20 or below and the '.' at its end, so that
// the message it goes into reads on. A full-width "。" stays.
std::string_view trimSystemText(std::string_view text);

} // namespace pellorin
