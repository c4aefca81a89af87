/*
 * Catches diagnostic lines by swapping the global sink for one that appends to a text under a lock
 * and wakes any waiter. Tests then search that text, at once or with a time limit. Captures must
 * end in the reverse order of their start, since each puts back the sink it found.
 */
#include "tests/support/DiagCapture.h"

#include <chrono>

#include <gtest/gtest.h>

namespace test_nodes {

namespace {

int count_in(const std::string& text, const std::string& what)
{
	int count = 0;
	// The search resumes after each match, so matches do not overlap: "aa" occurs twice in "aaaa".
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
		count++;
	return count;
}

// The nodes' lines are read through DiagCapture; the rest are dropped.
class QuietDiagnostics : public testing::Environment {
public:
	void SetUp() override { set_diagnostics_sink([](const std::string&) {}); }
};
// Registered during static initialisation, before the tests run. googletest takes ownership of the
// environment, so it is not deleted here.
const testing::Environment* const kQuiet = testing::AddGlobalTestEnvironment(new QuietDiagnostics);

}  // namespace

DiagCapture::DiagCapture()
{
	fPrevious = set_diagnostics_sink([this](const std::string& line) {
		std::lock_guard<std::mutex> lock(fLock);
		fText += line;
		fChanged.notify_all();
	});
}

DiagCapture::~DiagCapture()
{
	set_diagnostics_sink(fPrevious);
}

std::string DiagCapture::Text()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fText;
}

int DiagCapture::Count(const std::string& what)
{
	std::lock_guard<std::mutex> lock(fLock);
	return count_in(fText, what);
}

bool DiagCapture::WaitFor(const std::string& what, int times, double seconds)
{
	std::unique_lock<std::mutex> lock(fLock);
	// The count covers everything since construction, so lines that came before the call satisfy
	// it too.
	return fChanged.wait_for(lock, std::chrono::duration<double>(seconds),
		[&] { return count_in(fText, what) >= times; });
}

}  // namespace test_nodes
