/*
 * Frame times count relative to the first frame, so playback may begin anywhere on the grid.
 */
#include "render/FramePacer.h"

bigtime_t
FramePacer::DueTime(int64 index) const
{
	return fAnchor + (fTiming.FrameTime(index) - fTiming.FrameTime(fFirst));
}

FramePacer::verdict
FramePacer::Judge(int64 index, bigtime_t now) const
{
	if (now < DueTime(index))
		return WAIT;
	return now < DueTime(index + 1) ? SHOW : DROP;
}
