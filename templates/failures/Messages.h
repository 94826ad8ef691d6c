#pragma once

#include "failures/Failure.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace pellorin {

// Every sentence the program shows its user, made from what failed. UTF-8,
// without the full stop that the box showing it adds (FullStop.h).

std::string failureMessage(const Failure& failure);

// The message for anything thrown: a Failure's, the out-of-memory one for
// std::bad_alloc, and the text of any other exception as it stands.
std::string messageOf(const std::exception& failure);

// The start-up failure box's text: the failure's type name, the program
// file's name and the code address of the step that failed, then the
// message, its full stop and a line break.
std::string startupFailureText(const std::exception& failure, std::string_view module, std::uintptr_t address);
// The start-up failure box's caption.
inline constexpr std::string_view kStartupFailureCaption = "アプリケーション エラー";

} // namespace pellorin
