// The timeline's gestures without a window: what a press selects and starts,
// and the times each motion asks for.
#include <gtest/gtest.h>

#include "model/EventList.h"
#include "tests/model/TimelineItems.h"
#include "ui/TimelineGeometry.h"
#include "ui/TimelineGesture.h"

using namespace edittest;

namespace {

constexpr int32 kScale = 25;  // pixels per second
constexpr bigtime_t S = 1000000;

struct TimelineGestureTest : ::testing::Test {
	OwnedList owned;
	EventList* list = &owned.list;
	// Two clips on the first track, 2..6 s and 8..10 s, and a filter 0..4 s.
	EventComposant* a = add(new_clip(KIND_VIDEO1, 2 * S, 4 * S));
	EventComposant* b = add(new_clip(KIND_VIDEO1, 8 * S, 2 * S));
	EventComposant* fx = add(new_effect(KIND_FILTER, 0, 4 * S));
	TimelineGesture gesture;

	EventComposant* add(EventComposant* item)
	{
		owned.Add(item);
		return item;
	}
	static float X(bigtime_t t) { return float(timeline::time_to_x(t, kScale)); }
	// Applies what a motion asks for, as the document would.
	void Apply(const TimelineGesture::item_changes& changes)
	{
		for (const auto& [item, state] : changes)
			apply_item_state(item, state);
	}
};

TEST_F(TimelineGestureTest, APressSelectsAndChoosesBetweenMoveAndResize)
{
	struct Case {
		const char* what;
		BPoint where;
		int32 clicks;
		bool shift;
		bool aSelectedBefore;
		bool hit, moving, resizing;
		std::vector<EventComposant*> selection, inspect;
	} cases[] = {
		{"body of a", {X(3 * S), 45}, 1, false, false, true, true, false, {a}, {}},
		{"end zone of a", {X(6 * S) - 2, 45}, 1, false, false, true, false, true, {a}, {}},
		{"b with shift keeps a", {X(9 * S), 45}, 1, true, true, true, true, false, {a, b}, {}},
		{"b without shift drops a", {X(9 * S), 45}, 1, false, true, true, true, false, {b}, {}},
		{"double click shows the item", {X(3 * S), 45}, 2, false, false, true, false, false, {a}, {a}},
		{"third click selects nothing", {X(3 * S), 45}, 3, false, true, true, false, false, {}, {}},
		{"empty track", {X(20 * S), 45}, 1, false, true, false, false, false, {}, {}},
		{"a filter on the middle band", {X(1 * S), 70}, 1, false, false, true, true, false, {fx}, {}},
	};
	for (const Case& c : cases) {
		for (int32 i = 0; i < list->CountItems(); i++)
			list->ItemAt(i)->selected = false;
		a->selected = c.aSelectedBefore;
		TimelineGesture::press press = gesture.Press(list, c.where, kScale, c.clicks, c.shift);
		EXPECT_EQ(press.hit, c.hit) << c.what;
		EXPECT_EQ(gesture.Moving(), c.moving) << c.what;
		EXPECT_EQ(gesture.Resizing(), c.resizing) << c.what;
		EXPECT_EQ(press.selection, c.selection) << c.what;
		EXPECT_EQ(press.inspect, c.inspect) << c.what;
		EXPECT_FALSE(a->selected != c.aSelectedBefore) << c.what << ": the press writes nothing";
	}
}

TEST_F(TimelineGestureTest, MotionsMoveTheSelectionTogetherAndSnapOntoOtherEdges)
{
	a->selected = true;
	gesture.Press(list, BPoint(X(3 * S), 45), kScale, 1, true);
	ASSERT_TRUE(gesture.Moving());
	EXPECT_STREQ(gesture.Name(), "Move");
	// 47 pixels right: a would end at 7.88 s, 3 px before b's start at 8 s.
	TimelineGesture::item_changes changes = gesture.Motion(47, true, kScale, list);
	ASSERT_EQ(changes.size(), 1u);
	EXPECT_EQ(changes[0].first, a);
	EXPECT_EQ(changes[0].second.start, 4 * S);  // snapped: its end meets b's start
	EXPECT_EQ(a->start, 2 * S);                 // nothing is written by the gesture
	// Without snapping the pointer decides alone.
	changes = gesture.Motion(0, false, kScale, list);
	EXPECT_EQ(changes[0].second.start, 2 * S + 47 * S / kScale);

	gesture.End();
	EXPECT_FALSE(gesture.Active());
	EXPECT_TRUE(gesture.Motion(10, true, kScale, list).empty());
}

TEST_F(TimelineGestureTest, AResizeStopsAtZeroAndAMoveBelowZeroOnlyGoesRight)
{
	a->selected = true;
	gesture.Press(list, BPoint(X(6 * S) - 1, 45), kScale, 1, true);
	ASSERT_TRUE(gesture.Resizing());
	Apply(gesture.Motion(-500, false, kScale, list));
	EXPECT_EQ(a->duration, 0);
	EXPECT_EQ(a->start, 2 * S);
	Apply(gesture.Motion(25, false, kScale, list));
	EXPECT_EQ(a->duration, S);  // it grows again from zero

	b->start = -S;
	for (int32 i = 0; i < list->CountItems(); i++)
		list->ItemAt(i)->selected = false;
	gesture.Press(list, BPoint(X(0) + 10, 45), kScale, 1, false);
	ASSERT_EQ(gesture.Moving(), true);
	Apply(gesture.Motion(-25, false, kScale, list));
	EXPECT_EQ(b->start, -S);
	Apply(gesture.Motion(50, false, kScale, list));
	EXPECT_EQ(b->start, S);
}

}  // namespace

namespace {

// A press in a sound's top corner drags its fade: the fade in from its
// start, the fade out to its end, within the sound, one "Change Fade"; the
// times stay. Lower in the sound, a press moves it as any item.
TEST_F(TimelineGestureTest, ATopCornerOfASoundDragsItsFade)
{
	EventComposant* music = add(new_clip(KIND_AUDIO, 12 * S, 4 * S, 0, "/music.wav"));
	const float top = timeline::kAudioTop;
	const struct {
		const char* what;
		float x;
		float dx;
		bigtime_t in, out;
	} cases[] = {
		{"fade in by a second", X(12 * S), 25, S, 0},
		{"fade in past the end", X(12 * S) + 1, 500, 4 * S, 0},
		{"fade out by two seconds", X(16 * S), -50, 0, 2 * S},
		{"fade out back before nothing", X(16 * S) - 1, 30, 0, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		music->fade_in = music->fade_out = 0;
		gesture.Press(list, BPoint(c.x, top + 1), kScale, 1, false);
		ASSERT_TRUE(gesture.Fading());
		EXPECT_STREQ(gesture.Name(), "Change Fade");
		const TimelineGesture::item_changes changes = gesture.Motion(c.dx, true, kScale, list);
		ASSERT_EQ(changes.size(), 1u);
		EXPECT_EQ(changes[0].first, music);
		EXPECT_EQ(changes[0].second.fade_in, c.in);
		EXPECT_EQ(changes[0].second.fade_out, c.out);
		EXPECT_EQ(changes[0].second.start, 12 * S);
		EXPECT_EQ(changes[0].second.duration, 4 * S);
		gesture.End();
		EXPECT_FALSE(gesture.Active());
	}
	gesture.Press(list, BPoint(X(13 * S), top + 15), kScale, 1, false);
	EXPECT_FALSE(gesture.Fading());
	EXPECT_TRUE(gesture.Moving());
}

// A move takes the dragged clips and sounds to the track under the pointer,
// as a drop there would; a resize keeps the track, an effect stays on the
// middle band, and a file without a picture stays off the video tracks.
TEST_F(TimelineGestureTest, AMoveTakesClipsAndSoundsToTheTrackUnderThePointer)
{
	EventComposant* music = add(new_clip(KIND_AUDIO, 12 * S, 4 * S, 0, "/music.wav"));
	EventComposant* movie = add(new_clip(KIND_AUDIO, 20 * S, 4 * S, 0, "/movie.mov"));
	const auto pictures = [&](const EventComposant& item) { return &item != music; };
	const struct {
		const char* what;
		EventComposant* item;
		BPoint press;
		float y;
		int32 kind;
	} cases[] = {
		{"a clip down to the second track", a, {X(3 * S), 45}, 95, KIND_VIDEO2},
		{"a clip over the middle band stays", a, {X(3 * S), 45}, 70, KIND_VIDEO1},
		{"a clip down to the audio track", a, {X(3 * S), 45}, 125, KIND_AUDIO},
		{"a clip along its own track", a, {X(3 * S), 45}, 50, KIND_VIDEO1},
		{"a clip's end dragged down is a resize", a, {X(6 * S) - 2, 45}, 125, KIND_VIDEO1},
		{"a filter stays on the middle band", fx, {X(1 * S), 70}, 125, KIND_FILTER},
		{"a movie's sound up to the first track", movie, {X(21 * S), 130}, 45, KIND_VIDEO1},
		{"music is refused by the first track", music, {X(13 * S), 130}, 45, KIND_AUDIO},
		{"music is refused by the second track", music, {X(13 * S), 130}, 95, KIND_AUDIO},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		c.item->fade_in = c.item->kind == KIND_AUDIO ? S : 0;
		gesture.Press(list, c.press, kScale, 1, false);
		ASSERT_TRUE(gesture.Active());
		const TimelineGesture::item_changes changes
			= gesture.Motion(25, false, kScale, list, c.y, pictures);
		ASSERT_EQ(changes.size(), 1u);
		EXPECT_EQ(changes[0].first, c.item);
		EXPECT_EQ(changes[0].second.kind, c.kind);
		// Only a sound keeps its fades.
		EXPECT_EQ(changes[0].second.fade_in, c.kind == KIND_AUDIO && c.item->kind == KIND_AUDIO ? S : 0);
		gesture.End();
	}
}

}  // namespace
