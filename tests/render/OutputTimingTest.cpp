// The output's frame grid: performance times of a segment's frames map back
// to the timeline times of those frames, whatever the origin, segment and
// frame rate; frame times and counts are exact at every rate.
#include <gtest/gtest.h>

#include "render/OutputTiming.h"

namespace {

const frame_rate kRates[] = {{30000, 1001}, {24000, 1001}, {25, 1}, {60000, 1001}, {24, 1}, {50, 1}};

TEST(OutputTiming, PerformanceTimesMapBackToTheTimeline)
{
	const struct {
		bigtime_t origin;
		int64 first;
		int32 segment;
	} rows[] = {{0, 0, 0}, {0, 1, 1}, {-5000000, 150, 3}, {7300000, 299, 12}, {123, 40000, 500}};
	for (const frame_rate& rate : kRates) {
		for (const auto& r : rows) {
			OutputTiming timing(r.origin, rate);
			bigtime_t start = timing.RollStart(r.first, r.segment);
			EXPECT_EQ(timing.TimelineTime(start, r.first, r.segment), timing.FrameTime(r.first - 1));
			// The k-th frame a node sends after the start is stamped start + k frames.
			for (int64 k = 1; k <= 100; k += 33) {
				bigtime_t stamp = start + bigtime_t(double(k) * (1000000.0 / rate.PerSecond()));
				EXPECT_NEAR(double(timing.TimelineTime(stamp, r.first, r.segment)),
					double(timing.FrameTime(r.first + k - 1)), 1.0)
					<< rate.num << "/" << rate.den << " origin " << r.origin << " first "
					<< r.first << " frame " << k;
			}
		}
	}
}

// num frames last exactly den seconds; a frame counts from its own time on.
TEST(OutputTiming, FramesFallOnTheRatesTicks)
{
	for (const frame_rate& rate : kRates) {
		SCOPED_TRACE(std::to_string(rate.num) + "/" + std::to_string(rate.den));
		const bigtime_t origin = -2500000;
		OutputTiming timing(origin, rate);
		EXPECT_EQ(timing.FrameTime(rate.num), origin + bigtime_t(rate.den) * 1000000);
		EXPECT_EQ(timing.FramesBefore(origin + bigtime_t(rate.den) * 1000000 * 7), 7 * int64(rate.num));
		for (int64 n : {int64(0), int64(1), int64(2), int64(rate.num / 2 + 1), int64(123457)}) {
			bigtime_t time = timing.FrameTime(n);
			double exact = double(origin) + double(n) * 1e6 * rate.den / rate.num;
			EXPECT_LE(double(time), exact);
			EXPECT_GT(double(time), exact - 1.0);
			// Frames 0..n-1 come before frame n's tick; frame n from its tick on.
			EXPECT_EQ(timing.FramesBefore(time), n) << "frame " << n;
			EXPECT_EQ(timing.FramesBefore(time + 1), n + 1) << "frame " << n;
		}
	}
}

}  // namespace
