#include "render/FramePacer.h"

#include <cstdlib>

bigtime_t
FramePacer::DueTime(int64 index) const
{
	bigtime_t span = fTiming.FrameTime(index) - fTiming.FrameTime(fFirst);
	if (fStep == 1)
		return fAnchor + span;
	// Rounded up: the frame is due once the faster clock has reached its time.
	bigtime_t step = std::abs(fStep);
	return fAnchor + (std::llabs(span) + step - 1) / step;
}

bool
FramePacer::Shows(int64 index) const
{
	int64 offset = index - fFirst;
	return offset % fStep == 0 && offset / fStep >= 0;
}

int64
FramePacer::LastShown(int64 end) const
{
	if (fFirst < 0 || fFirst >= end)
		return -1;
	int64 room = fStep > 0 ? end - 1 - fFirst : fFirst;
	return fFirst + room / std::abs(fStep) * fStep;
}

FramePacer::verdict
FramePacer::Judge(int64 index, bigtime_t now) const
{
	if (now < DueTime(index))
		return WAIT;
	return now < DueTime(index + fStep) ? SHOW : DROP;
}

int64
FramePacer::DueAt(bigtime_t now) const
{
	if (now <= fAnchor)
		return fFirst;
	// Estimated from the mean time between pictures, put right by the due times.
	constexpr int64 kFar = int64(1) << 20;
	double picture = double(DueTime(fFirst + kFar * fStep) - fAnchor) / double(kFar);
	int64 k = static_cast<int64>(double(now - fAnchor) / picture);
	while (k > 0 && DueTime(fFirst + k * fStep) > now)
		k--;
	while (DueTime(fFirst + (k + 1) * fStep) <= now)
		k++;
	return fFirst + k * fStep;
}
