// The output's frame grid: performance times of a segment's frames map back
// to the timeline times of those frames, whatever the origin and segment.
#include <gtest/gtest.h>

#include "render/OutputTiming.h"

namespace {

TEST(OutputTiming, PerformanceTimesMapBackToTheTimeline)
{
	const struct {
		bigtime_t origin;
		int64 first;
		int32 segment;
	} rows[] = {{0, 0, 0}, {0, 1, 1}, {-5000000, 150, 3}, {7300000, 299, 12}, {123, 40000, 500}};
	for (const auto& r : rows) {
		OutputTiming timing(r.origin);
		bigtime_t start = timing.RollStart(r.first, r.segment);
		EXPECT_EQ(timing.TimelineTime(start, r.first, r.segment), timing.FrameTime(r.first - 1));
		// The k-th frame a node sends after the start is stamped start + k frames.
		for (int64 k = 1; k <= 100; k += 33) {
			bigtime_t stamp = start + bigtime_t(double(k) * (1000000.0 / OutputTiming::kFrameRate));
			EXPECT_NEAR(double(timing.TimelineTime(stamp, r.first, r.segment)),
				double(timing.FrameTime(r.first + k - 1)), 1.0)
				<< "origin " << r.origin << " first " << r.first << " frame " << k;
		}
	}
}

}  // namespace
