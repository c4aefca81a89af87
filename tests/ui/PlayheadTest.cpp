/*
 * Checks how the playhead moves, first by frames and then by keys. The first test steps from
 * positions on, beside and before the frames of the output grid, then walks 3000 frames out and
 * back. The second gives key presses to playhead_for_key() with a small list of items, whose
 * starts and ends are the places Shift and an arrow jump to. Times are in microseconds.
 */
#include <gtest/gtest.h>

#include "platform/interface/InterfaceDefs.h"
#include "render/OutputTiming.h"
#include "tests/model/TimelineItems.h"
#include "ui/Playhead.h"

using namespace timeline;
using namespace edittest;

namespace {

TEST(PlayheadFrames, StepToTheNeighbouringFramesOfTheOutputGrid)
{
	const OutputTiming grid(0);
	const bigtime_t f1 = grid.FrameTime(1), f2 = grid.FrameTime(2);
	ASSERT_EQ(f1, 33366);  // 1 / 29.97 s, rounded down
	struct {
		bigtime_t from, previous, next;
	} const cases[] = {
		{0, 0, f1},
		{1, 0, f1},
		{f1 - 1, 0, f1},
		{f1, 0, f2},
		{f1 + 1, f1, f2},
		{f2, f1, grid.FrameTime(3)},
		{-5000, 0, 0},
		{3600000000LL, grid.FrameTime(grid.FramesBefore(3600000000LL) - 1),
			grid.FrameTime(grid.FramesBefore(3600000000LL + 1))},
	};
	for (const auto& c : cases) {
		// From exactly f1 the neighbours are 0 and f2, so a frame time is never its own neighbour;
		// one microsecond later the previous frame is f1 itself.
		EXPECT_EQ(previous_frame_time(c.from), c.previous) << c.from;
		EXPECT_EQ(next_frame_time(c.from), c.next) << c.from;
		// A step back must really go back, except at 0 or before it, where the result is 0 and the
		// bound of 1 lets it pass.
		EXPECT_LT(previous_frame_time(c.from), std::max<bigtime_t>(c.from, 1));
	}
	// A long way of steps stays on the grid: frame n after n steps.
	bigtime_t t = 0;
	// Adding 33366 each time would lose the rounded-off part of every frame, about 2 ms after 3000
	// steps, so a step has to be worked out from the frame number.
	for (int n = 1; n <= 3000; n++)
		t = next_frame_time(t);
	EXPECT_EQ(t, grid.FrameTime(3000));
	for (int n = 1; n <= 3000; n++)
		t = previous_frame_time(t);
	EXPECT_EQ(t, 0);
}

TEST(PlayheadKeys, MoveToTheStartTheEndFramesAndItemEdges)
{
	OwnedList owned;
	owned.list.AddItem(new_clip(KIND_VIDEO1, 1000000, 3000000));       // 1 s to 4 s
	owned.list.AddItem(new_effect(KIND_FILTER, 2000000, 500000));       // 2 s to 2.5 s
	owned.list.AddItem(new_clip(KIND_VIDEO2, -2000000, 2500000));      // dragged before 0, ends at 0.5 s
	struct {
		uint32 key;
		bool shift;
		bigtime_t from, to;
	} const cases[] = {
		{B_HOME, false, 3000000, 0},
		{B_HOME, true, 3000000, 0},
		{B_END, false, 0, 4000000},
		{B_RIGHT_ARROW, true, 0, 500000},
		{B_RIGHT_ARROW, true, 500000, 1000000},
		{B_RIGHT_ARROW, true, 2200000, 2500000},
		{B_RIGHT_ARROW, true, 4000000, 4000000},   // no edge after: stays
		{B_LEFT_ARROW, true, 4000000, 2500000},
		{B_LEFT_ARROW, true, 1000000, 500000},
		{B_LEFT_ARROW, true, 500000, 0},           // the edge before 0 is not a place
		{B_RIGHT_ARROW, false, 4000000, next_frame_time(4000000)},
		{B_LEFT_ARROW, false, 4000000, previous_frame_time(4000000)},
	};
	for (const auto& c : cases) {
		// No case expects -1, so a key that is accepted without writing a result fails the
		// comparison.
		bigtime_t to = -1;
		EXPECT_TRUE(playhead_for_key(c.key, c.shift, c.from, &owned.list, &to));
		EXPECT_EQ(to, c.to) << c.key << (c.shift ? " shift from " : " from ") << c.from;
	}
	// A key that is not the playhead's must return false and leave the caller's time alone.
	bigtime_t untouched = 77;
	EXPECT_FALSE(playhead_for_key('a', false, 5, &owned.list, &untouched));
	EXPECT_FALSE(playhead_for_key(B_UP_ARROW, false, 5, &owned.list, &untouched));
	EXPECT_EQ(untouched, 77);

	// With no items the end of the edit is 0, and so is the nearest place to the left of 3 s.
	EventList empty;
	bigtime_t to = -1;
	EXPECT_TRUE(playhead_for_key(B_END, false, 3000000, &empty, &to));
	EXPECT_EQ(to, 0);
	EXPECT_TRUE(playhead_for_key(B_LEFT_ARROW, true, 3000000, &empty, &to));
	EXPECT_EQ(to, 0);
}

}  // namespace
