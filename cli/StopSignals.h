// The signals that end kestrel-render: every signal whose default would end
// the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, the
// real-time signals, ...) is caught and noted, so the render stops cleanly
// and the program ends with 128 + the signal's number; a closed pipe and the
// file size limit make the write fail instead. Faults (SIGSEGV, ...) keep
// their default.
#pragma once

#include <atomic>

// Installs the handlers; the first thing main does.
void install_stop_signals();
// The last stop signal caught, 0 when none was.
int stop_signal();
// Becomes true when a stop signal is caught: checks that take a cancel
// flag stop at once.
const std::atomic<bool>* stop_requested();
// "SIGTERM", "SIGRTMIN+3", ...
const char* stop_signal_name(int signal);
