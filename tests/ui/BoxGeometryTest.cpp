/*
 * Checks the box geometry helpers as plain functions, without opening a window. Most tests walk a
 * table of inputs and expected results and stream the input into the failure message, so that the
 * failing row can be told from the others.
 */
#include <gtest/gtest.h>

#include "ui/BoxGeometry.h"

TEST(BoxGeometry, ScrollBarFollowsTheListHeight)
{
	struct Case {
		float height, proportion, max;
	};
	// These rows follow height / 236 and 236 - height: 59 gives a proportion of 0.25 and a maximum
	// of 177.
	for (Case c : {Case{118, 0.5f, 118}, Case{236, 1, 0}, Case{59, 0.25f, 177}}) {
		box_scroll_settings s = box_scroll_bar(c.height);
		EXPECT_FLOAT_EQ(s.proportion, c.proportion) << c.height;
		EXPECT_FLOAT_EQ(s.min, 0);
		EXPECT_FLOAT_EQ(s.max, c.max) << c.height;
		EXPECT_FLOAT_EQ(s.small_step, 36);
		EXPECT_FLOAT_EQ(s.large_step, 78);
	}
}

TEST(BoxGeometry, DragOutlineCoversTheEntryRowsAcrossTheList)
{
	struct Case {
		int32 index;
		float top, bottom;
	};
	BRect bounds(0, 70, 135, 300);  // a scrolled list: only the width counts
	// Rows are 35 high, so entry 6 spans 6 * 35 = 210 to 245, although the bounds start at 70.
	for (Case c : {Case{0, 0, 35}, Case{1, 35, 70}, Case{6, 210, 245}}) {
		BRect r = box_drag_outline(bounds, c.index);
		EXPECT_EQ(r, BRect(0, c.top, 135, c.bottom)) << c.index;
	}
}

TEST(BoxGeometry, SelectionAfterRemovalStaysOrFallsBackToTheLast)
{
	struct Case {
		int32 removed, remaining, want;
	};
	// Removing index 2 with two entries left selects 1, the new last one; with none left the
	// result is -1.
	for (Case c : {Case{0, 2, 0}, Case{1, 2, 1}, Case{2, 2, 1}, Case{0, 0, -1}, Case{5, 3, 2}})
		EXPECT_EQ(box_selection_after_removal(c.removed, c.remaining), c.want)
			<< c.removed << " of " << c.remaining;
}

TEST(BoxGeometry, PictureSitsInsideTheEntry)
{
	BRect frame(0, 35, 135, 69);
	EXPECT_EQ(box_picture_rect(frame, 40), BRect(2, 37, 42, 66));
	EXPECT_EQ(box_picture_rect(frame, 30), BRect(2, 37, 32, 66));
}

TEST(BoxGeometry, LengthTextRoundsToTenths)
{
	struct Case {
		int64 us;
		const char* text;
	};
	// INT64_MIN has no positive counterpart in 64 bits, so it tests the sign handling at its
	// limit.
	const Case cases[] = {
		{0, "0:00.0"},
		{12500000, "0:12.5"},
		{59960000, "1:00.0"},  // rounds up into the next minute
		{2147483647, "35:47.5"},
		{3600000000LL, "1:00:00.0"},
		{2150000000LL, "35:50.0"},
		{-1500000, "-0:01.5"},
		{INT64_MIN, "-2562047788:00:54.8"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(clip_length_text(c.us), c.text) << c.us;
}

TEST(BoxGeometry, ThumbnailSizeKeepsTheAspectAndNeverGrows)
{
	struct Case {
		int32 w, h, limit, wantW, wantH;
	};
	// 1920x1080 becomes 160 by 1080 * 160 / 1920 = 90. The height of 4000x1 would scale to 0 and
	// is held at 1.
	const Case cases[] = {
		{1920, 1080, 160, 160, 90},
		{1080, 1920, 160, 90, 160},
		{320, 240, 160, 160, 120},
		{42, 27, 160, 42, 27},
		{4000, 1, 160, 160, 1},
		{0, 0, 160, 1, 1},
	};
	for (const Case& c : cases) {
		int32 w = 0, h = 0;
		thumbnail_size(c.w, c.h, c.limit, &w, &h);
		EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
		EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
	}
}
