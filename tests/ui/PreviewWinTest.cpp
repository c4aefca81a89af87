// The preview's worker and window: requests made while a picture is being
// made coalesce into the newest one, and the window ends up showing the
// picture of the last time asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

#include "model/EventListCopy.h"
#include "platform/interface/Application.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/InterfaceTesting.h"
#include "render/FrameGrabber.h"
#include "render/OutputTiming.h"
#include "render/PreviewStream.h"
#include "tests/model/TimelineItems.h"
#include "tests/render/MovieFixtures.h"
#include "tools/ClipMaker.h"
#include "ui/PreviewFeed.h"
#include "ui/PreviewWin.h"

using namespace edittest;

using namespace interface_testing;

namespace {

namespace fs = std::filesystem;
constexpr bigtime_t S = 1000000;

// A grab that waits at a gate and notes the times it was asked for.
struct GatedGrab {
	std::mutex lock;
	std::vector<bigtime_t> times;
	std::atomic<bool> open{false};
	std::atomic<int> entered{0};

	status_t operator()(const std::shared_ptr<const EventList>& items, bigtime_t time,
		preview_frame* frame, std::string*)
	{
		entered++;
		while (!open)
			snooze(1000);
		std::lock_guard<std::mutex> guard(lock);
		times.push_back(time);
		frame->index = items->CountItems();
		return B_OK;
	}
};

std::shared_ptr<const EventList>
snapshot(int32 items)
{
	EventList* list = new EventList;
	for (int32 i = 0; i < items; i++)
		list->BList::AddItem(new_clip(KIND_VIDEO1, i * S, S, 0, "clip.mkv"));
	return share_event_list(list);
}

TEST(PreviewFeed, RequestsDuringAGrabCoalesceIntoTheNewest)
{
	struct Case {
		const char* name;
		int burst;  // requests made while the first picture is being made
	};
	const Case cases[] = {{"none", 0}, {"one", 1}, {"many", 25}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		GatedGrab grab;
		std::atomic<int> ready{0};
		PreviewFeed feed([&](const std::shared_ptr<const EventList>& items, bigtime_t time,
							 preview_frame* frame, std::string* error) {
			return grab(items, time, frame, error);
		},
			[&] { ready++; });
		feed.Request(snapshot(1), 0);
		ASSERT_TRUE(process_gui_events_until([&] { return grab.entered == 1; }, 5 * S));
		for (int i = 1; i <= c.burst; i++)
			feed.Request(snapshot(i + 1), i * 1000);
		grab.open = true;
		ASSERT_TRUE(feed.WaitIdle(5 * S));

		std::vector<bigtime_t> expected = {0};
		if (c.burst > 0)
			expected.push_back(c.burst * 1000);
		EXPECT_EQ(grab.times, expected);
		EXPECT_EQ(feed.Requested(), 1 + c.burst);
		EXPECT_EQ(feed.Made(), static_cast<int64>(expected.size()));
		EXPECT_EQ(ready.load(), static_cast<int>(expected.size()));
		PreviewFeed::result latest = feed.Latest();
		EXPECT_EQ(latest.serial, 1 + c.burst);
		EXPECT_EQ(latest.time, c.burst * 1000);
		// The newest snapshot was the one grabbed.
		EXPECT_EQ(latest.frame.index, 1 + c.burst);
	}
}

// A request left pending when the feed goes is freed, not made.
TEST(PreviewFeed, PendingRequestIsDroppedWhenTheFeedGoes)
{
	GatedGrab grab;
	{
		PreviewFeed feed([&](const std::shared_ptr<const EventList>& items, bigtime_t time,
							 preview_frame* frame, std::string* error) {
			return grab(items, time, frame, error);
		},
			nullptr);
		feed.Request(snapshot(1), 0);
		ASSERT_TRUE(process_gui_events_until([&] { return grab.entered == 1; }, 5 * S));
		feed.Request(snapshot(2), 5);
		grab.open = true;
	}
	EXPECT_EQ(grab.times, std::vector<bigtime_t>{0});
}

class PreviewWinTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		app = new BApplication("application/x-vnd.kestrel-preview-test");
		app->Launch();
		folder = test_folder() + "/preview";
		fs::create_directories(folder);
		clip = folder + "/count.mkv";
		ClipSpec recipe;
		recipe.frames = 100;
		recipe.format = "matroska";
		recipe.codec = "ffv1";
		ASSERT_EQ(write_test_clip(clip.c_str(), recipe), B_OK);
	}
	static void TearDownTestSuite()
	{
		delete app;
		app = nullptr;
	}

	static BApplication* app;
	static std::string folder, clip;
};

BApplication* PreviewWinTest::app = nullptr;
std::string PreviewWinTest::folder, PreviewWinTest::clip;

// A playhead dragged across the clip: the window settles on the picture of
// the last position, the numbered frame of the clip shown there.
TEST_F(PreviewWinTest, ShowsThePictureOfTheLastTimeAskedFor)
{
	EventList items;
	items.BList::AddItem(new_clip(KIND_VIDEO1, 0, 4 * S, 0, clip));
	PreviewWin* window = new PreviewWin();
	window->Show();
	EXPECT_STREQ(window->Title(), "Preview");
	const bigtime_t drag[] = {S / 10, S / 2, S, 3 * S / 2, 2 * S, 5 * S / 2, 3 * S + S / 5};
	for (bigtime_t time : drag)
		window->ShowTime(snapshot_event_list(&items), time);
	PreviewFeed* feed = window->Feed();
	ASSERT_TRUE(process_gui_events_until([&] {
		window->Lock();
		bool done = window->ShownSerial() == feed->Requested();
		window->Unlock();
		return done;
	}, 30 * S));
	window->Lock();
	EXPECT_LE(feed->Made(), feed->Requested());
	EXPECT_EQ(window->ShownTime(), drag[std::size(drag) - 1]) << window->ErrorText();
	preview_frame shown = window->Shown();
	ASSERT_NE(window->preview_view->Bitmap(), nullptr);
	EXPECT_EQ(window->preview_view->Bitmap()->Bounds().IntegerWidth() + 1, shown.width);
	window->Quit();

	// The output frame shown at the last time shows the clip's frame of
	// that frame's own time.
	ASSERT_EQ(static_cast<size_t>(shown.width) * shown.height, shown.pixels.size());
	OutputTiming timing;
	int64 index = timing.FramesBefore(drag[std::size(drag) - 1] + 1) - 1;
	EXPECT_EQ(shown.index, index);
	EXPECT_EQ(read_frame_number(shown.pixels.data(), shown.width, shown.height),
		frame_shown_at(timing.FrameTime(index), 25));
	for (int32 i = 0; i < items.CountItems(); i++)
		delete_event_item(items.ItemAt(i));
}

// Playing at normal speed: the window shows the stream's frames as they
// fall due (eight of them, or all on a slow machine), in order, the newest
// last, each the clip's frame of its time; a picture the feed made meanwhile
// does not come between; stopping ends the stream at once and the one-frame
// path takes over again.
TEST_F(PreviewWinTest, PlaysAStreamAndStopsAtOnce)
{
	EventList items;
	items.BList::AddItem(new_clip(KIND_VIDEO1, 0, 4 * S, 0, clip));
	PreviewWin* window = new PreviewWin();
	window->Show();
	window->Lock();
	window->ShowTime(snapshot_event_list(&items), S / 5);
	window->Play(snapshot_event_list(&items), S);
	ASSERT_TRUE(window->Streaming());
	window->Unlock();

	OutputTiming timing;
	const int64 first = timing.FramesBefore(S + 1) - 1;
	std::vector<int64> seen;
	auto look = [&] {
		window->Lock();
		const preview_frame& shown = window->Shown();
		if (shown.index >= 0 && (seen.empty() || seen.back() != shown.index)) {
			seen.push_back(shown.index);
			EXPECT_EQ(window->ShownTime(), timing.FrameTime(shown.index));
			EXPECT_EQ(read_frame_number(shown.pixels.data(), shown.width, shown.height),
				frame_shown_at(timing.FrameTime(shown.index), 25)) << "frame " << shown.index;
		}
		window->Unlock();
		return seen.size() >= 8;
	};
	ASSERT_TRUE(process_gui_events_until([&] { return look() || window->Stream()->Finished(); },
		30 * S));
	process_gui_events();
	look();
	// The feed's picture at 0.2 s, made while the stream started, never showed.
	ASSERT_FALSE(seen.empty());
	EXPECT_GE(seen.front(), first);
	EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
	window->Lock();
	ASSERT_NE(window->Stream()->Latest(), nullptr);
	EXPECT_EQ(window->Shown().index, window->Stream()->Latest()->index);
	window->Unlock();

	window->Lock();
	PreviewStream* stream = window->Stream();
	ASSERT_NE(stream, nullptr);
	EXPECT_EQ(stream->Status(), B_OK) << stream->ErrorText();
	bigtime_t began = system_time();
	window->StopPlaying();
	EXPECT_LT(system_time() - began, S);
	EXPECT_FALSE(window->Streaming());
	int64 stopped = window->Shown().index;
	window->Unlock();
	process_gui_events_until([] { return false; }, S / 5);
	window->Lock();
	EXPECT_EQ(window->Shown().index, stopped);
	PreviewFeed* feed = window->Feed();
	window->ShowTime(snapshot_event_list(&items), 2 * S);
	window->Unlock();
	ASSERT_TRUE(process_gui_events_until([&] {
		window->Lock();
		bool done = window->ShownSerial() == feed->Requested();
		window->Unlock();
		return done;
	}, 30 * S));
	window->Lock();
	EXPECT_EQ(window->ShownTime(), 2 * S);
	window->Quit();
	for (int32 i = 0; i < items.CountItems(); i++)
		delete_event_item(items.ItemAt(i));
}

}  // namespace
