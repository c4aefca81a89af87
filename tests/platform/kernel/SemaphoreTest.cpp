/*
 * Exercises the semaphore calls from one thread and from several: timeouts, wake-ups, deletion,
 * exact counting and refused arguments. Each test makes its own semaphore, so no count carries
 * over from one to the next. Where threads take part, the test joins them before it reads what
 * they stored. Waits have generous upper limits, so a slow machine does not fail them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/kernel/OS.h"

namespace {

struct TimeoutCase {
	const char* name;
	uint32 flags;
	// A function rather than a number, because an absolute deadline has to be worked out from the
	// clock just before the call.
	bigtime_t (*timeout)(bigtime_t now);
	status_t expected;
	bigtime_t minWait;  // the call may not return earlier than this
};

const TimeoutCase kTimeoutCases[] = {
	{"relative", B_RELATIVE_TIMEOUT, [](bigtime_t) -> bigtime_t { return 30000; }, B_TIMED_OUT, 30000},
	{"absolute", B_ABSOLUTE_TIMEOUT, [](bigtime_t now) { return now + 30000; }, B_TIMED_OUT, 30000},
	{"absolute past", B_ABSOLUTE_TIMEOUT, [](bigtime_t now) { return now - 1000; }, B_TIMED_OUT, 0},
	{"relative zero", B_RELATIVE_TIMEOUT, [](bigtime_t) -> bigtime_t { return 0; }, B_WOULD_BLOCK, 0},
	{"relative negative", B_TIMEOUT, [](bigtime_t) -> bigtime_t { return -5; }, B_WOULD_BLOCK, 0},
};

TEST(SemaphoreTest, TimeoutsOnAnUnavailableCount)
{
	for (const TimeoutCase& c : kTimeoutCases) {
		SCOPED_TRACE(c.name);
		sem_id sem = create_sem(1, "timeouts");
		ASSERT_GT(sem, 0);
		// The same reading sets the absolute deadline and starts the measurement, so a wait until
		// start + 30000 must measure at least 30000.
		bigtime_t start = system_time();
		// Two units asked, one there: the call must wait and give up.
		EXPECT_EQ(acquire_sem_etc(sem, 2, c.flags, c.timeout(start)), c.expected);
		bigtime_t waited = system_time() - start;
		EXPECT_GE(waited, c.minWait);
		EXPECT_LT(waited, 5000000);
		// Starts at a value the test does not expect, so a call that stores nothing is noticed.
		int32 count = -1;
		EXPECT_EQ(get_sem_count(sem, &count), B_OK);
		EXPECT_EQ(count, 1) << "a failed acquire takes nothing";
		// The unit that is there can still be had with the same timeout.
		EXPECT_EQ(acquire_sem_etc(sem, 1, c.flags, c.timeout(system_time())), B_OK);
		EXPECT_EQ(get_sem_count(sem, &count), B_OK);
		EXPECT_EQ(count, 0);
		EXPECT_EQ(delete_sem(sem), B_OK);
	}
}

TEST(SemaphoreTest, ReleaseWakesATimedWaiterBeforeItsTimeout)
{
	sem_id sem = create_sem(0, "wake");
	std::atomic<status_t> result{B_ERROR};
	std::thread waiter([&] { result = acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 10000000); });
	// Gives the waiter time to block. If it is slower than that, the released unit stays in the
	// count and the acquire still succeeds.
	snooze(20000);
	bigtime_t released = system_time();
	EXPECT_EQ(release_sem(sem), B_OK);
	waiter.join();
	EXPECT_EQ(result.load(), B_OK);
	// Half the waiter's ten seconds, so returning because of the timeout cannot pass for a
	// wake-up.
	EXPECT_LT(system_time() - released, 5000000);
	delete_sem(sem);
}

TEST(SemaphoreTest, DeletionWakesEveryWaiterWithAnError)
{
	sem_id sem = create_sem(0, "doomed");
	constexpr int kWaiters = 6;
	std::atomic<int> started{0};
	// Each thread writes just its own element and the joins come before the reads, so the results
	// need no lock.
	std::vector<status_t> results(kWaiters, B_OK);
	std::vector<std::thread> threads;
	for (int i = 0; i < kWaiters; i++) {
		threads.emplace_back([&, i] {
			started++;
			// Half wait forever, half with a timeout far in the future.
			results[i] = i % 2 == 0 ? acquire_sem(sem)
				: acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, system_time() + 60000000);
		});
	}
	while (started.load() < kWaiters)
		snooze(1000);
	// A thread counts itself before it calls acquire, so the counter alone does not show that it
	// is waiting. A late one would meet the deleted id and get the same error.
	snooze(20000);
	EXPECT_EQ(delete_sem(sem), B_OK);
	for (std::thread& t : threads)
		t.join();
	for (int i = 0; i < kWaiters; i++)
		EXPECT_EQ(results[i], B_BAD_SEM_ID) << "waiter " << i;

	// The id is dead for good.
	int32 count;
	EXPECT_EQ(acquire_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(release_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(get_sem_count(sem, &count), B_BAD_SEM_ID);
	EXPECT_EQ(delete_sem(sem), B_BAD_SEM_ID);
}

TEST(SemaphoreTest, ReleaseCounts)
{
	sem_id sem = create_sem(0, "counts");
	EXPECT_EQ(release_sem_etc(sem, 3, 0), B_OK);
	// A timeout of zero turns the acquire into a poll: three succeed for the three released units
	// and the fourth would block.
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_OK) << i;
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);

	// A waiter for two units is woken only once both are there.
	std::atomic<status_t> result{B_ERROR};
	std::atomic<bool> done{false};
	std::thread waiter([&] {
		// The result is stored before the flag, so whoever sees done set also sees the final
		// result.
		result = acquire_sem_etc(sem, 2, 0, 0);
		done = true;
	});
	// The first unit is not enough for a request of two. The waiter must still be blocked 30 ms
	// later and take both units after the second release.
	EXPECT_EQ(release_sem(sem), B_OK);
	snooze(30000);
	EXPECT_FALSE(done.load());
	EXPECT_EQ(release_sem(sem), B_OK);
	waiter.join();
	EXPECT_EQ(result.load(), B_OK);
	int32 count = -1;
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	EXPECT_EQ(count, 0);
	delete_sem(sem);
}

TEST(SemaphoreTest, CountsStayExactUnderContention)
{
	sem_id sem = create_sem(0, "contention");
	constexpr int kProducers = 4;
	constexpr int kUnits = 2000;
	std::vector<std::thread> producers;
	for (int i = 0; i < kProducers; i++) {
		producers.emplace_back([&] {
			for (int j = 0; j < kUnits; j++)
				release_sem(sem);
		});
	}
	int acquired = 0;
	// This thread is the sole consumer and asks for exactly 4 * 2000 = 8000 units. The long
	// timeout turns a lost release into a failed count instead of a hang.
	for (int i = 0; i < kProducers * kUnits; i++) {
		if (acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 10000000) == B_OK)
			acquired++;
	}
	for (std::thread& t : producers)
		t.join();
	EXPECT_EQ(acquired, kProducers * kUnits);
	// A release counted twice would leave a unit here.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
	delete_sem(sem);
}

TEST(SemaphoreTest, BadIdsAndValues)
{
	sem_id live = create_sem(1, "live");
	for (sem_id id : {sem_id(-1), sem_id(0), sem_id(0x7ffffff0)}) {
		SCOPED_TRACE(id);
		int32 count;
		EXPECT_EQ(acquire_sem(id), B_BAD_SEM_ID);
		EXPECT_EQ(acquire_sem_etc(id, 1, B_RELATIVE_TIMEOUT, 0), B_BAD_SEM_ID);
		EXPECT_EQ(release_sem(id), B_BAD_SEM_ID);
		EXPECT_EQ(release_sem_etc(id, 2, 0), B_BAD_SEM_ID);
		EXPECT_EQ(get_sem_count(id, &count), B_BAD_SEM_ID);
		EXPECT_EQ(delete_sem(id), B_BAD_SEM_ID);
	}
	EXPECT_EQ(create_sem(-1, "negative"), B_BAD_VALUE);
	// The id is valid, so the count is the one thing that can be refused.
	EXPECT_EQ(acquire_sem_etc(live, 0, 0, 0), B_BAD_VALUE);
	EXPECT_EQ(release_sem_etc(live, -1, 0), B_BAD_VALUE);
	delete_sem(live);
}

TEST(SemaphoreTest, IdsArePositiveAndNeverReused)
{
	sem_id first = create_sem(0, "a");
	ASSERT_GT(first, 0);
	delete_sem(first);
	// Created right after the deletion, when a recycled number would be most likely to show up.
	sem_id second = create_sem(0, "b");
	EXPECT_GT(second, 0);
	EXPECT_NE(second, first);
	EXPECT_EQ(release_sem(first), B_BAD_SEM_ID) << "the old id must not reach the new semaphore";
	delete_sem(second);
}

}  // namespace
