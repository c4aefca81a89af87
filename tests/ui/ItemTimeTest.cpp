/*
 * Checks the conversions between typed text and microseconds and the rule that keeps a clip within
 * its file. Text is parsed to a time, times are formatted as digits and as a clock, and the clock
 * form is parsed again to show that nothing is lost. The length functions take plain numbers, so
 * no window or media file is needed.
 */
#include <gtest/gtest.h>

#include "ui/ItemTime.h"

TEST(ItemTimeTest, TypedTimesAreReadAsWholeMicrosecondsOrWithTheirUnit)
{
	struct Case {
		const char* text;
		bool ok;
		bigtime_t time;
	};
	// With colons, only the leading part may exceed 59: "75:00" is 4500 s, "1:60" is refused.
	// "9999999999999s" fits as a number but overflows once multiplied by 1000000.
	const Case cases[] = {
		{"3000000", true, 3000000},
		{"  -42  ", true, -42},
		{"+7", true, 7},
		{"12abc", true, 12},         // a leading whole number stands for itself
		{"2.5", true, 2},            // no unit: microseconds
		{"2.5s", true, 2500000},
		{"2.5 s", true, 2500000},
		{"0.0000019s", true, 1},     // finer than a microsecond is dropped
		{"250ms", true, 250000},
		{"1.5ms", true, 1500},
		{"40us", true, 40},
		{"40\xc2\xb5s", true, 40},
		{"-3s", true, -3000000},
		{"1:02.5", true, 62500000},
		{"0:05", true, 5000000},
		{"75:00", true, 4500000000},
		{"1:00:02", true, 3602000000},
		{"-0:01", true, -1000000},
		{"1:60", false, 0},
		{"1:2:3:4", false, 0},
		{"1:", false, 0},
		{"1:02x", false, 0},
		{"", false, 0},
		{"   ", false, 0},
		{"abc", false, 0},
		{"-", false, 0},
		{"s", false, 0},
		{".5s", false, 0},
		{"x12", false, 0},
		{"99999999999999999999", false, 0},
		{"9999999999999s", false, 0},
		{"9223372036854775807", true, INT64_MAX},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		// A marker that no row expects, so a write on failure would show.
		bigtime_t time = -777;
		EXPECT_EQ(parse_item_time(c.text, &time), c.ok);
		EXPECT_EQ(time, c.ok ? c.time : -777);  // untouched on failure
	}
	bigtime_t time = 5;
	EXPECT_FALSE(parse_item_time(nullptr, &time));
}

TEST(ItemTimeTest, TimesAreShownAsDigitsAndAsMinutesAndSeconds)
{
	struct Case {
		bigtime_t time;
		const char* digits;
		const char* clock;
	};
	// INT64_MIN has no positive counterpart in 64 bits, so its sign cannot simply be negated away
	// before formatting.
	const Case cases[] = {
		{0, "0", "0:00"},
		{2000000, "2000000", "0:02"},
		{12500000, "12500000", "0:12.5"},
		{62500000, "62500000", "1:02.5"},
		{4500000000, "4500000000", "75:00"},
		{1, "1", "0:00.000001"},
		{-1000000, "-1000000", "-0:01"},
		{INT64_MIN, "-9223372036854775808", "-153722867280:54.775808"},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(format_item_time(c.time), c.digits);
		EXPECT_EQ(format_minutes_seconds(c.time), c.clock);
		// What is shown reads back as the same time.
		bigtime_t back;
		// Left out of the round trip, since its magnitude is one more than INT64_MAX.
		if (c.time != INT64_MIN) {
			ASSERT_TRUE(parse_item_time(format_minutes_seconds(c.time).c_str(), &back));
			EXPECT_EQ(back, c.time) << c.clock;
		}
	}
}

TEST(ItemTimeTest, AClipPlaysNoFurtherThanItsFile)
{
	struct Case {
		bigtime_t begin, length, file;
		bool accepted;
		bigtime_t result;
	};
	// The result is the smaller of the length and file - begin: 10000000 - 9999999 leaves 1. A
	// file length of 0 sets no limit.
	const Case cases[] = {
		{2000000, 10000000, 10000000, true, 8000000},
		{0, 4000000, 10000000, true, 4000000},    // fits: unchanged
		{9999999, 5000000, 10000000, true, 1},
		{10000000, 5000000, 10000000, false, 0},  // nothing left after the in-point
		{2000000, 10000000, 0, true, 10000000},   // file length not known: unchanged
	};
	for (const Case& c : cases) {
		bigtime_t length = -1;
		EXPECT_EQ(clip_length_after_begin(c.begin, c.length, c.file, &length), c.accepted) << c.begin;
		if (c.accepted)
			EXPECT_EQ(length, c.result) << c.begin;
	}
	// An exact fit, 2000000 + 8000000, is allowed; one microsecond more is not.
	EXPECT_TRUE(clip_length_fits(2000000, 8000000, 10000000));
	EXPECT_FALSE(clip_length_fits(2000000, 8000001, 10000000));
	EXPECT_TRUE(clip_length_fits(2000000, 80000000, 0));
}
