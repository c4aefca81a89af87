// Playback: the playhead follows a clock from where it started, at its
// speed, so late ticks skip frames but never slow it down; Space starts and
// stops it, J, K and L shuttle backwards, pause and forwards.
#include <gtest/gtest.h>

#include "model/MessageCodes.h"
#include "platform/interface/ScrollBar.h"
#include "ui/TimelineGeometry.h"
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

TEST(PlaybackClock, EverySpeedRunsFromTheStartAndStopsAtTheEndOrAtZero)
{
	struct Case {
		double speed;
		bigtime_t from, end, now;  // started at reading 10 s
		bigtime_t time;
		bool ended;
	};
	const bigtime_t t0 = 10 * S;
	const Case cases[] = {
		{1, 2 * S, 20 * S, t0 + S / 2, 2 * S + S / 2, false},
		{2, 2 * S, 20 * S, t0 + S / 2, 3 * S, false},
		{4, 2 * S, 20 * S, t0 + S / 2, 4 * S, false},
		{8, 2 * S, 20 * S, t0 + S / 2, 6 * S, false},
		{8, 2 * S, 20 * S, t0 + 33366, 2 * S + 8 * 33366, false},
		{-1, 6 * S, 20 * S, t0 + S / 2, 5 * S + S / 2, false},
		{-2, 6 * S, 20 * S, t0 + S / 2, 5 * S, false},
		{-4, 6 * S, 20 * S, t0 + S / 2, 4 * S, false},
		{-8, 6 * S, 20 * S, t0 + S / 2, 2 * S, false},
		// Kept at the end forwards and at the start of the edit backwards.
		{8, 2 * S, 20 * S, t0 + 3 * S, 20 * S, true},
		{2, 2 * S, 20 * S, t0 + 9 * S, 20 * S, true},
		{2, 2 * S, 20 * S, t0 + 9 * S - 1, 20 * S - 2, false},
		{-8, 6 * S, 20 * S, t0 + S, 0, true},
		{-1, 6 * S, 20 * S, t0 + 6 * S, 0, true},
		{-1, 6 * S, 20 * S, t0 + 6 * S - 1, 1, false},
		// A reading before the start stays at the start, either way.
		{-4, 6 * S, 20 * S, t0 - S, 6 * S, false},
		{4, 6 * S, 20 * S, t0 - S, 6 * S, false},
		// Backwards from after the end of the edit.
		{-2, 30 * S, 20 * S, t0 + S, 28 * S, false},
		// Backwards from the start has nowhere to go.
		{-1, 0, 20 * S, t0, 0, true},
	};
	for (const Case& c : cases) {
		PlaybackClock clock;
		EXPECT_EQ(clock.Speed(), 0.0);
		clock.Start(c.from, c.end, t0, c.speed);
		EXPECT_EQ(clock.Speed(), c.speed);
		EXPECT_EQ(clock.TimeAt(c.now), c.time) << c.speed << "x from " << c.from << " at " << c.now;
		EXPECT_EQ(clock.Ended(c.now), c.ended) << c.speed << "x from " << c.from << " at " << c.now;
		clock.Stop();
		EXPECT_EQ(clock.Speed(), 0.0);
	}
}

TEST(PlaybackClock, ASpeedChangeGoesOnFromWhereItIs)
{
	// Readings in order; at some the speed changes. The time before and
	// after each change is the same, and from there it runs at the new speed.
	struct Step {
		bigtime_t now;
		double speed;  // 0: no change
		bigtime_t time;
		bool ended;
	};
	const Step steps[] = {
		{S, 0, 5 * S, false},
		{2 * S, 2, 6 * S, false},
		{2 * S + S / 2, 0, 7 * S, false},
		{3 * S, 8, 8 * S, false},
		{3 * S + S / 4, 0, 10 * S, false},
		{3 * S + S / 4, -1, 10 * S, false},
		{4 * S + S / 4, 0, 9 * S, false},
		{4 * S + S / 4, -4, 9 * S, false},
		{5 * S, 0, 6 * S, false},
		{5 * S, 1, 6 * S, false},
		{6 * S, 0, 7 * S, false},
		// Towards the start at 8x: at 0 after 7 s / 8.
		{6 * S, -8, 7 * S, false},
		{6 * S + 7 * S / 8, 0, 0, true},
		{7 * S, 0, 0, true},
	};
	PlaybackClock clock;
	clock.Start(4 * S, 12 * S, 0);
	for (const Step& s : steps) {
		if (s.speed != 0) {
			bigtime_t before = clock.TimeAt(s.now);
			clock.SetSpeed(s.speed, s.now);
			EXPECT_EQ(clock.TimeAt(s.now), before) << "at " << s.now;
			EXPECT_EQ(clock.Speed(), s.speed);
		}
		EXPECT_EQ(clock.TimeAt(s.now), s.time) << "at " << s.now;
		EXPECT_EQ(clock.Ended(s.now), s.ended) << "at " << s.now;
	}
	// Faster towards the end stops there.
	clock.SetSpeed(4, 8 * S);
	EXPECT_EQ(clock.TimeAt(10 * S), 8 * S);
	EXPECT_EQ(clock.TimeAt(11 * S), 12 * S);
	EXPECT_TRUE(clock.Ended(11 * S));
}

TEST(PlaybackClock, ShuttleKeysDoubleTheWayTheyPlayAndTurnAtNormalSpeed)
{
	struct Case {
		double speed;
		int direction;
		double next;
	};
	const Case cases[] = {
		{0, 1, 1}, {1, 1, 2}, {2, 1, 4}, {4, 1, 8}, {8, 1, 8},
		{0, -1, -1}, {-1, -1, -2}, {-2, -1, -4}, {-4, -1, -8}, {-8, -1, -8},
		{-1, 1, 1}, {-8, 1, 1}, {1, -1, -1}, {8, -1, -1},
		{4, 0, 0}, {-2, 0, 0}, {0, 0, 0},
	};
	for (const Case& c : cases)
		EXPECT_EQ(shuttle_speed(c.speed, c.direction), c.next) << c.speed << " " << c.direction;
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
	double Speed()
	{
		window->Lock();
		double speed = view->PlaybackSpeed();
		window->Unlock();
		return speed;
	}
	void Space() { Press(" "); }
	void Press(const char* key)
	{
		key_down(view, key);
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

TEST_F(PlaybackKeysTest, JAndLShuttleFasterOnEachPressAndTurnAtNormalSpeed)
{
	DropAt(ClipDrag(Clip("shuttle.mov"), 60 * S), 0, 45);
	view->SetPlayhead(30 * S);
	process_gui_events();
	EXPECT_EQ(Speed(), 0.0);
	struct {
		const char* key;
		double speed;
	} const presses[] = {
		{"l", 1}, {"l", 2}, {"L", 4}, {"l", 8}, {"l", 8},  // no faster than 8
		{"j", -1}, {"j", -2}, {"J", -4}, {"j", -8}, {"j", -8},
		{"l", 1}, {"j", -1}, {"l", 1},
		{"k", 0},
		{"j", -1}, {"l", 1}, {"l", 2},
		{" ", 0},   // Space stops whatever plays
		{" ", 1},   // and plays forwards at normal speed
		{"j", -1}, {" ", 0},
	};
	for (const auto& p : presses) {
		Press(p.key);
		EXPECT_EQ(Speed(), p.speed) << "after " << p.key;
		EXPECT_EQ(view->IsPlaying(), p.speed != 0) << "after " << p.key;
	}
}

TEST_F(PlaybackKeysTest, ThePlayheadRunsAtTheSpeedAndKPausesWhereItIs)
{
	DropAt(ClipDrag(Clip("speed.mov"), 60 * S), 0, 45);
	view->SetPlayhead(20 * S);
	process_gui_events();
	// Backwards at 4x: it goes down, never faster than the clock allows.
	bigtime_t pressed = system_time();
	Press("j");
	Press("j");
	Press("j");
	ASSERT_EQ(Speed(), -4.0);
	ASSERT_TRUE(process_gui_events_until([&] { return Playhead() <= 19 * S; }, 5 * S));
	EXPECT_LE(20 * S - Playhead(), 4 * (system_time() - pressed));

	Press("k");
	EXPECT_FALSE(Playing());
	bigtime_t paused = Playhead();
	snooze(150000);
	process_gui_events();
	EXPECT_EQ(Playhead(), paused);

	// K while stopped changes nothing.
	int moves = app->Count(MSG_PLAYHEAD_MOVED);
	Press("k");
	snooze(100000);
	process_gui_events();
	EXPECT_FALSE(Playing());
	EXPECT_EQ(Playhead(), paused);
	EXPECT_EQ(app->Count(MSG_PLAYHEAD_MOVED), moves);

	// L plays forwards from where it paused.
	Press("l");
	Press("l");
	ASSERT_TRUE(process_gui_events_until([&] { return Playhead() >= paused + S / 2; }, 5 * S));
	Press("k");
}

TEST_F(PlaybackKeysTest, TheViewPagesOnToKeepAPlayingPlayheadInSight)
{
	DropAt(ClipDrag(Clip("long.mov"), 600 * S), 0, 45);
	process_gui_events();
	BRect bounds = view->Bounds();
	ASSERT_EQ(bounds.left, 0);
	// Just before the right edge, then forwards at 8x past it.
	bigtime_t edge = bigtime_t(bounds.right) * S / view->scale;
	view->SetPlayhead(edge - S / 2);
	process_gui_events();
	for (int i = 0; i < 4; i++)
		Press("l");
	ASSERT_TRUE(process_gui_events_until([&] { return Playhead() > edge + S; }, 5 * S));
	process_gui_events();
	bounds = view->Bounds();
	float x = float(timeline::time_to_x(Playhead(), view->scale));
	EXPECT_GT(bounds.left, 0);
	EXPECT_GE(x, bounds.left);
	EXPECT_LE(x, bounds.right);
	Press("k");
	// A paused playhead is not followed: the user may scroll away.
	view->ScrollBar(B_HORIZONTAL)->SetValue(0);
	process_gui_events();
	EXPECT_EQ(view->Bounds().left, 0);
}

TEST_F(PlaybackKeysTest, BackwardsStopsAtTheStartAndJThereDoesNothing)
{
	DropAt(ClipDrag(Clip("back.mov"), 10 * S), 0, 45);
	view->SetPlayhead(S / 2);
	process_gui_events();
	Press("j");
	Press("j");
	ASSERT_TRUE(process_gui_events_until([&] { return !Playing(); }, 5 * S));
	EXPECT_EQ(Playhead(), 0);
	EXPECT_EQ(Speed(), 0.0);

	// At the start of the edit J has nowhere to go.
	Press("j");
	EXPECT_FALSE(Playing());
	EXPECT_EQ(Playhead(), 0);
	// L from there plays forwards.
	Press("l");
	EXPECT_EQ(Speed(), 1.0);
	Press("k");
}

TEST_F(PlaybackKeysTest, TheApplicationHearsOfEverySpeedChange)
{
	DropAt(ClipDrag(Clip("told.mov"), 60 * S), 0, 45);
	view->SetPlayhead(10 * S);
	process_gui_events();
	app->speeds.clear();
	// Start, faster, turn, pause, and Space: each is told with the new speed
	// (ticks between them repeat the speed of the moment).
	for (const char* key : {"l", "l", "j", "k", " ", " "})
		Press(key);
	process_gui_events();
	std::vector<double> changes;
	for (double speed : app->speeds)
		if (changes.empty() || changes.back() != speed)
			changes.push_back(speed);
	EXPECT_EQ(changes, (std::vector<double>{1, 2, -1, 0, 1, 0}));
}

TEST_F(PlaybackKeysTest, TheSpeedShowsInATagBesideThePlayheadWhilePlaying)
{
	const rgb kPlayheadRed{220, 30, 30};
	DropAt(ClipDrag(Clip("tag.mov"), 60 * S), 0, 45);
	view->SetPlayhead(10 * S);
	process_gui_events();
	auto redBeside = [&](float x) {
		return Pixels(view).Count(BRect(x + 6, 0, x + 40, 13), kPlayheadRed);
	};
	auto whiteBeside = [&](float x) {
		return Pixels(view).Count(BRect(x + 6, 0, x + 40, 13), kWhite);
	};
	EXPECT_EQ(redBeside(X(Playhead())), 0);
	Press("l");
	Press("l");
	float x = X(Playhead());
	EXPECT_GT(redBeside(x), 100);
	// The text in white on the tag, narrower than it.
	EXPECT_GT(whiteBeside(x), 5);
	Press("j");
	x = X(Playhead());
	EXPECT_GT(redBeside(x), 100);
	Press("k");
	// Nothing is left where the tag was.
	EXPECT_EQ(redBeside(x), 0);
	EXPECT_EQ(redBeside(X(Playhead())), 0);
}

}  // namespace
