// Scrubbing: the time from a new playhead position to the preview's picture
// there (median over random positions of a 1280x720 H.264 clip with a key
// frame every 2 s), beside `ffmpeg -ss T -i clip -frames:v 1` taking the
// same frames in the same run.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "model/EventComposant.h"
#include "model/EventList.h"
#include "platform/kernel/OS.h"
#include "platform/support/Diagnostics.h"
#include "render/FrameGrabber.h"

namespace fs = std::filesystem;

namespace {

// Times here are in microseconds, as system_time() counts them: dividing by 1000.0 gives the
// printed milliseconds, by 1e6 the seconds that -ss takes.
constexpr bigtime_t S = 1000000;
constexpr double kClipSeconds = 20;

double
median(std::vector<double> values)
{
	// The vector came by value, so sorting leaves the caller's list alone. An even count averages
	// the middle two: 50 values give the mean of the sorted [24] and [25].
	std::sort(values.begin(), values.end());
	size_t n = values.size();
	return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

int
run(const std::string& command)
{
	return std::system(command.c_str());
}

}  // namespace

int main()
{
	set_diagnostics_enabled(false);
	int positions = getenv("KESTREL_BENCH_POSITIONS") ? atoi(getenv("KESTREL_BENCH_POSITIONS")) : 50;
	fs::path folder = fs::temp_directory_path() / ("kestrel-bench-scrub-" + std::to_string(getpid()));
	fs::create_directories(folder);
	std::string clip = (folder / "hd.mp4").string();
	// A key frame every 2 s at 25 fps.
	char make[512];
	// Equal -g and -keyint_min with scene cuts off keep key frames exactly 50 frames apart, so no
	// position has more than 49 frames between it and the key frame before it.
	snprintf(make, sizeof(make),
		"ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -t %g -c:v libx264 "
		"-preset veryfast -g 50 -keyint_min 50 -sc_threshold 0 -pix_fmt yuv420p '%s'",
		kClipSeconds, clip.c_str());
	if (run(make) != 0) {
		fprintf(stderr, "cannot make the clip with ffmpeg\n");
		return 1;
	}

	EventList items;
	EventComposant* item = new EventComposant;
	// Must precede the assignments below, which it would wipe. It leaves start at 0, so a time in
	// the edit is also the time in the clip given to ffmpeg.
	memset(static_cast<void*>(item), 0, sizeof(*item));
	item->kind = KIND_VIDEO1;
	item->duration = static_cast<bigtime_t>(kClipSeconds * S);
	item->path = strdup(clip.c_str());
	items.BList::AddItem(item);

	// The fixed seed repeats the same positions from run to run, which keeps results comparable.
	std::mt19937 random(15);
	// The last position is 20 s - 0.1 s = 19.9 s; at 40 ms a frame, pictures still follow it.
	std::uniform_int_distribution<bigtime_t> at(0, item->duration - S / 10);
	std::vector<bigtime_t> times;
	for (int i = 0; i < positions; i++)
		times.push_back(at(random));

	FrameGrabber grabber;
	std::vector<double> ours, theirs;
	int failed = 0;
	for (bigtime_t time : times) {
		// Taking turns, so that both see the same load.
		preview_frame frame;
		bigtime_t began = system_time();
		// A failed grab is still timed and enters the median; the count turns the exit code to 1.
		if (grabber.Grab(&items, time, &frame, nullptr) != B_OK)
			failed++;
		ours.push_back((system_time() - began) / 1000.0);

		char command[512];
		snprintf(command, sizeof(command), "ffmpeg -v error -ss %.6f -i '%s' -frames:v 1 -f null -",
			time / 1e6, clip.c_str());
		// This time includes starting a shell and a new ffmpeg process for each position, while
		// one grabber serves them all.
		began = system_time();
		if (run(command) != 0)
			failed++;
		theirs.push_back((system_time() - began) / 1000.0);
	}
	double a = median(ours), b = median(theirs);
	printf("preview scrub, 1280x720 H.264, key frame every 2 s, %d random positions\n", positions);
	printf("  %-44s %8.1f ms  (target 100 ms)\n", "preview of a new position (median)", a);
	printf("  %-44s %8.1f ms\n", "ffmpeg -ss T -i clip -frames:v 1 (median)", b);
	// Below 1 the preview is faster.
	printf("  %-44s %8.2f\n", "ratio", b > 0 ? a / b : 0);
	printf("  %-44s %8.1f ms / %.1f ms\n", "slowest: preview / ffmpeg",
		*std::max_element(ours.begin(), ours.end()), *std::max_element(theirs.begin(), theirs.end()));
	if (failed > 0)
		printf("  %d grabs or ffmpeg runs failed\n", failed);
	// strdup() allocated the path, so it goes back through free(), while the item still holds the
	// pointer.
	free(item->path);
	delete item;
	// With an error code, remove_all reports a failed cleanup there instead of throwing, and the
	// exit code depends on the measurements alone.
	std::error_code ignored;
	fs::remove_all(folder, ignored);
	return failed > 0 ? 1 : 0;
}
