// The slice pool runs every slice of a job once, for several callers at
// the same time and for a job started from inside a slice.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/SlicePool.h"

namespace {

TEST(SlicePool, RunsEverySliceOnceForEveryCaller)
{
	SlicePool pool(4);
	ASSERT_EQ(pool.Threads(), 4);
	struct run_case {
		int32 callers;
		int32 slices;
	} const cases[] = {{1, 0}, {1, 1}, {1, 3}, {1, 64}, {6, 7}, {3, 200}};
	for (const run_case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.callers << " callers of " << c.slices << " slices");
		// Atomics can be neither copied nor moved, so each row is built at full length and then
		// moved in whole. Every caller has a row of its own, which shows whether jobs get mixed
		// up.
		std::vector<std::vector<std::atomic<int32>>> runs(size_t(c.callers));
		for (auto& counts : runs)
			counts = std::vector<std::atomic<int32>>(size_t(c.slices));
		std::vector<std::thread> callers;
		for (int32 k = 0; k < c.callers; k++)
			callers.emplace_back([&, k] {
				for (int repeat = 0; repeat < 20; repeat++)
					pool.Run(c.slices, [&](int32 i) { runs[size_t(k)][size_t(i)]++; });
			});
		for (std::thread& caller : callers)
			caller.join();
		// Twenty repeats must leave exactly 20: less is a lost slice, more a repeated one. With no
		// slices, the case just shows that Run returns.
		for (auto& counts : runs)
			for (auto& count : counts)
				EXPECT_EQ(count.load(), 20);
	}
}

TEST(SlicePool, AJobStartedInsideASliceFinishes)
{
	SlicePool pool(3);
	std::atomic<int32> inner{0};
	// The outer slices can occupy all the pool's threads, so an inner job must get done without
	// waiting for a free one. 8 * 5 = 40.
	pool.Run(8, [&](int32) { pool.Run(5, [&](int32) { inner++; }); });
	EXPECT_EQ(inner.load(), 40);
}

TEST(SlicePool, SlicesForTheWorkAndTheSwitch)
{
	SlicePool& pool = SlicePool::Shared();
	const int32 threads = pool.Threads();
	// The result is units / minimum, at least 1 and at most the thread count: 20 / 10 gives 2. A
	// minimum of 0 acts as 1, so 7 units give 7.
	struct slices_case {
		uint64 units;
		uint64 minimum;
		int32 expected;
	} const cases[] = {{0, 1, 1}, {5, 10, 1}, {20, 10, std::min(2, threads)},
		{100000, 1, threads}, {7, 0, std::min(7, threads)}};
	for (const slices_case& c : cases)
		EXPECT_EQ(pool.SlicesFor(c.units, c.minimum), c.expected) << c.units << " / " << c.minimum;
	// The switch is static, so it has to be turned off again or later tests would run with it.
	SlicePool::ForceSingleSlice(true);
	EXPECT_EQ(pool.SlicesFor(100000, 1), 1);
	SlicePool::ForceSingleSlice(false);
	EXPECT_GE(codec_thread_share(16), 1);
	EXPECT_LE(codec_thread_share(16), std::max(threads / 2, 1));
	EXPECT_EQ(codec_thread_share(1), 1);
}

}  // namespace
