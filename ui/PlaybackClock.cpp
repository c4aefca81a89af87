/*
 * Works out the playback position on demand from a starting position, a starting time and a speed.
 * A speed change makes the current position the new start.
 */
#include "ui/PlaybackClock.h"

#include <algorithm>
#include <cmath>

void
PlaybackClock::Start(bigtime_t from_, bigtime_t end_, bigtime_t now, double speed_)
{
	from = std::max<bigtime_t>(0, from_);
	end = std::max(from, end_);
	started = now;
	speed = speed_;
	playing = true;
}

void
PlaybackClock::SetSpeed(double speed_, bigtime_t now)
{
	// A reading before the start changes nothing of where it is.
	from = TimeAt(now);
	started = std::max(started, now);
	speed = speed_;
}

bigtime_t
PlaybackClock::TimeAt(bigtime_t now) const
{
	double elapsed = double(std::max<bigtime_t>(0, now - started));
	double time = double(from) + std::round(elapsed * speed);
	// Clamping as a double first keeps the conversion to an integer in range.
	return std::clamp<bigtime_t>(bigtime_t(std::clamp(time, 0.0, double(end))), 0, end);
}

bool
PlaybackClock::Ended(bigtime_t now) const
{
	bigtime_t time = TimeAt(now);
	return speed < 0 ? time <= 0 : time >= end;
}

double
shuttle_speed(double speed, int direction)
{
	if (direction == 0)
		return 0.0;
	double sign = direction > 0 ? 1.0 : -1.0;
	// From standstill or the opposite direction, play starts at normal speed: 4 with direction -1
	// gives -1, then -2.
	if (speed * sign <= 0)
		return sign;
	return sign * std::min(kMaxShuttleSpeed, std::fabs(speed) * 2);
}
