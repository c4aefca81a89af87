#include "ui/PlaybackClock.h"

#include <algorithm>

void
PlaybackClock::Start(bigtime_t from_, bigtime_t end_, bigtime_t now)
{
	from = from_;
	end = std::max(from_, end_);
	started = now;
	playing = true;
}

bigtime_t
PlaybackClock::TimeAt(bigtime_t now) const
{
	return std::clamp(from + (now - started), from, end);
}
