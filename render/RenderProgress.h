// How far a render is: the share done, the speed and the time left, from
// the frames written so far and the time the render has taken.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

struct render_progress {
	int64 done;
	int64 total;
	double fraction;          // 0 to 1
	double frames_per_second; // 0 until a frame is written
	double seconds_left;      // NaN while unknown
};

render_progress measure_progress(int64 done, int64 total, double elapsedSeconds);

// "1:05", "1:02:03", or "--:--" when unknown.
std::string clock_text(double seconds);
