/*
 * Records stop signals for the rest of the program to poll. The handler just stores the number and
 * a flag, and the work of stopping is done by ordinary code that reads them.
 */
#include "cli/StopSignals.h"

#include <signal.h>
#include <string.h>

#include <cstdio>

namespace {

volatile sig_atomic_t sStopSignal = 0;
std::atomic<bool> sStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void
note_stop_signal(int signal)
{
	// A plain store to each is all that is allowed to happen inside a handler here.
	sStopSignal = signal;
	sStopRequested.store(true, std::memory_order_relaxed);
}

// Signals whose default action ends the process, faults left out.
constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
	SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU};

}  // namespace

void
install_stop_signals()
{
	struct sigaction action;
	// The zeroed flags leave out SA_RESTART, so a blocking call may return early with EINTR.
	memset(&action, 0, sizeof(action));
	sigemptyset(&action.sa_mask);
	action.sa_handler = note_stop_signal;
	for (int signal : kStopSignals)
		sigaction(signal, &action, nullptr);
	// SIGRTMIN can be a run-time value, so these are not in the constexpr table.
	for (int signal = SIGRTMIN; signal <= SIGRTMAX; signal++)
		sigaction(signal, &action, nullptr);
	action.sa_handler = SIG_IGN;
	for (int signal : {SIGPIPE, SIGXFSZ})
		sigaction(signal, &action, nullptr);
}

int
stop_signal()
{
	return sStopSignal;
}

const std::atomic<bool>*
stop_requested()
{
	return &sStopRequested;
}

const char*
stop_signal_name(int signal)
{
	// One buffer per thread: the next call on the same thread overwrites the name.
	static thread_local char name[32];
	if (signal >= SIGRTMIN && signal <= SIGRTMAX) {
		snprintf(name, sizeof(name), "SIGRTMIN+%d", signal - SIGRTMIN);
		return name;
	}
	const char* abbreviation = sigabbrev_np(signal);
	if (abbreviation == nullptr)
		return "a signal";
	snprintf(name, sizeof(name), "SIG%s", abbreviation);
	return name;
}
