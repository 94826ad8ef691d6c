#pragma once

#include <QApplication>

#include <exception>

// The application object. Every event passes its notify(), the one place
// where a failure escaping any handler is caught: once the event loop
// runs, it goes to the error display and the loop goes on; while the
// window is still being built and first shown, it is kept for start-up to
// report, since the program cannot go on without its window. A key goes
// to the screen reader first, from here (holdKeyForScreenReader).
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Start-up is over: from now on failures are shown, not kept.
    void endStartup() { starting_ = false; }

    // Throws the first failure that escaped a handler during start-up.
    void rethrowStartupFailure();

private:
    bool starting_ = true;
    std::exception_ptr startupFailure_;
};
