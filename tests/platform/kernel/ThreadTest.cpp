/*
 * Follows spawned threads through their life: created suspended, resumed, waited for, and their
 * ids refused afterwards. The tests hand probe_thread a Probe, which it fills in on the new thread
 * and whose result it returns. A Probe lives on the test's stack, so the thread must be waited for
 * before the test returns. The last test checks the clock and the sleeping calls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/kernel/OS.h"

namespace {

struct Probe {
	std::atomic<bool> ran{false};
	std::atomic<thread_id> self{0};
	// Set before the thread is started, so it needs no atomic.
	status_t result = 0;
	sem_id hold = -1;  // when set, the thread waits for it before ending
};

// Notes that it ran and its own id before it waits on hold, so both can be read while the thread
// is held.
status_t probe_thread(void* data)
{
	Probe* probe = static_cast<Probe*>(data);
	probe->ran = true;
	probe->self = find_thread(nullptr);
	if (probe->hold >= 0)
		acquire_sem(probe->hold);
	return probe->result;
}

TEST(ThreadTest, SpawnsSuspendedAndGivesItsReturnValue)
{
	Probe probe;
	probe.result = 4242;
	thread_id thread = spawn_thread(probe_thread, "probe", B_NORMAL_PRIORITY, &probe);
	ASSERT_GT(thread, 0);
	// Long enough for a thread that wrongly started by itself to set ran.
	snooze(30000);
	EXPECT_FALSE(probe.ran.load()) << "a new thread waits for resume_thread";
	EXPECT_EQ(resume_thread(thread), B_OK);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_TRUE(probe.ran.load());
	EXPECT_EQ(result, 4242);
	EXPECT_EQ(probe.self.load(), thread) << "find_thread(NULL) inside the thread";
	// The first wait used up the id, so a second finds no such thread.
	EXPECT_EQ(wait_for_thread(thread, &result), B_BAD_THREAD_ID) << "collected once";
}

TEST(ThreadTest, WaitingForASuspendedThreadStartsIt)
{
	Probe probe;
	probe.result = -7;
	thread_id thread = spawn_thread(probe_thread, "never resumed", B_LOW_PRIORITY, &probe);
	status_t result = 0;
	// No resume comes first: the wait has to start the thread itself, or it would never return.
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_TRUE(probe.ran.load());
	EXPECT_EQ(result, -7);
}

TEST(ThreadTest, StateErrors)
{
	Probe probe;
	// Keeps the thread alive after the resume. Otherwise it could end before the second resume and
	// the priority calls, which would then meet a dead id.
	probe.hold = create_sem(0, "hold");
	thread_id thread = spawn_thread(probe_thread, "kestrel-state-probe", B_NORMAL_PRIORITY, &probe);
	EXPECT_EQ(find_thread("kestrel-state-probe"), thread) << "found while suspended";
	EXPECT_EQ(resume_thread(thread), B_OK);
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_STATE);
	EXPECT_EQ(find_thread("kestrel-state-probe"), thread) << "found while running";

	// On success the call returns the previous priority, not a plain B_OK.
	EXPECT_EQ(set_thread_priority(thread, B_REAL_TIME_PRIORITY), B_NORMAL_PRIORITY);
	int32 priority = 0;
	EXPECT_EQ(get_thread_priority(thread, &priority), B_OK);
	EXPECT_EQ(priority, B_REAL_TIME_PRIORITY);
	// Both 0 and 121 are refused, one from each end of the range.
	EXPECT_EQ(set_thread_priority(thread, 0), B_BAD_VALUE);
	EXPECT_EQ(set_thread_priority(thread, 121), B_BAD_VALUE);

	// Must come before the wait, as the thread cannot end while it is held.
	release_sem(probe.hold);
	EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
	EXPECT_EQ(find_thread("kestrel-state-probe"), B_NAME_NOT_FOUND) << "gone once ended";
	delete_sem(probe.hold);
}

TEST(ThreadTest, UnknownThreads)
{
	Probe probe;
	// Never resumed explicitly; the wait below starts it.
	thread_id gone = spawn_thread(probe_thread, "gone", B_NORMAL_PRIORITY, &probe);
	// Run it to the end and collect it, so its id is a dead one.
	wait_for_thread(gone, nullptr);
	for (thread_id id : {thread_id(-1), thread_id(0), thread_id(0x7ffffff0), gone}) {
		SCOPED_TRACE(id);
		int32 priority;
		EXPECT_EQ(resume_thread(id), B_BAD_THREAD_ID);
		EXPECT_EQ(wait_for_thread(id, nullptr), B_BAD_THREAD_ID);
		EXPECT_EQ(set_thread_priority(id, B_NORMAL_PRIORITY), B_BAD_THREAD_ID);
		EXPECT_EQ(get_thread_priority(id, &priority), B_BAD_THREAD_ID);
	}
	EXPECT_EQ(spawn_thread(nullptr, "no function", B_NORMAL_PRIORITY, nullptr), B_BAD_VALUE);
	EXPECT_EQ(find_thread("no thread has this name"), B_NAME_NOT_FOUND);
	EXPECT_EQ(wait_for_thread(find_thread(nullptr), nullptr), B_BAD_THREAD_STATE)
		<< "waiting for oneself would never end";
}

TEST(ThreadTest, IdsArePositiveDistinctAndStable)
{
	thread_id self = find_thread(nullptr);
	EXPECT_GT(self, 0);
	EXPECT_EQ(find_thread(nullptr), self);
	Probe a, b;
	thread_id first = spawn_thread(probe_thread, "a", B_NORMAL_PRIORITY, &a);
	thread_id second = spawn_thread(probe_thread, "b", B_NORMAL_PRIORITY, &b);
	EXPECT_GT(first, 0);
	// Ids grow, so the later thread has the larger one.
	EXPECT_GT(second, first);
	EXPECT_NE(first, self);
	resume_thread(first);
	resume_thread(second);
	wait_for_thread(first, nullptr);
	wait_for_thread(second, nullptr);
	EXPECT_NE(a.self.load(), b.self.load());

	// A thread we did not spawn gets its own id, which ends with it.
	thread_id foreign = 0;
	status_t previous = B_ERROR;
	// Plain variables are enough for the results because they are read after the join. The thread
	// gets its id when it first asks for it.
	std::thread other([&] {
		foreign = find_thread(nullptr);
		previous = set_thread_priority(foreign, B_DISPLAY_PRIORITY);
	});
	other.join();
	EXPECT_GT(foreign, second);
	// A thread made elsewhere counts as normal priority until it is changed.
	EXPECT_EQ(previous, B_NORMAL_PRIORITY);
	EXPECT_EQ(set_thread_priority(foreign, B_NORMAL_PRIORITY), B_BAD_THREAD_ID);
}

TEST(TimeTest, ClockAndSleeps)
{
	// Two readings of the monotonic clock enclose system_time, which must fall between them. They
	// are cut to whole microseconds: 5 s and 1999 ns give 5000001.
	timespec raw;
	clock_gettime(CLOCK_MONOTONIC, &raw);
	bigtime_t before = bigtime_t(raw.tv_sec) * 1000000 + raw.tv_nsec / 1000;
	bigtime_t now = system_time();
	clock_gettime(CLOCK_MONOTONIC, &raw);
	bigtime_t after = bigtime_t(raw.tv_sec) * 1000000 + raw.tv_nsec / 1000;
	EXPECT_GE(now, before);
	EXPECT_LE(now, after);

	bigtime_t start = system_time();
	EXPECT_EQ(snooze(20000), B_OK);
	EXPECT_GE(system_time() - start, 20000);

	bigtime_t target = system_time() + 20000;
	EXPECT_EQ(snooze_until(target), B_OK);
	EXPECT_GE(system_time(), target);

	start = system_time();
	// A negative duration and a moment already past are no errors: both return B_OK without
	// sleeping.
	EXPECT_EQ(snooze(-5), B_OK);
	EXPECT_EQ(snooze_until(start - 1000000), B_OK);
	EXPECT_LT(system_time() - start, 1000000);
}

}  // namespace
