#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "model/EventList.h"
#include "tests/model/TimelineItems.h"
#include "ui/TimelineGeometry.h"

using namespace timeline;
using edittest::OwnedList;
using edittest::new_clip;
using edittest::new_effect;

namespace {
EventComposant item_at(int32 kind, bigtime_t start, bigtime_t duration)
{
	EventComposant item;
	// Zeroing everything first leaves path and name null and the item unselected until a test sets
	// them.
	std::memset(static_cast<void*>(&item), 0, sizeof(item));
	item.kind = kind;
	item.start = start;
	item.duration = duration;
	return item;
}
}  // namespace

TEST(TimelineGeometry, TimeAndPositionTruncateTowardZero)
{
	struct Case {
		bigtime_t time;
		int32 scale;
		int64 x;
	};
	// The scale is pixels per second: 2000000 microseconds at 25 is 2 * 25 = 50 pixels.
	const Case cases[] = {
		{2000000, 25, 50},
		{6000000, 25, 150},
		{39999, 25, 0},             // 0.99975 px
		{-39999, 25, 0},            // toward zero, not down
		{-40001, 25, -1},
		{1000000000, 25, 25000},    // the whole 1,000 s
		{1000000000, 100, 100000},
		{int64(4000) * 1000000000, 100, int64(400000000)},  // no 32-bit overflow
	};
	for (const Case& c : cases)
		EXPECT_EQ(time_to_x(c.time, c.scale), c.x) << c.time << " at " << c.scale;
}

TEST(TimelineGeometry, PositionsAndMotionsBecomeWholeMicroseconds)
{
	struct Case {
		float x;
		int32 scale;
		bigtime_t time;
	};
	const Case drops[] = {
		{100, 25, 4000000},
		{0, 25, 0},
		{1, 30, 33333},       // 33,333.3 truncated
		{-1, 30, -33333},     // toward zero
		{59.5f, 100, 595000},
	};
	for (const Case& c : drops)
		EXPECT_EQ(x_to_time(c.x, c.scale), c.time) << c.x << " at " << c.scale;

	struct Motion {
		bigtime_t value;
		float dx;
		int32 scale;
		bigtime_t result;
	};
	// Fractions of a pixel count: half a pixel at scale 100 is 5000 microseconds, so -100 becomes
	// 4900. The result may also be negative, as nothing here holds it at zero.
	const Motion motions[] = {
		{2000000, 25, 25, 3000000},
		{2000000, -25, 25, 1000000},
		{0, 1, 30, 33333},
		{10, -1, 30, -33323},    // -33,323.3 truncated toward zero
		{-100, 0.5f, 100, 4900},
	};
	for (const Motion& m : motions)
		EXPECT_EQ(add_motion(m.value, m.dx, m.scale), m.result) << m.value << " + " << m.dx;
}

TEST(TimelineGeometry, BandsAndDropRows)
{
	struct Case {
		int32 kind;
		float top, bottom;
	};
	const Case bands[] = {
		{KIND_VIDEO1, 30, 60},
		{KIND_FILTER, 60, 80},
		{KIND_TRANSITION, 60, 80},
		{KIND_VIDEO2, 80, 110},
		{KIND_AUDIO, 110, 140},
	};
	for (const Case& c : bands) {
		EXPECT_EQ(band_of_kind(c.kind).top, c.top) << c.kind;
		EXPECT_EQ(band_of_kind(c.kind).bottom, c.bottom) << c.kind;
	}
	struct Row {
		float y;
		int32 kind;
	};
	const Row rows[] = {
		{0, KIND_VIDEO1}, {40, KIND_VIDEO1}, {59.9f, KIND_VIDEO1}, {60, KIND_VIDEO2},
		{70, KIND_VIDEO2}, {100, KIND_VIDEO2}, {109.9f, KIND_VIDEO2}, {110, KIND_AUDIO},
		{135, KIND_AUDIO}, {160, KIND_AUDIO},
	};
	for (const Row& r : rows)
		EXPECT_EQ(clip_kind_for_drop(r.y), r.kind) << r.y;
}

// Each track's mute button sits beside its label, inside its band, and
// holds its own clicks only.
TEST(TimelineGeometry, MuteButtonsBesideEachTrack)
{
	const struct {
		int32 track;
		int32 kind;
	} tracks[] = {{TRACK_VIDEO1, KIND_VIDEO1}, {TRACK_VIDEO2, KIND_VIDEO2}, {TRACK_AUDIO, KIND_AUDIO}};
	for (const auto& t : tracks) {
		const BRect button = track_mute_button(t.track);
		const band b = band_of_kind(t.kind);
		EXPECT_GE(button.top, b.top) << t.track;
		EXPECT_LE(button.bottom, b.bottom) << t.track;
		EXPECT_LT(button.right, 120) << t.track;  // within the header
		EXPECT_EQ(track_mute_at(BPoint(button.left + 1, button.top + 1)), t.track);
		EXPECT_EQ(track_mute_at(BPoint(button.right, button.bottom)), t.track);
		EXPECT_EQ(track_mute_at(BPoint(button.left - 1, button.top + 1)), 0);
	}
	EXPECT_EQ(track_mute_at(BPoint(kMuteButtonLeft + 2, 70)), 0);  // the middle band has none
}

// A sound's fades as ramps on its rectangle (x 50 to 150 at 25 px/s), the
// corners that grab them and the lengths a drag gives.
TEST(TimelineGeometry, FadeRampsCornersAndDrags)
{
	EventComposant sound = item_at(KIND_AUDIO, 2000000, 4000000);
	sound.fade_in = 1000000;   // 25 px
	sound.fade_out = 2000000;  // 50 px
	const fade_ramps ramps = item_fade_ramps(sound, 25);
	EXPECT_EQ(ramps.in_bottom, BPoint(50, kAudioBottom));
	EXPECT_EQ(ramps.in_top, BPoint(75, kAudioTop));
	EXPECT_EQ(ramps.out_top, BPoint(100, kAudioTop));
	EXPECT_EQ(ramps.out_bottom, BPoint(150, kAudioBottom));
	// Longer than the item: drawn as long as it.
	EventComposant longer = sound;
	longer.fade_in = 9000000;
	EXPECT_EQ(item_fade_ramps(longer, 25).in_top, BPoint(150, kAudioTop));

	const struct {
		BPoint point;
		int32 corner;
	} corners[] = {
		{BPoint(75, kAudioTop), -1}, {BPoint(71, kAudioTop + 4), -1}, {BPoint(100, kAudioTop + 2), 1},
		{BPoint(104, kAudioTop), 1}, {BPoint(88, kAudioTop), 0}, {BPoint(75, kAudioTop + 8), 0},
		{BPoint(75, kAudioTop - 1), 0},
	};
	for (const auto& c : corners)
		EXPECT_EQ(fade_corner_at(sound, 25, c.point), c.corner) << c.point.x << "," << c.point.y;
	// No fades yet: the corners themselves; a clip has none.
	EventComposant plain = item_at(KIND_AUDIO, 2000000, 4000000);
	EXPECT_EQ(fade_corner_at(plain, 25, BPoint(51, kAudioTop + 1)), -1);
	EXPECT_EQ(fade_corner_at(plain, 25, BPoint(149, kAudioTop + 1)), 1);
	EXPECT_EQ(fade_corner_at(item_at(KIND_VIDEO1, 2000000, 4000000), 25, BPoint(51, kVideo1Top)), 0);

	const struct {
		int32 corner;
		float x;
		bigtime_t fade;
	} drags[] = {
		{-1, 75, 1000000}, {-1, 40, 0}, {-1, 200, 4000000}, {1, 100, 2000000}, {1, 150, 0},
		{1, 10, 4000000},
	};
	for (const auto& d : drags)
		EXPECT_EQ(fade_for_drag(sound, 25, d.corner, d.x), d.fade) << d.corner << " " << d.x;
}

TEST(TimelineGeometry, HitTestsCoverBothEndsAndTheResizeZone)
{
	const EventComposant clip = item_at(KIND_VIDEO1, 2000000, 4000000);  // x 50 to 150
	struct Case {
		BPoint where;
		bool hit;
		bool resize;
	};
	// Both ends belong to the item, and so do its top and bottom lines. The resize zone is the
	// last five pixels before the right end, that end included: 145 to 150 here.
	const Case cases[] = {
		{BPoint(50, 45), true, false},
		{BPoint(49, 45), false, false},
		{BPoint(144, 45), true, false},
		{BPoint(145, 45), true, true},
		{BPoint(146, 45), true, true},
		{BPoint(150, 45), true, true},
		{BPoint(151, 45), false, false},
		{BPoint(100, 30), true, false},
		{BPoint(100, 60), true, false},
		{BPoint(100, 61), false, false},
		{BPoint(100, 29), false, false},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(item_hit(clip, 25, c.where), c.hit) << c.where.x << "," << c.where.y;
		// in_resize_zone gets only an x, so its answer is compared only for points that hit the
		// item.
		if (c.hit) {
			EXPECT_EQ(in_resize_zone(clip, 25, c.where.x), c.resize) << c.where.x;
		}
	}
	BRect rect = item_rect(item_at(KIND_TRANSITION, 2000000, 4000000), 25);
	EXPECT_EQ(rect, BRect(50, 60, 150, 80));
	// A zero-length item is one pixel wide and all of it is the resize zone.
	const EventComposant empty = item_at(KIND_VIDEO2, 2000000, 0);
	EXPECT_TRUE(item_hit(empty, 25, BPoint(50, 90)));
	EXPECT_TRUE(in_resize_zone(empty, 25, 50));
}

TEST(TimelineGeometry, SnappingPicksTheNearestEdgeWithinFivePixels)
{
	struct Case {
		const char* what;
		std::vector<bigtime_t> moving;
		std::vector<bigtime_t> fixed;
		int32 scale;
		bool snaps;
		bigtime_t shift;
	};
	// The shift is what must be added to the moving times. At scale 25 five pixels are 200000
	// microseconds. In the two-edge case the first pair is 2.5 pixels apart and the second 0.25,
	// so the second wins with 10000. An offset of 60000 is 1.5 pixels at scale 25 but 6 at scale
	// 100, too far to snap.
	const Case cases[] = {
		{"5 px right of an edge", {10200000}, {10000000}, 25, true, -200000},
		{"6 px away", {10240000}, {10000000}, 25, false, 0},
		{"5 px left", {9800000}, {10000000}, 25, true, 200000},
		{"nearest of two edges", {10100000, 20190000}, {10000000, 20200000}, 25, true, 10000},
		{"to time zero", {-120000}, {0}, 25, true, 120000},
		{"closer at a larger scale", {10060000}, {10000000}, 100, false, 0},
		{"no edges", {10000000}, {}, 25, false, 0},
	};
	for (const Case& c : cases) {
		// A value that no case expects, so the rows without a snap also prove that the shift is
		// set to 0.
		bigtime_t shift = 12345;
		EXPECT_EQ(snap_shift(c.moving, c.fixed, c.scale, &shift), c.snaps) << c.what;
		EXPECT_EQ(shift, c.shift) << c.what;
	}
}

// Trying every pair in order, as the timeline did before it sorted the
// fixed edges: the result must not change, ties included.
bool snap_by_every_pair(const std::vector<bigtime_t>& moving, const std::vector<bigtime_t>& fixed,
	int32 scale, bigtime_t* shift)
{
	// Negative means that no pair has been within range yet; a distance itself can be 0.
	double best = -1;
	for (bigtime_t m : moving)
		for (bigtime_t f : fixed) {
			double pixels = std::fabs(double(f - m)) * double(scale) / 1000000.0;
			// The strict comparison keeps the first pair on a tie. For a moving edge at 10000000
			// and fixed edges at 9900000 and 10100000, the one listed first decides the sign of
			// the shift.
			if (pixels <= kSnapDistance && (best < 0 || pixels < best)) {
				best = pixels;
				*shift = f - m;
			}
		}
	if (best < 0)
		*shift = 0;
	return best >= 0;
}

TEST(TimelineGeometry, SnappingAmongManyEdgesFindsWhatEveryPairWouldFind)
{
	std::mt19937 random(15);
	for (int round = 0; round < 2000; round++) {
		// Edges on a coarse grid, so equal distances and equal times are common.
		const double scale = double(10 + random() % 91);
		const bigtime_t step = 40000 * (1 + random() % 4);
		auto edges = [&](size_t count) {
			std::vector<bigtime_t> out;
			for (size_t i = 0; i < count; i++)
				out.push_back(bigtime_t(random() % 60) * step - 4 * step);
			return out;
		};
		std::vector<bigtime_t> moving = edges(1 + random() % 6);
		std::vector<bigtime_t> fixed = edges(random() % 40);
		bigtime_t expected = 1, got = 2;
		bool snaps = snap_by_every_pair(moving, fixed, scale, &expected);
		EXPECT_EQ(snap_shift(moving, fixed, scale, &got), snaps) << "round " << round;
		EXPECT_EQ(got, expected) << "round " << round;
	}
}

TEST(TimelineGeometry, TheTimelineIsAtLeastAThousandSecondsAndGrowsWithItsItems)
{
	EventList list;
	EXPECT_EQ(length_for_items(&list), 1000000000);
	EventComposant early = item_at(KIND_VIDEO1, 10000000, 5000000);
	list.AddItem(&early);
	// The item ends at 15 seconds, well inside the minimum, so the length does not change.
	EXPECT_EQ(length_for_items(&list), 1000000000);
	EventComposant late = item_at(KIND_FILTER, 1500000000, 10000000);
	list.AddItem(&late);
	// Beyond the minimum, the length is the latest end plus the margin: 1500 + 10 seconds, then
	// kEndMargin.
	EXPECT_EQ(length_for_items(&list), 1510000000 + kEndMargin);
	EXPECT_GE(kEndMargin, 10000000);
}

TEST(TimelineGeometry, ZoomKeepsTheTimeUnderThePointer)
{
	struct Case {
		float scroll, pointer;
		int32 from, to;
	};
	const Case cases[] = {
		{0, 100, 25, 50}, {300, 500, 25, 10}, {1000, 1200, 40, 100}, {0, 0, 25, 100},
	};
	for (const Case& c : cases) {
		float scroll = scroll_for_zoom(c.scroll, c.pointer, c.from, c.to);
		double before = double(c.pointer) / c.from;
		float offset = c.pointer - c.scroll;
		double after = double(scroll + offset) / c.to;
		if (scroll > 0) {
			EXPECT_NEAR(after, before, 1.0 / c.to) << c.pointer;
		} else {
			EXPECT_LE(before * c.to, offset + 1);
		}
	}
	EXPECT_DOUBLE_EQ(scale_for_wheel(25, -1), 25 * kWheelScaleFactor);
	EXPECT_DOUBLE_EQ(scale_for_wheel(25, 1), 25 / kWheelScaleFactor);
	EXPECT_EQ(scale_for_wheel(kMinScale * 1.1, 1), kMinScale);
	EXPECT_EQ(scale_for_wheel(kMaxScale / 1.1, -3), kMaxScale);
}

TEST(TimelineGeometry, TheZoomReachesFromSingleFramesToHoursInTheWindow)
{
	// A frame of 30 per second is wide; ten hours fit in 720 pixels.
	EXPECT_GE(time_to_x(33367, kMaxScale), 80);
	EXPECT_LE(time_to_x(36000 * 1000000LL, kMinScale), 720);
	// The slider's ends are the scale's ends; each position is a step of
	// about one percent, so a scale comes back from its position within it.
	EXPECT_EQ(scale_for_slider(0), kMinScale);
	EXPECT_EQ(scale_for_slider(kSliderSteps), kMaxScale);
	EXPECT_EQ(slider_for_scale(kMinScale / 2), 0);
	EXPECT_EQ(slider_for_scale(kMaxScale * 2), kSliderSteps);
	for (double scale : {0.05, 0.5, 1.0, 25.0, 100.0, 1000.0})
		EXPECT_NEAR(scale_for_slider(slider_for_scale(scale)) / scale, 1.0, 0.01) << scale;

	struct Case {
		bigtime_t end;
		float width;
		double scale;
	};
	// The edit fills 95 % of the view.
	const Case fits[] = {
		{3600 * 1000000LL, 1000, 950 / 3600.0},  // an hour in 1000 pixels
		{10 * 1000000LL, 1000, 95},
		{0, 950, kInitialScale},          // nothing to fit
		{1000, 950, kMaxScale},           // a millisecond: as close as it goes
		{1000 * 3600 * 1000000LL, 100, kMinScale},
	};
	for (const Case& c : fits)
		EXPECT_NEAR(fit_scale(c.end, c.width), c.scale, 1e-9) << c.end;
}

TEST(TimelineGeometry, HomeAndEndScrollThePlayheadIntoView)
{
	struct Case {
		float scroll, x, max;
		float expected;
	};
	// A view 1000 wide: margin 100.
	const Case cases[] = {
		{0, 500, 5000, 0},         // in view: unchanged
		{0, 4000, 5000, 3101},     // End far to the right: in at the right margin
		{3000, 0, 5000, 0},        // Home: back to the start
		{3000, 2500, 5000, 2400},  // just left of the view: in at the left margin
		{0, 9000, 5000, 5000},     // kept within the range
	};
	for (const Case& c : cases)
		EXPECT_EQ(scroll_to_show(c.scroll, 1000, c.x, c.max), c.expected) << c.scroll << " " << c.x;
}

TEST(TimelineGeometry, TheRulersStepsSuitTheZoom)
{
	constexpr bigtime_t ms = 1000, s = 1000000, m = 60 * s, h = 60 * m;
	struct Case {
		double scale;
		bigtime_t label, tick;
	};
	const Case cases[] = {
		{kMaxScale, 50 * ms, 10 * ms},  // 120 pixels between labels
		{100, s, 500 * ms},
		{25, 5 * s, s},                 // the first zoom
		{10, 10 * s, 2 * s},
		{1, 2 * m, 30 * s},
		{0.25, 5 * m, m},               // an hour in the window
		{kMinScale, 1 * h, 15 * m},
	};
	for (const Case& c : cases) {
		ruler_steps steps = ruler_steps_for(c.scale);
		EXPECT_EQ(steps.label, c.label) << c.scale;
		EXPECT_EQ(steps.tick, c.tick) << c.scale;
		// Labels never crowd, and the ticks divide the labels' step.
		EXPECT_GE(double(steps.label) * c.scale / 1e6, kRulerLabelGap) << c.scale;
		EXPECT_EQ(steps.label % steps.tick, 0) << c.scale;
	}
}

TEST(TimelineGeometry, APlayingPlayheadIsFollowedPageByPage)
{
	struct Case {
		float scroll, x, max;
		float expected;
	};
	// A view 1000 wide: margin 100.
	const Case cases[] = {
		{0, 0, 5000, 0},          // in view: unchanged
		{0, 999, 5000, 0},
		{0, 1000, 5000, 900},     // past the right edge: back in at the left margin
		{900, 2500, 5000, 2400},  // a jump far ahead
		{4500, 4800, 4500, 4500},
		{3000, 5200, 4500, 4500}, // kept within the range
		{2000, 1999, 5000, 1100}, // backwards past the left edge: in at the right margin
		{500, 50, 5000, 0},       // kept at the start
	};
	for (const Case& c : cases) {
		float scroll = scroll_to_follow(c.scroll, 1000, c.x, c.max);
		EXPECT_EQ(scroll, c.expected) << c.scroll << " " << c.x;
		// Beyond max + 999 no permitted scroll could show the playhead, so visibility is required
		// only up to there.
		if (c.x <= c.max + 999) {
			EXPECT_GE(c.x, scroll);
			EXPECT_LT(c.x, scroll + 1000);
		}
	}
}

TEST(TimelineGeometry, Labels)
{
	constexpr bigtime_t S = 1000000;
	struct Case {
		bigtime_t time, step;
		const char* text;
	};
	const Case rulers[] = {
		{0, S, "0:00"}, {5 * S, S, "0:05"}, {10 * S, S, "0:10"}, {55 * S, S, "0:55"},
		{60 * S, S, "1:00"}, {65 * S, S, "1:05"}, {995 * S, S, "16:35"},
		{3600 * S, 60 * S, "1:00:00"}, {3605 * S, 5 * S, "1:00:05"},
		{36000 * S + 61 * S, S, "10:01:01"},
		// Under a second, hundredths.
		{500000, 500000, "0:00.50"}, {360000, 10000, "0:00.36"}, {61 * S + 20000, 20000, "1:01.02"},
	};
	for (const Case& c : rulers)
		EXPECT_EQ(ruler_label(c.time, c.step), c.text) << c.time;

	char path[] = "/clips/a b.mov";
	char name[] = "Blur";
	EventComposant clip = item_at(KIND_VIDEO2, 0, 4000000);
	clip.path = path;
	EXPECT_EQ(item_label(clip), "/clips/a b.mov (4.00 sec)");
	EventComposant filter = item_at(KIND_FILTER, 0, 10006000);
	filter.name = name;
	EXPECT_EQ(item_label(filter), "Blur (10.01 sec)");
	filter.duration = 0;
	EXPECT_EQ(item_label(filter), "Blur (0.00 sec)");
}

TEST(TimelineGeometry, ThePlayheadAndItsSpeedTag)
{
	struct Case {
		double speed;
		const char* text;
	};
	// The labels use the multiplication sign and the true minus sign, not the letter x and a
	// hyphen. Speed 0 has an empty label.
	const Case speeds[] = {
		{1, "1\u00d7"}, {2, "2\u00d7"}, {8, "8\u00d7"}, {-1, "\u22121\u00d7"}, {-4, "\u22124\u00d7"},
		{0, ""},
	};
	for (const Case& c : speeds)
		EXPECT_EQ(speed_label(c.speed), c.text) << c.speed;

	for (float x : {0.0f, 250.0f, 1000.5f}) {
		BRect head = playhead_head(x);
		EXPECT_EQ(head, BRect(x - 3, 0, x + 3, 6));
		// A text width of -1 stands for no tag, leaving only the head and the line down to 136.
		BRect bare = playhead_area(x, -1, 136);
		EXPECT_EQ(bare, BRect(x - 3, 0, x + 3, 136)) << x;
		// The tag sits right of the head, within the ruler, around its text.
		BRect tag = speed_tag_rect(x, 14.2f);
		EXPECT_GT(tag.left, head.right) << x;
		EXPECT_LT(tag.bottom, kRulerBottom);
		BPoint pen = speed_tag_pen(tag);
		EXPECT_GT(pen.x, tag.left);
		// The text, 14.2 wide from the pen position, has to end inside the tag.
		EXPECT_GE(tag.right, pen.x + 14.2f);
		EXPECT_LT(pen.y, tag.bottom);
		EXPECT_GT(pen.y, tag.top + kSpeedTagFontSize / 2);
		// The area that redraws a playhead holds the line, the head and the tag.
		BRect area = playhead_area(x, 14.2f, 136);
		EXPECT_EQ(area, bare | tag) << x;
	}
}

TEST(TimelineGeometry, AnItemReachesAnUpdateByItsRectangleOrItsLabel)
{
	// An item from x 100 to 120 on the first track.
	const BRect rect(100, kVideo1Top, 120, kVideo1Bottom);
	struct Case {
		const char* what;
		BRect rect;
		float label;
		BRect update;
		bool touches;
	};
	// The label is centred on the item, here on x 110. One 20 wide covers the item's own 100 to
	// 120, and the 2 for overhang make an update at 122 touch. The last row has its left and right
	// swapped and must still count as covering what lies between.
	const Case cases[] = {
		{"inside", rect, 0, BRect(105, 0, 106, 136), true},
		{"at its right edge", rect, 0, BRect(120, 0, 130, 136), true},
		{"just right of it", rect, 0, BRect(123, 0, 130, 136), false},
		{"a label as wide, by its overhang", rect, 20, BRect(122, 0, 130, 136), true},
		{"left of it", rect, 0, BRect(0, 0, 97, 136), false},
		// A label 60 wide runs from 80 to 140, and 2 more for overhanging glyphs.
		{"by its label's right end", rect, 60, BRect(141, 0, 150, 136), true},
		{"past its label's right end", rect, 60, BRect(143, 0, 150, 136), false},
		{"by its label's left end", rect, 60, BRect(70, 0, 78, 136), true},
		{"past its label's left end", rect, 60, BRect(70, 0, 77, 136), false},
		{"a label narrower than the item", rect, 10, BRect(123, 0, 130, 136), false},
		{"another band's rows", rect, 60, BRect(105, kMiddleTop + 1, 106, kVideo2Bottom), false},
		{"the ruler only", rect, 60, BRect(0, 0, 2000, kRulerBottom - 1), false},
		{"a turned round item", BRect(120, kVideo1Top, 100, kVideo1Bottom), 0,
			BRect(105, 0, 106, 136), true},
	};
	for (const Case& c : cases)
		EXPECT_EQ(item_touches(c.rect, c.label, c.update), c.touches) << c.what;

	EXPECT_EQ(label_width_bound(0, 10), 0);
	// The bound allows two font sizes for each byte: 12 * 10 * 2 = 240.
	EXPECT_EQ(label_width_bound(12, 10), 240);
	char path[] = "/clips/a.mov";  // 12 bytes
	EventComposant clip = item_at(KIND_VIDEO1, 0, 4000000);
	clip.path = path;
	// The longest length text: 20 digits before the point.
	clip.duration = std::numeric_limits<bigtime_t>::max();
	std::string longest = "missing: " + item_label(clip);
	// The bound may never be shorter than the real text, even with the "missing: " prefix; the
	// next check limits the excess to 8 bytes.
	EXPECT_GE(item_label_bytes_bound(clip), longest.size());
	EXPECT_LE(item_label_bytes_bound(clip), longest.size() + 8);
	// Its name is null, and both the label and its bound have to cope with that.
	EventComposant nameless = item_at(KIND_FILTER, 0, 1);
	EXPECT_GE(item_label_bytes_bound(nameless), item_label(nameless).size());
}

TEST(TimelineGeometry, OverlapsWithinABandAreFoundAndHatched)
{
	OwnedList list;
	list.Add(new_effect(KIND_FILTER, 2000000, 6000000));      // 50 to 200 at 25 px/s
	list.Add(new_effect(KIND_TRANSITION, 4000000, 2000000));  // 100 to 150: over the filter
	list.Add(new_clip(KIND_VIDEO1, 4000000, 2000000, 0, "a.mov"));  // another band
	list.Add(new_effect(KIND_FILTER, 8000000, 1000000));      // touches the first at 200 only
	std::vector<BRect> shared = band_overlaps(&list.list, 25);
	ASSERT_EQ(shared.size(), 1u);
	EXPECT_EQ(shared[0], BRect(100, kMiddleTop, 150, kMiddleBottom));

	for (float spacing : {6.0f, 10.0f}) {
		BRect r(100, 60, 150, 80);
		auto lines = hatch_lines(r, spacing);
		EXPECT_EQ(lines.size(), size_t((r.Width() + r.Height()) / spacing) + 1) << spacing;
		for (const auto& line : lines) {
			for (BPoint p : {line.first, line.second})
				EXPECT_TRUE(r.Contains(p)) << p.x << "," << p.y;
			// Up to the right at 45 degrees.
			EXPECT_FLOAT_EQ(line.second.x - line.first.x, line.first.y - line.second.y);
		}
	}
	EXPECT_TRUE(hatch_lines(BRect(0, 0, 10, 10), 0).empty());
}

TEST(TimelineGeometry, AClickPicksTheTopItemThenTheOnesUnderIt)
{
	struct Case {
		std::vector<int32> hits;
		std::vector<bool> selected;
		int32 picked;
	};
	const Case cases[] = {
		{{}, {}, -1},
		{{3}, {false}, 3},
		{{3}, {true}, 3},
		{{1, 4}, {false, false}, 4},          // the top one first
		{{1, 4}, {false, true}, 1},           // then the one under it
		{{1, 4}, {true, false}, 4},           // and round to the top
		{{1, 4, 6}, {false, true, false}, 1},
		{{1, 4, 6}, {true, true, false}, 6},  // several selected: the top one
	};
	for (const Case& c : cases)
		EXPECT_EQ(pick_under_click(c.hits, c.selected), c.picked) << c.hits.size();
}
