#pragma once

#include "ErrorDisplay.h"
#include "Failure.h"

#include <exception>
#include <new>
#include <utility>

// Every menu command runs through here: the one place where a failure is
// caught, so none unwinds through Qt's own frames.
template <typename Command>
void runCommand(Command&& command) noexcept
{
    try {
        std::forward<Command>(command)();
    } catch (const pellorin::Failure& failure) {
        showFailure(QString::fromUtf8(failure.what()));
    } catch (const std::bad_alloc&) {
        showFailure(QStringLiteral("メモリが足りません"));
    } catch (const std::exception& failure) {
        showFailure(QString::fromLocal8Bit(failure.what()));
    }
}
