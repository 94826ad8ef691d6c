/*
 * Routes every dispatched event. An event that holdKeyForScreenReader takes counts as handled.
 * During start-up a failure is kept for rethrowStartupFailure. After start-up, each dispatch goes
 * through runCommand, which shows any failure.
 */
#include "Application.h"

#include "Command.h"
#include "platform/AtSpiEvents.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    if (holdKeyForScreenReader(receiver, event))
        return true;
    if (starting_) {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            // Only the first failure is kept, and later ones are dropped.
            if (!startupFailure_)
                startupFailure_ = std::current_exception();
            return false;
        }
    }
    bool handled = false;
    runCommand([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void Application::rethrowStartupFailure()
{
    if (std::exception_ptr failure = std::exchange(startupFailure_, nullptr))
        std::rethrow_exception(failure);
}
