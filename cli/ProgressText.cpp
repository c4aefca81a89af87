/*
 * Formats the progress bar and the closing summary as strings without a line end, leaving the
 * printing to the caller.
 */
#include "cli/ProgressText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string
progress_line(int64 done, int64 total, double elapsedSeconds, int width)
{
	render_progress p = measure_progress(done, total, elapsedSeconds);
	done = p.done;
	total = p.total;
	double fraction = p.fraction, fps = p.frames_per_second, left = p.seconds_left;

	char tail[128];
	snprintf(tail, sizeof(tail), " %3d%%  %lld/%lld frames  %.1f fps  %s left",
		static_cast<int>(fraction * 100), static_cast<long long>(done),
		static_cast<long long>(total), fps, clock_text(left).c_str());

	// The 3 covers the two brackets and one spare column, which keeps the cursor from wrapping.
	// With width 80 and a tail of 42 characters the bar gets 35; at half way 17 are '#' and 18 are
	// '.'. Below 10 the bar stops shrinking and the line may exceed the width.
	int barWidth = std::max(10, width - 3 - static_cast<int>(std::string(tail).size()));
	int filled = static_cast<int>(fraction * barWidth);
	std::string line = "[";
	line.append(filled, '#');
	line.append(barWidth - filled, '.');
	line += "]";
	line += tail;
	return line;
}

std::string
summary_line(int64 frames, double videoSeconds, const std::string& output, double elapsedSeconds)
{
	char text[1024];
	// With no time elapsed the speed is shown as 0 instead of dividing by zero.
	double fps = elapsedSeconds > 0 ? frames / elapsedSeconds : 0;
	snprintf(text, sizeof(text), "%lld frames (%.2f s of video) written to %s in %.2f s (%.1f fps)",
		static_cast<long long>(frames), videoSeconds, output.c_str(), elapsedSeconds, fps);
	return text;
}
