#pragma once

#include <QString>

#include <exception>

// The text of the start-up failure box: the kind of failure, the module and
// the code address of the step that failed, then the failure's message.
QString startupFailureText(const std::exception& failure, const void* address);

// The box for a main window that could not be built: owned by no window,
// captioned "アプリケーション エラー"; the text also goes to stderr.
void showStartupFailure(const std::exception& failure, const void* address);
