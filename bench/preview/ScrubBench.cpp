// Scrubbing: the time from a new playhead position to the preview's picture
// there at 1280x720 output (median and 95th percentile over random positions
// of a 1280x720 H.264 clip with a key frame every 2 s), with the page faults
// of each picture; beside, in the same run and taking turns, a preview that
// keeps nothing between pictures (a new grabber for each) and
// `ffmpeg -ss T -i clip -frames:v 1` taking the same frames.
#include <sys/resource.h>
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
#include "model/EventListCopy.h"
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

double
percentile(std::vector<double> values, double p)
{
	if (values.empty())
		return 0;
	std::sort(values.begin(), values.end());
	size_t at = static_cast<size_t>(p * double(values.size() - 1) + 0.5);
	return values[std::min(at, values.size() - 1)];
}

int
run(const std::string& command)
{
	return std::system(command.c_str());
}

long
page_faults()
{
	rusage usage {};
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_minflt + usage.ru_majflt;
}

struct series {
	std::vector<double> ms;
	std::vector<double> faults;
};

// One picture by `grab`, timed, with the page faults it made.
template <typename Grab>
void
measure(series* into, Grab grab)
{
	long faults = page_faults();
	bigtime_t began = system_time();
	grab();
	into->ms.push_back((system_time() - began) / 1000.0);
	into->faults.push_back(double(page_faults() - faults));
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
	memset(static_cast<void*>(item), 0, sizeof(*item));
	item->kind = KIND_VIDEO1;
	item->duration = static_cast<bigtime_t>(kClipSeconds * S);
	item->path = strdup(clip.c_str());
	items.BList::AddItem(item);
	// One version of the edit: every picture shows the same snapshot.
	std::shared_ptr<const EventList> snapshot = snapshot_event_list(&items);

	std::mt19937 random(15);
	std::uniform_int_distribution<bigtime_t> at(0, item->duration - S / 10);
	std::vector<bigtime_t> times;
	for (int i = 0; i < positions; i++)
		times.push_back(at(random));

	output_format hd;
	hd.width = 1280;
	hd.height = 720;
	hd.rate = frame_rate{25, 1};
	FrameGrabber grabber;
	grabber.SetOutputFormat(hd);
	series ours, fresh, theirs;
	int failed = 0;
	// The first picture opens the clip: not a scrub.
	{
		preview_frame frame;
		if (grabber.Grab(snapshot, 0, &frame, nullptr) != B_OK)
			failed++;
	}
	// KESTREL_BENCH_REFERENCES=0 leaves the references out (to profile the preview alone).
	const bool references = !getenv("KESTREL_BENCH_REFERENCES")
		|| strcmp(getenv("KESTREL_BENCH_REFERENCES"), "0") != 0;
	for (bigtime_t time : times) {
		// Taking turns, so that all three see the same load.
		measure(&ours, [&] {
			preview_frame frame;
			if (grabber.Grab(snapshot, time, &frame, nullptr) != B_OK)
				failed++;
		});
		if (!references)
			continue;
		measure(&fresh, [&] {
			FrameGrabber once;
			once.SetOutputFormat(hd);
			preview_frame frame;
			if (once.Grab(snapshot_event_list(&items), time, &frame, nullptr) != B_OK)
				failed++;
		});
		char command[512];
		snprintf(command, sizeof(command), "ffmpeg -v error -ss %.6f -i '%s' -frames:v 1 -f null -",
			time / 1e6, clip.c_str());
		bigtime_t began = system_time();
		if (run(command) != 0)
			failed++;
		theirs.ms.push_back((system_time() - began) / 1000.0);
	}
	double load[3] = {0, 0, 0};
	getloadavg(load, 3);
	printf("preview scrub, 1280x720 H.264 clip, key frame every 2 s, 1280x720 output, "
		"%d random positions (load average %.1f)\n", positions, load[0]);
	printf("  %-44s %9s %9s %12s\n", "", "median", "p95", "page faults");
	printf("  %-44s %6.1f ms %6.1f ms %12.0f   (target 50 ms / 80 ms)\n",
		"preview, a new position", median(ours.ms), percentile(ours.ms, 0.95), median(ours.faults));
	printf("  %-44s %6.1f ms %6.1f ms %12.0f\n", "reference: preview keeping nothing",
		median(fresh.ms), percentile(fresh.ms, 0.95), median(fresh.faults));
	printf("  %-44s %6.1f ms %6.1f ms\n", "reference: ffmpeg -ss T -i clip -frames:v 1",
		median(theirs.ms), percentile(theirs.ms, 0.95));
	if (failed > 0)
		printf("  %d grabs or ffmpeg runs failed\n", failed);
	snapshot.reset();
	free(item->path);
	delete item;
	std::error_code ignored;
	fs::remove_all(folder, ignored);
	return failed > 0 ? 1 : 0;
}
