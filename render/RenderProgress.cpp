/*
 * Computes a render's progress figures and writes seconds as clock text.
 */
#include "render/RenderProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

render_progress measure_progress(int64 done, int64 total, double elapsedSeconds)
{
	render_progress p;
	p.total = std::max<int64>(total, 0);
	p.done = std::clamp<int64>(done, 0, p.total);
	// An empty render counts as complete.
	p.fraction = p.total > 0 ? static_cast<double>(p.done) / p.total : 1.0;
	p.frames_per_second = elapsedSeconds > 0 ? p.done / elapsedSeconds : 0;
	// 50 of 200 frames in 10 s make 5 a second and leave 30 s.
	p.seconds_left = p.frames_per_second > 0 ? (p.total - p.done) / p.frames_per_second : NAN;
	return p;
}

std::string clock_text(double seconds)
{
	if (!std::isfinite(seconds) || seconds < 0)
		return "--:--";
	// Rounds to the nearest second: 59.6 gives "1:00".
	long total = static_cast<long>(seconds + 0.5);
	char text[32];
	if (total >= 3600)
		snprintf(text, sizeof(text), "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
	else
		snprintf(text, sizeof(text), "%ld:%02ld", total / 60, total % 60);
	return text;
}
