// Where playback is at a moment: it runs in real time from the time it
// started at, whatever is shown meanwhile, so a slow picture costs frames,
// never the timing. Pure: the caller gives the clock's readings.
#pragma once

#include "platform/support/SupportDefs.h"

class PlaybackClock {
public:
	// Plays from timeline time `from` to `end`, started at clock reading `now`.
	void Start(bigtime_t from, bigtime_t end, bigtime_t now);
	void Stop() { playing = false; }
	bool Playing() const { return playing; }

	// The timeline time at clock reading `now`: `from` plus the time since
	// the start, kept at `end` (and at `from` for a reading before the start).
	bigtime_t TimeAt(bigtime_t now) const;
	// Whether playback has reached the end by `now`.
	bool Ended(bigtime_t now) const { return TimeAt(now) >= end; }

private:
	bool playing = false;
	bigtime_t from = 0;
	bigtime_t end = 0;
	bigtime_t started = 0;
};
