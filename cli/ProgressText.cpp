#include "cli/ProgressText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string
clock_text(double seconds)
{
	if (!std::isfinite(seconds) || seconds < 0)
		return "--:--";
	long total = static_cast<long>(seconds + 0.5);
	char text[32];
	if (total >= 3600)
		snprintf(text, sizeof(text), "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
	else
		snprintf(text, sizeof(text), "%ld:%02ld", total / 60, total % 60);
	return text;
}

std::string
progress_line(int64 done, int64 total, double elapsedSeconds, int width)
{
	done = std::clamp<int64>(done, 0, std::max<int64>(total, 0));
	double fraction = total > 0 ? static_cast<double>(done) / total : 1.0;
	double fps = elapsedSeconds > 0 ? done / elapsedSeconds : 0;
	double left = fps > 0 ? (total - done) / fps : NAN;

	char tail[128];
	snprintf(tail, sizeof(tail), " %3d%%  %lld/%lld frames  %.1f fps  %s left",
		static_cast<int>(fraction * 100), static_cast<long long>(done),
		static_cast<long long>(total), fps, clock_text(left).c_str());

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
	double fps = elapsedSeconds > 0 ? frames / elapsedSeconds : 0;
	snprintf(text, sizeof(text), "%lld frames (%.2f s of video) written to %s in %.2f s (%.1f fps)",
		static_cast<long long>(frames), videoSeconds, output.c_str(), elapsedSeconds, fps);
	return text;
}
