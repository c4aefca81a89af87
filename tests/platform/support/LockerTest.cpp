/*
 * Checks that BLocker can be taken again by the thread that owns it, keeps other threads out until
 * the last release, and works through BAutolock. Other threads are real std::thread objects,
 * joined before their results are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/kernel/OS.h"
#include "platform/support/Locker.h"

namespace {

TEST(LockerTest, RecursionHoldsOtherThreadsOff)
{
	BLocker locker("recursive");
	ASSERT_TRUE(locker.Lock());
	ASSERT_TRUE(locker.Lock());
	ASSERT_EQ(locker.LockWithTimeout(0), B_OK);
	EXPECT_EQ(locker.CountLocks(), 3);
	EXPECT_TRUE(locker.IsLocked());

	// Tries the lock from a new thread and gives it back if it was obtained, so a call leaves the
	// lock count unchanged.
	auto tryFromOtherThread = [&](bigtime_t timeout) {
		status_t result = B_ERROR;
		bool lockedThere = true;
		std::thread other([&] {
			lockedThere = locker.IsLocked();
			locker.Unlock();  // not the owner: must be ignored
			result = locker.LockWithTimeout(timeout);
			if (result == B_OK)
				locker.Unlock();
		});
		other.join();
		EXPECT_FALSE(lockedThere) << "IsLocked is about the calling thread";
		return result;
	};

	// A timeout of 0 reports B_WOULD_BLOCK at once, while a real wait, here 20 ms, ends in
	// B_TIMED_OUT.
	EXPECT_EQ(tryFromOtherThread(0), B_WOULD_BLOCK);
	EXPECT_EQ(tryFromOtherThread(20000), B_TIMED_OUT);
	EXPECT_EQ(locker.CountLocks(), 3) << "a foreign Unlock changes nothing";
	locker.Unlock();
	locker.Unlock();
	EXPECT_EQ(tryFromOtherThread(20000), B_TIMED_OUT) << "still held once";
	locker.Unlock();
	EXPECT_FALSE(locker.IsLocked());
	EXPECT_EQ(locker.CountLocks(), 0);
	EXPECT_EQ(tryFromOtherThread(20000), B_OK);
}

TEST(LockerTest, WaitingLockerGetsItOnRelease)
{
	BLocker locker;
	locker.Lock();
	std::atomic<bool> got{false};
	std::thread other([&] {
		BAutolock autolock(locker);
		got = autolock.IsLocked();
	});
	// Gives the other thread time to reach the lock; if it starts late, the check below still
	// holds.
	snooze(20000);
	EXPECT_FALSE(got.load());
	locker.Unlock();
	other.join();
	EXPECT_TRUE(got.load());
	EXPECT_EQ(locker.LockWithTimeout(0), B_OK) << "BAutolock released it";
	locker.Unlock();
}

TEST(LockerTest, ExcludesNestedCriticalSections)
{
	BLocker locker;
	long counter = 0;  // plain on purpose: the locker is what protects it
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < 5000; i++) {
				// Both BAutolock forms are used, pointer and reference, and the inner one releases
				// first.
				BAutolock outer(&locker);
				BAutolock inner(locker);
				counter++;
			}
		});
	}
	for (std::thread& t : threads)
		t.join();
	EXPECT_EQ(counter, 4 * 5000);
}

}  // namespace
