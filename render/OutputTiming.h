// The output's frame grid: frame n of a render that starts at `origin` is
// shown at origin + n / rate s. Segment times are cut on this grid so that
// the frame counts of the segments add up to the length of the whole render.
#pragma once

#include "model/OutputFormat.h"
#include "platform/support/SupportDefs.h"

class OutputTiming {
public:
	explicit OutputTiming(bigtime_t origin = 0, frame_rate rate = frame_rate())
		: fOrigin(origin), fRate(rate) {}

	bigtime_t Origin() const { return fOrigin; }
	const frame_rate& Rate() const { return fRate; }
	// Frames per second.
	double PerSecond() const { return fRate.PerSecond(); }
	// Frames whose time is before `time` (0 before the origin).
	int64 FramesBefore(bigtime_t time) const;
	// Time of frame n, rounded down to a microsecond.
	bigtime_t FrameTime(int64 frame) const;

	// Performance times to roll the nodes with for segment `segment`, which
	// holds frames [first, end). Every node of the chain runs at the output
	// rate and stamps its k-th frame of a roll start + k frame durations:
	// the start is one frame before the first frame, and the stop falls
	// half a frame after frame end - 1, away from any frame time. Each
	// segment lies kSegmentGap later than the one before, so that nothing a
	// node stamped in one segment (its last frame, its data status) can
	// fall inside the next one. Performance
	// times begin at kPerformanceOrigin whatever the timeline's times (they
	// may be negative), after every node's own zero.
	static constexpr bigtime_t kPerformanceOrigin = 1000000;
	static constexpr bigtime_t kSegmentGap = 1000000;
	bigtime_t RollStart(int64 first, int32 segment) const;
	bigtime_t RollStop(int64 first, int64 end, int32 segment) const;
	// The timeline time that performance time `performance` of segment
	// `segment`, whose first frame is `first`, stands for.
	bigtime_t TimelineTime(bigtime_t performance, int64 first, int32 segment) const;

private:
	bigtime_t fOrigin;
	frame_rate fRate;
};
