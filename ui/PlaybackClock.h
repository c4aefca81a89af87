// Where playback is at a moment: it runs from the time it started at, at
// its speed (1 real time, 2, 4, 8 faster, negative backwards), whatever is
// shown meanwhile, so a slow picture costs frames, never the timing. Pure:
// the caller gives the clock's readings.
#pragma once

#include "platform/support/SupportDefs.h"

class PlaybackClock {
public:
	// Plays from timeline time `from` at `speed`, started at clock reading
	// `now`, within 0 and `end` (or `from`, when that is later).
	void Start(bigtime_t from, bigtime_t end, bigtime_t now, double speed = 1.0);
	// Goes on at `speed` from where it is at `now`, so the time runs on
	// without a jump.
	void SetSpeed(double speed, bigtime_t now);
	void Stop() { playing = false; }
	bool Playing() const { return playing; }
	// The speed while playing, 0 when stopped.
	double Speed() const { return playing ? speed : 0.0; }

	// The timeline time at clock reading `now`: `from` plus the time since
	// the start times the speed, kept within 0 and the end (a reading before
	// the start is the start).
	bigtime_t TimeAt(bigtime_t now) const;
	// Whether playback has reached the end (backwards: 0) by `now`.
	bool Ended(bigtime_t now) const;

private:
	bool playing = false;
	double speed = 1.0;
	bigtime_t from = 0;
	bigtime_t end = 0;
	bigtime_t started = 0;
};

// The shuttle keys: `direction` +1 (L) or -1 (J) from the speed now. The
// same way again doubles it up to 8; from a stop or the other way it plays
// at normal speed.
double shuttle_speed(double speed, int direction);
// The fastest shuttle speed.
constexpr double kMaxShuttleSpeed = 8.0;
