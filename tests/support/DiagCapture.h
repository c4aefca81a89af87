// Collects the diagnostic lines while it lives. A program that uses it has
// the other lines dropped.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/support/Diagnostics.h"

namespace test_nodes {

class DiagCapture {
public:
	DiagCapture();
	~DiagCapture();
	std::string Text();
	// How many times `what` occurs so far.
	int Count(const std::string& what);
	// Waits (at most `seconds`) until `what` occurs `times` times.
	bool WaitFor(const std::string& what, int times, double seconds = 10);

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::string fText;
	DiagnosticsSink fPrevious;
};

}  // namespace test_nodes
