// Playback: a two-track edit of 1280x720 H.264 clips with a Cross Fader,
// played for ~10 s through the preview's stream on the real-time clock at
// 29.97 fps. Frames shown and dropped, wall time and CPU seconds, at the
// default 320x240 output and at 1280x720; beside, in the same run, the same
// frames rendered as fast as the stream makes them, and ffmpeg decoding the
// same stretch of both sources.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "model/EventComposant.h"
#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "platform/kernel/OS.h"
#include "platform/support/Diagnostics.h"
#include "render/OutputTiming.h"
#include "render/PreviewStream.h"

namespace fs = std::filesystem;

namespace {

constexpr bigtime_t S = 1000000;
constexpr int32 kCrossFader = 0;

double
cpu_seconds(int who)
{
	rusage usage;
	getrusage(who, &usage);
	return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
		+ usage.ru_stime.tv_usec / 1e6;
}

EventComposant*
add_item(EventList* items, int32 kind, bigtime_t start, bigtime_t duration)
{
	EventComposant* item = new EventComposant;
	memset(static_cast<void*>(item), 0, sizeof(*item));
	item->kind = kind;
	item->start = start;
	item->duration = duration;
	items->BList::AddItem(item);
	return item;
}

struct measured {
	double start = 0;  // to the first frame shown
	double longest = 0;  // the longest wait for a frame after the first
	int64 shown = 0;
	int64 dropped = 0;
	double wall = 0;
	double cpu = 0;
	status_t status = B_OK;
	std::string error;
};

// Plays on the real-time clock to the end.
measured
play(EventList* edit, const output_format& format)
{
	measured m;
	double cpu = cpu_seconds(RUSAGE_SELF);
	bigtime_t began = system_time();
	std::atomic<bigtime_t> firstShown{0};
	PreviewStream stream(snapshot_event_list(edit), 0, format, nullptr, [&] {
		bigtime_t none = 0;
		firstShown.compare_exchange_strong(none, system_time());
	});
	stream.WaitFinished(50 * S);
	m.start = (firstShown - began) / 1e6;
	m.wall = (system_time() - began) / 1e6;
	m.cpu = cpu_seconds(RUSAGE_SELF) - cpu;
	m.shown = stream.Shown();
	m.dropped = stream.Dropped();
	m.status = stream.Status();
	m.error = stream.ErrorText();
	return m;
}

// The same frames taken as soon as the stream makes them: a clock that
// always reads the next frame's time.
measured
as_fast_as_possible(EventList* edit, const output_format& format)
{
	measured m;
	PreviewStream::options choice;
	choice.presenter = false;
	double cpu = cpu_seconds(RUSAGE_SELF);
	bigtime_t began = system_time();
	PreviewStream stream(snapshot_event_list(edit), 0, format, nullptr, nullptr, choice);
	OutputTiming timing(0, format.rate);
	bigtime_t last = system_time();
	for (int64 k = 0; stream.WaitQueued(1, 20 * S) && !stream.Finished(); k++) {
		bigtime_t now = system_time();
		if (k > 0)
			m.longest = std::max(m.longest, (now - last) / 1e6);
		last = now;
		stream.Present(timing.FrameTime(k));
	}
	m.wall = (system_time() - began) / 1e6;
	m.cpu = cpu_seconds(RUSAGE_SELF) - cpu;
	m.shown = stream.Shown();
	m.dropped = stream.Dropped();
	m.status = stream.Status();
	m.error = stream.ErrorText();
	return m;
}

}  // namespace

int main()
{
	set_diagnostics_enabled(false);
	double seconds = getenv("KESTREL_BENCH_SECONDS") ? atof(getenv("KESTREL_BENCH_SECONDS")) : 10;
	fs::path folder = fs::temp_directory_path() / ("kestrel-bench-play-" + std::to_string(getpid()));
	fs::create_directories(folder);
	std::string a = (folder / "a.mp4").string(), b = (folder / "b.mp4").string();
	// Moving patterns with grain, as a camera's pictures have.
	const char* patterns[] = {"testsrc2", "smptehdbars"};
	const std::string* paths[] = {&a, &b};
	for (int i = 0; i < 2; i++) {
		char make[512];
		snprintf(make, sizeof(make),
			"ffmpeg -v error -y -f lavfi -i %s=size=1280x720:rate=30000/1001,noise=alls=12:allf=t "
			"-t %g -c:v libx264 "
			"-preset veryfast -g 60 -keyint_min 60 -sc_threshold 0 -pix_fmt yuv420p '%s'",
			patterns[i], seconds, paths[i]->c_str());
		if (std::system(make) != 0) {
			fprintf(stderr, "cannot make the clips with ffmpeg\n");
			return 1;
		}
	}

	// Track 1 for the first 60 %, track 2 from 40 % to the end, a Cross
	// Fader over the 20 % where both play.
	const bigtime_t length = static_cast<bigtime_t>(seconds * S);
	EventList edit;
	EventComposant* first = add_item(&edit, KIND_VIDEO1, 0, length * 6 / 10);
	first->path = strdup(a.c_str());
	EventComposant* second = add_item(&edit, KIND_VIDEO2, length * 4 / 10, length * 6 / 10);
	second->path = strdup(b.c_str());
	add_item(&edit, KIND_TRANSITION, length * 4 / 10, length * 2 / 10)->effect_type = kCrossFader;

	printf("preview playback, two 1280x720 H.264 tracks with a Cross Fader, %.0f s at 29.97 fps\n",
		seconds);
	int failed = 0;
	const int32 sizes[][2] = {{320, 240}, {1280, 720}};
	for (const auto& size : sizes) {
		output_format format;
		format.width = size[0];
		format.height = size[1];
		measured played = play(&edit, format);
		measured fast = as_fast_as_possible(&edit, format);
		int64 frames = played.shown + played.dropped;
		printf("  output %dx%d\n", format.width, format.height);
		printf("    %-40s %5lld of %lld shown, %lld dropped%s\n", "played on the real-time clock",
			static_cast<long long>(played.shown), static_cast<long long>(frames),
			static_cast<long long>(played.dropped), played.dropped > 0 ? "  missed (target 0)" : "");
		printf("    %-40s %6.2f s wall, %6.2f s CPU (%.0f %% of a core), first frame after %.0f ms\n",
			"", played.wall, played.cpu, played.wall > 0 ? 100 * played.cpu / played.wall : 0,
			played.start * 1000);
		printf("    %-40s %6.2f s wall, %6.2f s CPU: %.1f fps%s\n", "reference: same frames, no clock",
			fast.wall, fast.cpu, fast.wall > 0 ? fast.shown / fast.wall : 0,
			fast.wall > 0 && fast.shown / fast.wall < 29.97 ? "  missed (below 29.97)" : "");
		printf("    %-40s %6.0f ms (at a cut: the queue's frames must cover it)\n",
			"  longest wait for one frame", fast.longest * 1000);
		for (const measured* m : {&played, &fast}) {
			if (m->status != B_OK) {
				printf("    failed: %s\n", m->error.c_str());
				failed++;
			}
		}
	}
	// A stop or a seek while playing: the time to end a stream under way.
	{
		double longest = 0;
		for (bigtime_t after : {S / 2, S, 3 * S / 2}) {
			auto stream = std::make_unique<PreviewStream>(snapshot_event_list(&edit),
				length * 3 / 10, output_format(), nullptr, nullptr);
			snooze(after);
			bigtime_t stop = system_time();
			stream.reset();
			longest = std::max(longest, (system_time() - stop) / 1e3);
		}
		printf("  %-42s %6.1f ms (longest of 3, across a cut)\n", "a stream ended while playing", longest);
	}
	char decode[1024];
	snprintf(decode, sizeof(decode), "ffmpeg -v error -i '%s' -i '%s' -map 0:v -f null - -map 1:v -f null -",
		a.c_str(), b.c_str());
	double cpu = cpu_seconds(RUSAGE_CHILDREN);
	bigtime_t began = system_time();
	if (std::system(decode) != 0)
		failed++;
	double wall = (system_time() - began) / 1e6;
	printf("  %-42s %6.2f s wall, %6.2f s CPU (both sources, %.0f s each)\n",
		"reference: ffmpeg decoding the sources", wall, cpu_seconds(RUSAGE_CHILDREN) - cpu, seconds);

	for (EventComposant* item : {first, second})
		free(item->path);
	for (int32 i = 0; i < edit.CountItems(); i++)
		delete edit.ItemAt(i);
	std::error_code ignored;
	fs::remove_all(folder, ignored);
	return failed > 0 ? 1 : 0;
}
