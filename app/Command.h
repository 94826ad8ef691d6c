#pragma once

#include "ErrorDisplay.h"
#include "failures/Messages.h"

#include <exception>
#include <utility>

// The one catch: every menu command runs through here, so that its failure
// does not unwind through Qt's menu code, and so does every event the
// application dispatches (Application::notify), for a failure anywhere else.
template <typename Command>
void runCommand(Command&& command) noexcept
{
    try {
        std::forward<Command>(command)();
    } catch (const std::exception& failure) {
        showFailure(QString::fromStdString(pellorin::messageOf(failure)));
    }
}
