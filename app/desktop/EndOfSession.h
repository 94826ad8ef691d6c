#pragma once

// SIGTERM, SIGHUP and SIGINT (the session ending, the terminal closing,
// Ctrl+C) end the program as a close request does: nothing asked, nothing
// written, exit code 0. The handler only writes the signal's number into
// a pipe; the event loop reads it and asks the application to quit.

// Before the application object exists: a signal from now on is kept.
void catchEndOfSessionSignals();

// Once the application object exists: the event loop answers the signals,
// including one that came while the program was starting.
void answerEndOfSessionSignals();
