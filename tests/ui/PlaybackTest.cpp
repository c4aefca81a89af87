// Playback: the playhead follows a clock from where it started, so late
// ticks skip frames but never slow it down; Space starts and stops it.
#include <gtest/gtest.h>

#include "model/MessageCodes.h"
#include "tests/ui/TimelineFixture.h"
#include "ui/PlaybackClock.h"

namespace {

constexpr bigtime_t S = 1000000;

TEST(PlaybackClock, TimeFollowsTheClockFromTheStartAndStopsAtTheEnd)
{
	struct Case {
		bigtime_t from, end, started, now;
		bigtime_t time;
		bool ended;
	};
	const Case cases[] = {
		{0, 5 * S, 100, 100, 0, false},
		{0, 5 * S, 100, 100 + S, S, false},
		// A late reading moves it further: frames are dropped, not time.
		{2 * S, 5 * S, 7 * S, 7 * S + 33366, 2 * S + 33366, false},
		{2 * S, 5 * S, 7 * S, 9 * S + 1, 4 * S + 1, false},
		{2 * S, 5 * S, 7 * S, 10 * S, 5 * S, true},
		{2 * S, 5 * S, 7 * S, 60 * S, 5 * S, true},
		// A reading before the start (a clock that went back) stays put.
		{2 * S, 5 * S, 7 * S, 6 * S, 2 * S, false},
		// An end before the start is the start.
		{3 * S, S, 0, S, 3 * S, true},
	};
	for (const Case& c : cases) {
		PlaybackClock clock;
		EXPECT_FALSE(clock.Playing());
		clock.Start(c.from, c.end, c.started);
		EXPECT_TRUE(clock.Playing());
		EXPECT_EQ(clock.TimeAt(c.now), c.time) << c.from << " " << c.now;
		EXPECT_EQ(clock.Ended(c.now), c.ended) << c.from << " " << c.now;
		clock.Stop();
		EXPECT_FALSE(clock.Playing());
	}
}

class PlaybackKeysTest : public TimelineTest {
protected:
	// Read under the window's lock: the ticks move it on the window thread.
	bigtime_t Playhead()
	{
		window->Lock();
		bigtime_t time = view->playhead;
		window->Unlock();
		return time;
	}
	bool Playing()
	{
		window->Lock();
		bool playing = view->IsPlaying();
		window->Unlock();
		return playing;
	}
	void Space()
	{
		key_down(view, " ");
		process_gui_events();
	}
};

TEST_F(PlaybackKeysTest, SpacePlaysFromThePlayheadInRealTimeAndStops)
{
	DropAt(ClipDrag(Clip("play.mov"), 4 * S), 0, 45);
	view->SetPlayhead(S);
	process_gui_events();
	bigtime_t pressed = system_time();
	Space();
	ASSERT_TRUE(Playing());
	ASSERT_TRUE(process_gui_events_until([&] { return Playhead() >= S + S / 4; }, 5 * S));
	// Never ahead of the clock.
	EXPECT_LE(Playhead() - S, system_time() - pressed);
	int moves = app->Count(MSG_PLAYHEAD_MOVED);
	EXPECT_GT(moves, 1);

	Space();
	EXPECT_FALSE(Playing());
	bigtime_t stopped = Playhead();
	snooze(150000);
	process_gui_events();
	EXPECT_EQ(Playhead(), stopped);
}

TEST_F(PlaybackKeysTest, PlaybackStopsAtTheEndAndStartsOverFromThere)
{
	DropAt(ClipDrag(Clip("short.mov"), S), 0, 45);
	view->SetPlayhead(S - S / 5);
	process_gui_events();
	Space();
	ASSERT_TRUE(process_gui_events_until([&] { return !Playing(); }, 5 * S));
	EXPECT_EQ(Playhead(), S);
	// At the end, Space plays from the start.
	Space();
	EXPECT_TRUE(Playing());
	EXPECT_LT(Playhead(), S / 2);
	Space();
}

}  // namespace
