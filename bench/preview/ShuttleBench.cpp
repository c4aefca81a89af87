// Shuttle: a 1920x1080 H.264 clip with a key frame every 2 s, played at
// 1x and shuttled at 2x, 4x and 8x forwards and backwards for a few seconds
// of the real-time clock through the preview's stream. Pictures shown a
// second at each speed; beside, in the same run, the same speeds as one
// picture made per clock reading, each one a fresh seek (the preview's
// single pictures), and ffmpeg decoding the clip: shuttling at n times
// speed needs n times 29.97 decoded pictures a second.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "model/EventComposant.h"
#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "platform/kernel/OS.h"
#include "platform/support/Diagnostics.h"
#include "render/FrameGrabber.h"
#include "render/PreviewStream.h"

namespace fs = std::filesystem;

namespace {

constexpr bigtime_t S = 1000000;

// CPU time of the whole process so far, µs: what a picture costs, less
// bent by the load of a shared machine than the time on the clock.
bigtime_t
cpu_time()
{
	rusage usage {};
	getrusage(RUSAGE_SELF, &usage);
	return bigtime_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000
		+ usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

struct measured {
	double rate = 0;  // pictures shown a second
	double cpu = 0;   // CPU ms a picture shown
	double start = 0;  // to the first picture, s
	status_t status = B_OK;
	std::string error;
};

// Where playback at `speed` starts: forwards at the start, backwards at the end.
bigtime_t
start_of(bigtime_t length, int32 speed)
{
	return speed > 0 ? 0 : length - S / 10;
}

// The stream at `speed` on the real-time clock for `window` µs after its first picture.
measured
stream_at(EventList* edit, bigtime_t length, int32 speed, bigtime_t window)
{
	measured m;
	PreviewStream::options choice;
	choice.speed = speed;
	std::atomic<bigtime_t> first{0};
	bigtime_t began = system_time();
	PreviewStream stream(snapshot_event_list(edit), start_of(length, speed), output_format(), nullptr,
		[&] {
			bigtime_t none = 0;
			first.compare_exchange_strong(none, system_time());
		},
		choice);
	while (first == 0 && !stream.Finished() && system_time() - began < 30 * S)
		snooze(1000);
	int64 before = stream.Shown();
	bigtime_t from = system_time();
	bigtime_t cpu = cpu_time();
	snooze(window);
	int64 shown = stream.Shown() - before;
	m.rate = shown / ((system_time() - from) / 1e6);
	m.cpu = shown > 0 ? (cpu_time() - cpu) / 1000.0 / double(shown) : 0;
	m.start = (first - began) / 1e6;
	m.status = stream.Status() == B_CANCELED ? B_OK : stream.Status();
	m.error = stream.ErrorText();
	return m;
}

// A picture made for each clock reading, one after the other.
measured
seek_per_picture(EventList* edit, bigtime_t length, int32 speed, bigtime_t window)
{
	measured m;
	FrameGrabber grabber;
	preview_frame frame;
	const bigtime_t from = start_of(length, speed);
	bigtime_t began = system_time();
	int64 made = 0;
	for (bigtime_t now = began; now - began < window; now = system_time()) {
		bigtime_t time = std::clamp<bigtime_t>(from + (now - began) * speed, 0, length);
		std::string error;
		status_t status = grabber.Grab(snapshot_event_list(edit), time, &frame, &error);
		if (status != B_OK) {
			m.status = status;
			m.error = error;
			break;
		}
		made++;
	}
	m.rate = made / ((system_time() - began) / 1e6);
	return m;
}

}  // namespace

int main()
{
	set_diagnostics_enabled(false);
	const double seconds = 26;
	const bigtime_t window = 3 * S;
	fs::path folder = fs::temp_directory_path() / ("kestrel-bench-shuttle-" + std::to_string(getpid()));
	fs::create_directories(folder);
	std::string clip = (folder / "clip.mp4").string();
	char make[512];
	snprintf(make, sizeof(make),
		"ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30000/1001,noise=alls=12:allf=t "
		"-t %g -c:v libx264 -preset veryfast -g 60 -keyint_min 60 -sc_threshold 0 -pix_fmt yuv420p '%s'",
		seconds, clip.c_str());
	if (std::system(make) != 0) {
		fprintf(stderr, "cannot make the clip with ffmpeg\n");
		return 1;
	}
	const bigtime_t length = static_cast<bigtime_t>(seconds * S);
	EventList edit;
	EventComposant* item = new EventComposant;
	memset(static_cast<void*>(item), 0, sizeof(*item));
	item->kind = KIND_VIDEO1;
	item->duration = length;
	item->path = strdup(clip.c_str());
	edit.BList::AddItem(item);

	printf("preview shuttle, one 1920x1080 H.264 clip (key frame every 2 s), %g s of the clock "
		"at each speed, default output\n", window / 1e6);
	printf("    %-6s %28s %14s %34s\n", "speed", "stream: pictures a second", "CPU ms each",
		"reference: a seek per picture");
	int failed = 0;
	// KESTREL_BENCH_SPEEDS="-8,-4" measures only those.
	std::vector<int32> speeds = {1, 2, 4, 8, -2, -4, -8};
	if (const char* only = getenv("KESTREL_BENCH_SPEEDS")) {
		speeds.clear();
		for (const char* at = only; *at != 0;) {
			char* end = nullptr;
			long speed = strtol(at, &end, 10);
			if (end == at)
				break;
			speeds.push_back(static_cast<int32>(speed));
			at = *end == ',' ? end + 1 : end;
		}
	}
	for (int32 speed : speeds) {
		measured played = stream_at(&edit, length, speed, window);
		measured sought = seek_per_picture(&edit, length, speed, window);
		printf("    %+3dx   %10.1f (first after %4.0f ms)%s %8.1f %26.1f\n", speed, played.rate,
			played.start * 1000, played.rate < 15 ? "  missed" : "        ", played.cpu, sought.rate);
		for (const measured* m : {&played, &sought}) {
			if (m->status != B_OK) {
				printf("    failed: %s\n", m->error.c_str());
				failed++;
			}
		}
	}
	char decode[1024];
	snprintf(decode, sizeof(decode), "ffmpeg -v error -i '%s' -map 0:v -f null -", clip.c_str());
	bigtime_t began = system_time();
	if (std::system(decode) != 0)
		failed++;
	double wall = (system_time() - began) / 1e6;
	printf("    %-40s %6.0f pictures a second (8x needs 240)\n", "reference: ffmpeg decoding the clip",
		wall > 0 ? seconds * 30000 / 1001 / wall : 0);
	free(item->path);
	delete item;
	std::error_code ignored;
	fs::remove_all(folder, ignored);
	return failed > 0 ? 1 : 0;
}
