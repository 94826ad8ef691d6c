/*
 * Turns the end-of-session signals into a quit of the event loop through a pipe. The handler only
 * writes to the pipe's nonblocking write end, and a socket notifier on the read end calls quit
 * from the event loop, where that is allowed.
 */
#include "desktop/EndOfSession.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

int signalPipe[2] = {-1, -1};

void noteSignal(int signal)
{
    // errno is restored because write can change it under the code the signal interrupted.
    const int savedErrno = errno;
    const char number = static_cast<char>(signal);
    // A failed write, such as on a full pipe, is ignored: a byte already waiting brings the quit
    // all the same.
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &number, 1);
    errno = savedErrno;
}

void drainPipe()
{
    char numbers[16];
    // The read end is nonblocking, so the loop ends once the pipe is empty, and several signals
    // give a single quit.
    while (read(signalPipe[0], numbers, sizeof numbers) > 0) {
    }
}

} // namespace

void catchEndOfSessionSignals()
{
    // A second call does nothing, and if pipe2 fails the signals keep their default action.
    if (signalPipe[0] >= 0 || pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kEndSignals)
        sigaction(signal, &action, nullptr);
}

void answerEndOfSessionSignals()
{
    if (signalPipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        drainPipe();
        // Closes every window, an open dialog or error box included, then
        // ends the event loop, as the session manager's end does.
        QCoreApplication::quit();
    });
}
