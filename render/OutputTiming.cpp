#include "render/OutputTiming.h"

// One frame lasts 100,000,000 / 2997 microseconds.
static constexpr __int128 kNum = 100000000;
static constexpr __int128 kDen = 2997;

int64
OutputTiming::FramesBefore(bigtime_t time) const
{
	__int128 span = static_cast<__int128>(time) - fOrigin;
	if (span <= 0)
		return 0;
	return static_cast<int64>((span * kDen + kNum - 1) / kNum);
}

bigtime_t
OutputTiming::FrameTime(int64 frame) const
{
	__int128 offset = static_cast<__int128>(frame) * kNum;
	// Floor division, also for negative frames.
	__int128 q = offset / kDen;
	if (offset % kDen != 0 && offset < 0)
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
	return RollStart(first, segment) + static_cast<bigtime_t>(frames * (1000000.0 / kFrameRate));
}

bigtime_t
OutputTiming::TimelineTime(bigtime_t performance, int64 first, int32 segment) const
{
	return FrameTime(first - 1) + (performance - RollStart(first, segment));
}
