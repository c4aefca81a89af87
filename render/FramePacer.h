// When each frame of a played stream is shown. Frame `first` is due at the
// clock reading the pacer is anchored at, every later one at its time on
// the output's frame grid after that. A frame is shown from its due time
// until the next one is due; one that is not there by then is dropped, so
// a slow frame costs that frame, never the timing. At a shuttle speed the
// stream shows every `step`-th frame (negative: backwards), and the grid's
// time runs that many times faster. Pure arithmetic.
#pragma once

#include "render/OutputTiming.h"

class FramePacer {
public:
	enum verdict {
		WAIT,  // not due yet
		SHOW,  // due, and the next one is not
		DROP,  // late: the next one is due already
	};

	FramePacer(const OutputTiming& timing, int64 first, int32 step = 1)
		: fTiming(timing), fFirst(first), fStep(step == 0 ? 1 : step)
	{
	}

	void Anchor(bigtime_t now)
	{
		fAnchor = now;
		fAnchored = true;
	}
	bool Anchored() const { return fAnchored; }
	int64 First() const { return fFirst; }
	// The frames shown are `first`, `first` + step, ...
	int32 Step() const { return fStep; }
	bool Shows(int64 index) const;
	const OutputTiming& Timing() const { return fTiming; }

	// The last frame shown of a stream of `end` frames: before `end`
	// forwards, at or after 0 backwards; -1 when none is.
	int64 LastShown(int64 end) const;
	// The clock reading frame `index` is due at.
	bigtime_t DueTime(int64 index) const;
	verdict Judge(int64 index, bigtime_t now) const;
	// The frame shown at clock reading `now`: the last one due by then
	// (`first` before the anchor).
	int64 DueAt(bigtime_t now) const;

private:
	OutputTiming fTiming;
	int64 fFirst;
	int32 fStep;
	bigtime_t fAnchor = 0;
	bool fAnchored = false;
};
