/*
 * Formats a diagnostic line and hands it to the installed sink, or to standard output when there
 * is none. The enabled flag is tested first, so silenced lines cost no formatting. One mutex
 * guards both the sink's replacement and its call, so lines come out whole, and a sink must not
 * print or swap sinks itself.
 */
#include "platform/support/Diagnostics.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::atomic<bool> sEnabled{true};
std::mutex sSinkLock;
DiagnosticsSink sSink;
}

void diag_printf(const char* format, ...)
{
	if (!sEnabled.load(std::memory_order_relaxed))
		return;
	char small[512];
	va_list args;
	va_start(args, format);
	int length = vsnprintf(small, sizeof(small), format, args);
	va_end(args);
	if (length < 0)
		return;
	std::string line;
	if (static_cast<size_t>(length) < sizeof(small)) {
		line.assign(small, length);
	} else {
		// The length leaves out the terminator: 600 characters need 601 bytes here, trimmed back
		// to 600 below.
		line.resize(length + 1);
		// The first vsnprintf used up the argument list, so it has to be started again.
		va_start(args, format);
		vsnprintf(line.data(), line.size(), format, args);
		va_end(args);
		line.resize(length);
	}
	std::lock_guard<std::mutex> lock(sSinkLock);
	if (sSink) {
		sSink(line);
	} else {
		fwrite(line.data(), 1, line.size(), stdout);
		fflush(stdout);
	}
}

void set_diagnostics_enabled(bool enabled)
{
	sEnabled.store(enabled);
}

bool diagnostics_enabled()
{
	return sEnabled.load();
}

DiagnosticsSink set_diagnostics_sink(DiagnosticsSink sink)
{
	std::lock_guard<std::mutex> lock(sSinkLock);
	DiagnosticsSink previous = std::move(sSink);
	sSink = std::move(sink);
	return previous;
}
