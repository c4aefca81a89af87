// The program's diagnostic lines. Every node and engine line goes through
// diag_printf, so that a headless program can silence them and a test can
// read them. By default they go to standard output.
#pragma once

#include <functional>
#include <string>

void diag_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Turns the lines on or off for the whole process.
void set_diagnostics_enabled(bool enabled);
bool diagnostics_enabled();

// Sends every line to `sink` instead of standard output (null: back to stdout).
// Returns the previous sink.
using DiagnosticsSink = std::function<void(const std::string& line)>;
DiagnosticsSink set_diagnostics_sink(DiagnosticsSink sink);
