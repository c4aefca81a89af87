// How long from Space to the first samples of the edit's sound handed to
// the sound output (a recording output, so no device's buffer counts): the
// key's handling, the sound plan of the edit, the mixer opening and decoding
// the clips, and the feeder's first block. Beside it in the same run, the
// reference: the same sound started on the sound player directly from a
// plan made beforehand. The timeline makes its plan once per version of
// the edit: the first run of a row includes it (its worst figure).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "platform/interface/InterfaceTesting.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"
#include "platform/media/SoundOutputs.h"
#include "platform/support/Diagnostics.h"
#include "render/PlaybackSound.h"
#include "render/SoundPlan.h"
#include "tools/ClipMaker.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"

namespace fs = std::filesystem;
using namespace interface_testing;

namespace {

constexpr int kRuns = 20;
constexpr bigtime_t kItemLength = 2000000;

EventList* make_clips(int count, const std::string& path)
{
	EventList* list = new EventList;
	for (int i = 0; i < count; i++) {
		EventComposant* item = new EventComposant;
		std::memset(static_cast<void*>(item), 0, sizeof(*item));
		item->kind = i % 2 ? KIND_VIDEO2 : KIND_VIDEO1;
		item->start = bigtime_t(i) * kItemLength;
		item->duration = kItemLength;
		item->path = strdup(path.c_str());
		list->AddItem(item);
	}
	return list;
}

struct figures {
	double median, worst;
};

// Runs `start` and waits until `queued` says samples are there.
figures measure(const std::function<void()>& start, const std::function<bool()>& queued,
	const std::function<void()>& stop, const std::function<void()>& drain)
{
	std::vector<double> times;
	for (int i = 0; i < kRuns; i++) {
		const bigtime_t begin = system_time();
		start();
		while (!queued() && system_time() - begin < 5000000)
			snooze(100);
		times.push_back(double(system_time() - begin) / 1000.0);
		stop();
		drain();
	}
	std::sort(times.begin(), times.end());
	return {times[times.size() / 2], times.back()};
}

void print_row(const char* what, const figures& f)
{
	std::printf("%-58s %9.2f %9.2f\n", what, f.median, f.worst);
}

}  // namespace

int main()
{
	if (getenv("QT_QPA_PLATFORM") == nullptr)
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
	set_diagnostics_enabled(false);
	fs::path folder = fs::temp_directory_path() / ("kestrel-bench-playstart-" + std::to_string(getpid()));
	fs::create_directories(folder);
	const std::string clip = (folder / "tone.mkv").string();
	ClipSpec recipe;
	recipe.width = 320;
	recipe.height = 240;
	recipe.frames = 50;
	recipe.sample_rate = 48000;
	recipe.tone_level = 0.5f;
	if (write_test_clip(clip.c_str(), recipe) != B_OK) {
		std::fprintf(stderr, "cannot write %s\n", clip.c_str());
		return 1;
	}

	TimeWin* window = new TimeWin;
	window->Show();
	process_gui_events();
	TimeView* view = window->time_view;
	auto output = std::make_unique<RecordingSoundOutput>();
	RecordingSoundOutput* recorder = output.get();
	auto sound = std::make_shared<PlaybackSound>(std::move(output));
	const int32 capacity = sound->Player().FramesFree();
	auto queued = [&] { return sound->Player().FramesFree() < capacity; };
	// The output takes what a stop left queued, so the next run starts empty.
	auto drain = [&] { recorder->Advance(capacity); };

	std::printf("from the start of playback to the first samples handed over, %d runs, ms\n",
		kRuns);
	std::printf("%-58s %9s %9s\n", "", "median", "worst");
	for (int count : {1, 200}) {
		window->Lock();
		view->SetSound(sound);
		view->ReplaceItems(make_clips(count, clip));
		window->Unlock();
		std::unique_ptr<EventList, void (*)(EventList*)> copy(copy_event_list(view->Items()),
			delete_event_list);
		const sound_plan plan = plan_timeline_sound(copy.get(), frame_rate(), 48000, 2);
		std::string what = "reference: PlaybackSound::Play, " + std::to_string(count)
			+ (count == 1 ? " clip" : " clips");
		print_row(what.c_str(), measure([&] { sound->Play(plan, 48000 / 2); }, queued,
			[&] { sound->Stop(); }, drain));
		// Each run from another place, so no run is served by the one before.
		bigtime_t at = kItemLength / 4;
		what = "Space on the timeline, " + std::to_string(count) + (count == 1 ? " clip" : " clips");
		print_row(what.c_str(), measure(
			[&] {
				window->Lock();
				view->SetPlayhead(at);
				view->KeyDown(" ", 1);
				window->Unlock();
			},
			queued,
			[&] {
				window->Lock();
				view->KeyDown(" ", 1);
				window->Unlock();
				at = (at + kItemLength / 3) % (bigtime_t(count) * kItemLength);
			},
			drain));
	}

	window->Lock();
	view->SetSound(nullptr);
	window->Quit();
	process_gui_events();
	fs::remove_all(folder);
	return 0;
}
