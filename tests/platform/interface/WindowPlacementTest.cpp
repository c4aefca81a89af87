/*
 * Checks three geometry helpers against tables of hand-worked cases: the free part of a screen,
 * the size a picture is scaled to and the spot for a new window. Rectangle edges are inclusive, so
 * a width is right - left + 1, and the expected numbers depend on that.
 */
#include <gtest/gtest.h>

#include "platform/interface/WindowPlacement.h"

namespace {
// Edges belong to a rectangle: columns 0..99 and 99..199 overlap, 0..99 and 100..199 do not.
bool overlaps(BRect a, BRect b)
{
	return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
}  // namespace

TEST(WindowPlacement, FreeAreaIsTheLargestSideBesideTheGuardedWindows)
{
	BRect screen(0, 0, 1279, 799);
	struct Case {
		std::vector<BRect> avoid;
		BRect want;
	};
	// In the last case the two windows together reach from row 0 to 799, so the area beside them
	// is wanted, not the band between them. It starts at 255 + 5 = 260, leaving four pixels clear.
	const Case cases[] = {
		{{}, screen},
		{{BRect(5, 0, 255, 35)}, BRect(0, 40, 1279, 799)},      // a menu strip at the top
		{{BRect(0, 0, 99, 799)}, BRect(104, 0, 1279, 799)},     // a column at the left
		{{BRect(2000, 0, 2100, 50)}, screen},                   // off the screen: ignored
		{{BRect(5, 0, 255, 35), BRect(5, 700, 100, 799)}, BRect(260, 0, 1279, 799)},
	};
	for (const Case& c : cases)
		EXPECT_EQ(free_screen_area(screen, c.avoid), c.want) << c.avoid.size();
}

TEST(WindowPlacement, FitSizeScalesDownKeepingTheAspect)
{
	struct Case {
		float w, h, maxW, maxH, wantW, wantH;
	};
	// The tighter limit sets the scale. 1080x1920 is held by its height: 760 / 1920 * 1080 =
	// 427.5, cut to 427. For 4000x10 the height comes to 0.25 and is raised to 1.
	const Case cases[] = {
		{1920, 1080, 1280, 760, 1280, 720},
		{1080, 1920, 1280, 760, 427, 760},
		{320, 240, 1280, 760, 320, 240},  // never enlarged
		{4000, 10, 100, 100, 100, 1},
	};
	for (const Case& c : cases) {
		float w = 0, h = 0;
		fit_size(c.w, c.h, c.maxW, c.maxH, &w, &h);
		EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
		EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
	}
}

TEST(WindowPlacement, NewWindowsLeaveTheShownOnesVisible)
{
	BRect area(0, 40, 1279, 799);
	BPoint centre(480, 300);
	struct Case {
		const char* what;
		std::vector<BRect> shown;
		float w, h;
		bool free;  // a spot covering nothing exists
	};
	const Case cases[] = {
		{"empty screen", {}, 320, 240, true},
		{"one video in the middle", {BRect(480, 300, 799, 539)}, 320, 240, true},
		{"two videos", {BRect(480, 300, 799, 539), BRect(0, 40, 319, 279)}, 320, 240, true},
		{"screen-wide window", {BRect(0, 40, 1279, 699)}, 320, 240, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		BPoint at = place_window(area, c.w, c.h, centre, c.shown);
		BRect frame(at.x, at.y, at.x + c.w - 1, at.y + c.h - 1);
		EXPECT_TRUE(area.Contains(frame));
		bool covers = false;
		for (const BRect& r : c.shown)
			covers |= overlaps(frame, r);
		EXPECT_EQ(covers, !c.free);
		if (c.shown.empty()) {
			EXPECT_EQ(at, centre);
		}
	}
	// With no free spot the window covers the least: below the wide one, partly.
	BPoint at = place_window(area, 320, 240, centre, {BRect(0, 40, 1279, 699)});
	// The wide window ends at row 699. At the very bottom the new one starts at 560 and covers 140
	// of its rows.
	EXPECT_EQ(at.y, 799 - 240 + 1);
}
