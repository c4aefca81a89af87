// The preview window in the editor: shown at start, it follows the
// playhead and the changes to the edit without being asked.
#include "AppFixture.h"

#include <unistd.h>

#include <filesystem>

#include "model/EditDocument.h"
#include "model/EventListCopy.h"
#include "model/ItemState.h"
#include "render/OutputTiming.h"
#include "tests/model/TimelineItems.h"
#include "tools/ClipMaker.h"
#include "render/PreviewStream.h"
#include "ui/PreviewFeed.h"
#include "ui/PreviewWin.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"

using namespace edittest;

namespace fs = std::filesystem;

namespace {

constexpr bigtime_t S = 1000000;

std::string
numbered_clip()
{
	const char* base = std::getenv("KESTREL_TEST_TMP");
	fs::path folder = fs::path(base ? base : "/tmp") / ("app-preview-" + std::to_string(getpid()));
	fs::create_directories(folder);
	std::string path = (folder / "count.mkv").string();
	ClipSpec recipe;
	recipe.frames = 150;
	recipe.format = "matroska";
	recipe.codec = "ffv1";
	EXPECT_EQ(write_test_clip(path.c_str(), recipe), B_OK);
	return path;
}

}  // namespace

class PreviewRoutingTest : public AppTest {
protected:
	// The clip's in-point set as the inspector sets it: a request to the
	// edit, then 'PopD'.
	static void SetInPoint(bigtime_t begin)
	{
		app->time_window->Lock();
		EventComposant* item = app->edit->Items()->ItemAt(0);
		item_state after = capture_item_state(item);
		after.source_begin = begin;
		EXPECT_EQ(app->edit->ChangeItem(item, after, "Change Begin"), B_OK);
		app->time_window->Unlock();
	}
	// Waits until the preview has answered every request; the number of
	// the clip's frame it shows, or -1.
	static int64 ShownClipFrame(bigtime_t* shownTime)
	{
		PreviewWin* preview = app->preview_window;
		bool settled = process_gui_events_until([&] {
			preview->Lock();
			bool done = preview->ShownSerial() == preview->Feed()->Requested();
			preview->Unlock();
			return done;
		}, 30 * S);
		EXPECT_TRUE(settled);
		preview->Lock();
		preview_frame frame = preview->Shown();
		*shownTime = preview->ShownTime();
		preview->Unlock();
		if (frame.pixels.empty())
			return -1;
		return read_frame_number(frame.pixels.data(), frame.width, frame.height);
	}
	// The clip's frame (at 25 fps, from `begin`) a render shows at `time`.
	static int64 Expected(bigtime_t time, bigtime_t begin)
	{
		OutputTiming timing;
		int64 index = timing.FramesBefore(time + 1) - 1;
		return frame_shown_at(begin + timing.FrameTime(index), 25);
	}
};

TEST_F(PreviewRoutingTest, FollowsThePlayheadAndTheEdit)
{
	ASSERT_NE(app->preview_window, nullptr);
	EXPECT_STREQ(app->preview_window->Title(), "Preview");
	EXPECT_FALSE(app->preview_window->IsHidden());

	std::string clip = numbered_clip();
	EventList* items = new EventList;
	items->BList::AddItem(new_clip(KIND_VIDEO1, 0, 5 * S, 0, clip));
	app->ReplaceTimeline(items);
	process_gui_events();

	struct Step {
		const char* what;
		bigtime_t playhead;  // -1: left where it is
		bigtime_t begin;     // the clip's in-point after the step
	};
	const Step steps[] = {
		{"playhead moved", 2 * S, 0},
		{"playhead dragged on", 3 * S + S / 3, 0},
		{"in-point changed in the inspector", -1, S},
		{"playhead back to the start", 0, S},
	};
	bigtime_t playhead = 0;
	for (const Step& step : steps) {
		SCOPED_TRACE(step.what);
		TimeView* view = app->time_window->time_view;
		if (step.playhead >= 0) {
			app->time_window->Lock();
			view->SetPlayhead(step.playhead);
			app->time_window->Unlock();
			playhead = step.playhead;
		} else {
			SetInPoint(step.begin);
			Send('PopD');
		}
		process_gui_events();
		bigtime_t shownTime = -1;
		int64 shown = ShownClipFrame(&shownTime);
		EXPECT_EQ(shownTime, playhead);
		EXPECT_EQ(shown, Expected(playhead, step.begin));
	}
}

// Space plays the edit at normal speed as one stream; a seek while playing
// (the playback clock set elsewhere) and an edit start it again from the
// playhead, the playhead's own ticks do not; Space again stops it and the
// one-frame preview shows the time it stopped at.
TEST_F(PreviewRoutingTest, PlaybackAtNormalSpeedIsOneStreamRestartedBySeeksAndEdits)
{
	std::string clip = numbered_clip();
	EventList* items = new EventList;
	items->BList::AddItem(new_clip(KIND_VIDEO1, 0, 5 * S, 0, clip));
	app->ReplaceTimeline(items);
	process_gui_events();
	TimeView* view = app->time_window->time_view;
	PreviewWin* preview = app->preview_window;
	auto stream = [&] {
		preview->Lock();
		PreviewStream* current = preview->Stream();
		preview->Unlock();
		return current;
	};
	auto started = [&] {
		preview->Lock();
		int64 count = preview->StreamsStarted();
		preview->Unlock();
		return count;
	};
	auto playhead = [&] {
		app->time_window->Lock();
		bigtime_t time = view->playhead;
		app->time_window->Unlock();
		return time;
	};
	auto playing = [&] {
		app->time_window->Lock();
		bool on = view->IsPlaying();
		app->time_window->Unlock();
		return on;
	};
	// The stream starts at the playhead when it is asked for: not before
	// `from`, not after the playhead now.
	auto expect_start = [&](bigtime_t from) {
		ASSERT_NE(stream(), nullptr);
		OutputTiming timing;
		EXPECT_GE(stream()->FirstIndex(), timing.FramesBefore(from + 1) - 1);
		EXPECT_LE(stream()->FirstIndex(), timing.FramesBefore(playhead() + 1) - 1);
	};
	const int64 before = started();

	app->time_window->Lock();
	view->SetPlayhead(S);
	view->TogglePlayback();
	EXPECT_EQ(view->PlaybackSpeed(), 1.0);
	app->time_window->Unlock();
	ASSERT_TRUE(process_gui_events_until([&] { return stream() != nullptr; }, 5 * S));
	expect_start(S);
	// The playhead's ticks go on, and the same stream plays.
	process_gui_events_until([] { return false; }, S / 3);
	if (!playing())
		GTEST_SKIP() << "too slow here for real-time playback";
	EXPECT_EQ(started(), before + 1);

	app->time_window->Lock();
	view->SeekTo(2 * S);
	app->time_window->Unlock();
	process_gui_events();
	EXPECT_EQ(started(), before + 2);
	expect_start(2 * S);
	int64 seekFirst = stream()->FirstIndex();

	if (!playing())
		GTEST_SKIP() << "too slow here for real-time playback";
	SetInPoint(S / 2);
	Send('PopD');
	EXPECT_EQ(started(), before + 3);
	ASSERT_NE(stream(), nullptr);
	EXPECT_GE(stream()->FirstIndex(), seekFirst);

	app->time_window->Lock();
	bool stopped = view->IsPlaying();
	if (stopped)
		view->TogglePlayback();
	bigtime_t stoppedAt = view->playhead;
	app->time_window->Unlock();
	if (!stopped)
		GTEST_SKIP() << "too slow here for real-time playback";
	process_gui_events();
	EXPECT_EQ(stream(), nullptr);
	bigtime_t shownTime = -1;
	int64 shown = ShownClipFrame(&shownTime);
	EXPECT_EQ(shownTime, stoppedAt);
	EXPECT_EQ(shown, Expected(stoppedAt, S / 2));
}

// The shuttle keys play as streams too: each new speed (L L: 2, L L L: 4,
// J: backwards at normal speed) starts one at the playhead at that speed,
// the playhead's ticks at one speed do not; K stops it.
TEST_F(PreviewRoutingTest, EveryShuttleSpeedIsOneStreamAtThatSpeed)
{
	std::string clip = numbered_clip();
	EventList* items = new EventList;
	items->BList::AddItem(new_clip(KIND_VIDEO1, 0, 5 * S, 0, clip));
	app->ReplaceTimeline(items);
	process_gui_events();
	TimeView* view = app->time_window->time_view;
	PreviewWin* preview = app->preview_window;
	auto speed = [&] {
		preview->Lock();
		PreviewStream* current = preview->Stream();
		int32 step = current != nullptr ? current->Speed() : 0;
		preview->Unlock();
		return step;
	};
	auto started = [&] {
		preview->Lock();
		int64 count = preview->StreamsStarted();
		preview->Unlock();
		return count;
	};
	auto press = [&](int direction) {
		app->time_window->Lock();
		view->Shuttle(direction);
		app->time_window->Unlock();
		process_gui_events();
	};
	app->time_window->Lock();
	view->SetPlayhead(S);
	app->time_window->Unlock();
	const int64 before = started();
	struct Step {
		int direction;
		int32 speed;  // of the stream after the key, 0: none
	};
	const Step steps[] = {{+1, 1}, {+1, 2}, {+1, 4}, {-1, -1}, {-1, -2}, {0, 0}};
	int64 streams = 0;
	for (const Step& step : steps) {
		SCOPED_TRACE(step.speed);
		press(step.direction);
		ASSERT_TRUE(process_gui_events_until([&] { return speed() == step.speed; }, 5 * S));
		if (step.speed != 0)
			streams++;
		EXPECT_EQ(started(), before + streams);
	}
	// Ticks while shuttling start no stream of their own.
	press(+1);
	press(+1);
	ASSERT_TRUE(process_gui_events_until([&] { return speed() == 2; }, 5 * S));
	const int64 shuttling = started();
	process_gui_events_until([] { return false; }, S / 4);
	EXPECT_EQ(started(), shuttling);
	press(0);
}
