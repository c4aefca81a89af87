// The texts kestrel-render shows while and after it renders.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"
#include "render/RenderProgress.h"

// One progress bar line (no line end): bar, percent, frames, frames per
// second and the time left, fitted to `width` columns.
std::string progress_line(int64 done, int64 total, double elapsedSeconds, int width = 80);

// The closing line: frames, seconds of video, output path, wall time, speed.
std::string summary_line(int64 frames, double videoSeconds, const std::string& output,
	double elapsedSeconds);
