/*
 * Converts between frame numbers, timeline times and roll times. Frame arithmetic uses 128-bit
 * integers, so the products do not overflow, and the roll times build on FrameTime.
 */
#include "render/OutputTiming.h"

// One frame lasts 1,000,000 * den / num microseconds.
static __int128
frame_span(const frame_rate& rate)
{
	return static_cast<__int128>(1000000) * rate.den;
}

int64
OutputTiming::FramesBefore(bigtime_t time) const
{
	__int128 span = static_cast<__int128>(time) - fOrigin;
	if (span <= 0)
		return 0;
	__int128 unit = frame_span(fRate);
	// Rounds up, so a frame exactly at the time is not counted: at 25 frames per second, 40000
	// gives 1 and 40001 gives 2.
	return static_cast<int64>((span * fRate.num + unit - 1) / unit);
}

bigtime_t
OutputTiming::FrameTime(int64 frame) const
{
	__int128 offset = static_cast<__int128>(frame) * frame_span(fRate);
	// Floor division, also for negative frames.
	__int128 q = offset / fRate.num;
	// Division truncates towards zero: frame -1 at 30 per second gives -33333, corrected to
	// -33334.
	if (offset % fRate.num != 0 && offset < 0)
		q--;
	return static_cast<bigtime_t>(fOrigin + q);
}

bigtime_t
OutputTiming::RollStart(int64 first, int32 segment) const
{
	return kPerformanceOrigin + segment * kSegmentGap + (FrameTime(first - 1) - fOrigin);
}

bigtime_t
OutputTiming::RollStop(int64 first, int64 end, int32 segment) const
{
	double frames = static_cast<double>(end - first) + 0.5;
	return RollStart(first, segment) + static_cast<bigtime_t>(frames * (1000000.0 / PerSecond()));
}

bigtime_t
OutputTiming::TimelineTime(bigtime_t performance, int64 first, int32 segment) const
{
	return FrameTime(first - 1) + (performance - RollStart(first, segment));
}
