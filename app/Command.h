#pragma once

#include "ErrorDisplay.h"
#include "Messages.h"

#include <exception>
#include <utility>

// Every menu command runs through here: the one place where a failure is
// caught, so none unwinds through Qt's own frames.
template <typename Command>
void runCommand(Command&& command) noexcept
{
    try {
        std::forward<Command>(command)();
    } catch (const std::exception& failure) {
        showFailure(QString::fromStdString(pellorin::messageOf(failure)));
    }
}
