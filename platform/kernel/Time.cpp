// The monotonic clock and sleeping.
#include "platform/kernel/OS.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace {
// The shift gives about 1.13e15 microseconds, some 35 years. Converted to nanoseconds that is
// about 1.13e18, still below the signed 64-bit limit of about 9.2e18, so longer sleeps are cut to
// this value before the conversion.
constexpr bigtime_t kLongestSleep = bigtime_t(1) << 50;
}

bigtime_t system_time()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	if (microseconds > kLongestSleep)
		microseconds = kLongestSleep;
	std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
	return B_OK;
}

status_t snooze_until(bigtime_t when)
{
	if (when > kLongestSleep)
		when = kLongestSleep;
	std::this_thread::sleep_until(std::chrono::steady_clock::time_point{std::chrono::microseconds(when)});
	return B_OK;
}
