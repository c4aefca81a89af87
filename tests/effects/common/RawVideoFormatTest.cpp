/*
 * Checks how accept_raw_video_format completes and judges a media_format that is passed in and
 * changed in place. A field left at zero is a wildcard that gets a default, while a given value is
 * either kept or makes the call fail. Each test first creates a DiagnosticLines, which captures
 * the printed lines, since their number and text show how far the function got.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/common/RawVideoFormat.h"
#include "platform/support/Diagnostics.h"

namespace {

// Collects the diagnostic lines printed while it lives.
class DiagnosticLines {
public:
	DiagnosticLines()
	{
		// The sink captures `this`, so the object must stay where it is while installed. It is
		// installed before printing is switched on, so that no line can reach the earlier sink.
		previous = set_diagnostics_sink([this](const std::string& line) { lines.push_back(line); });
		was_enabled = diagnostics_enabled();
		set_diagnostics_enabled(true);
	}
	~DiagnosticLines()
	{
		// Puts back the earlier sink before `lines` is destroyed, as the lambda would otherwise
		// write to a dead vector. Nested objects have to end in reverse order, which local
		// variables do.
		set_diagnostics_sink(previous);
		set_diagnostics_enabled(was_enabled);
	}
	std::vector<std::string> lines;

private:
	DiagnosticsSink previous;
	bool was_enabled;
};

bool starts_with(const std::string& text, const char* prefix)
{
	return text.rfind(prefix, 0) == 0;
}

TEST(AcceptRawVideoFormat, CompletesEveryWildcard)
{
	DiagnosticLines diagnostics;
	media_format format;  // type -1, every block zero
	ASSERT_EQ(accept_raw_video_format(true, &format), B_OK);
	const media_raw_video_format& video = format.u.raw_video;
	EXPECT_EQ(format.type, B_MEDIA_RAW_VIDEO);
	EXPECT_EQ(video.display.format, B_RGB32);
	EXPECT_EQ(video.display.line_width, 320u);
	EXPECT_EQ(video.display.line_count, 240u);
	// Derived from the other defaults: 320 pixels of 4 bytes are 1280 bytes, and the last active
	// line is 240 - 1 = 239.
	EXPECT_EQ(video.display.bytes_per_row, 1280u);
	EXPECT_EQ(video.display.pixel_offset, 0u);
	EXPECT_EQ(video.display.line_offset, 0u);
	EXPECT_EQ(video.field_rate, 30.0f);
	EXPECT_EQ(video.interlace, 1u);
	EXPECT_EQ(video.first_active, 0u);
	EXPECT_EQ(video.last_active, 239u);
	EXPECT_EQ(video.orientation, uint32(B_VIDEO_TOP_LEFT_RIGHT));
	EXPECT_EQ(video.pixel_width_aspect, 1);
	EXPECT_EQ(video.pixel_height_aspect, 1);
	ASSERT_EQ(diagnostics.lines.size(), 2u);
	EXPECT_TRUE(starts_with(diagnostics.lines[0], "ColorFilter::AcceptFormat(")) << diagnostics.lines[0];
	EXPECT_TRUE(starts_with(diagnostics.lines[1], "AcceptFormat OK!: ")) << diagnostics.lines[1];
}

TEST(AcceptRawVideoFormat, KeepsGivenSizesAndRates)
{
	DiagnosticLines diagnostics;
	media_format format;
	format.type = B_MEDIA_RAW_VIDEO;
	format.u.raw_video.display.line_width = 7;
	format.u.raw_video.display.line_count = 3;
	format.u.raw_video.field_rate = 29.97f;
	ASSERT_EQ(accept_raw_video_format(true, &format), B_OK);
	EXPECT_EQ(format.u.raw_video.display.bytes_per_row, 28u);
	EXPECT_EQ(format.u.raw_video.last_active, 2u);
	EXPECT_EQ(format.u.raw_video.field_rate, 29.97f);
}

struct refusal {
	const char* name;
	void (*change)(media_format&);
	status_t expected;
	// One line is the opening one printed on each call; a second is expected only for last_active,
	// which prints its own problem line.
	size_t lines;  // diagnostic lines printed
};

// Each change sets only the fields it needs and leaves the others as wildcards, so the named field
// is the sole reason for the refusal. In "row_size", for example, 640 pixels need 2560 bytes and
// not 2576.
const refusal kRefusals[] = {
	{"audio_type", [](media_format& f) { f.type = B_MEDIA_RAW_AUDIO; }, B_MEDIA_BAD_FORMAT, 1},
	{"encoded_video", [](media_format& f) { f.type = B_MEDIA_ENCODED_VIDEO; }, B_MEDIA_BAD_FORMAT, 1},
	{"colour_space", [](media_format& f) { f.u.raw_video.display.format = B_RGB32_BIG; }, B_MEDIA_BAD_FORMAT, 1},
	{"row_size", [](media_format& f) {
		 f.u.raw_video.display.line_width = 640;
		 f.u.raw_video.display.bytes_per_row = 2576;
	 }, B_MEDIA_BAD_FORMAT, 1},
	{"pixel_offset", [](media_format& f) { f.u.raw_video.display.pixel_offset = 1; }, B_MEDIA_BAD_FORMAT, 1},
	{"line_offset", [](media_format& f) { f.u.raw_video.display.line_offset = 2; }, B_MEDIA_BAD_FORMAT, 1},
	{"interlace", [](media_format& f) { f.u.raw_video.interlace = 2; }, B_MEDIA_BAD_FORMAT, 1},
	{"first_active", [](media_format& f) { f.u.raw_video.first_active = 1; }, B_MEDIA_BAD_FORMAT, 1},
	{"last_active", [](media_format& f) {
		 f.u.raw_video.display.line_count = 240;
		 f.u.raw_video.last_active = 200;
	 }, B_MEDIA_BAD_FORMAT, 2},
	{"orientation", [](media_format& f) { f.u.raw_video.orientation = B_VIDEO_BOTTOM_LEFT_RIGHT; },
		B_MEDIA_BAD_FORMAT, 1},
	{"width_aspect", [](media_format& f) { f.u.raw_video.pixel_width_aspect = 2; }, B_MEDIA_BAD_FORMAT, 1},
	{"height_aspect", [](media_format& f) { f.u.raw_video.pixel_height_aspect = 3; }, B_MEDIA_BAD_FORMAT, 1},
	// A row size that only matches 4 * width in 32 bits.
	{"row_size_wraps", [](media_format& f) {
		 // 0x40000001 * 4 is 0x100000004, whose low 32 bits are 4. The product has to be formed in
		 // more than 32 bits for this row to be refused.
		 f.u.raw_video.display.line_width = 0x40000001;
		 f.u.raw_video.display.bytes_per_row = 4;
	 }, B_MEDIA_BAD_FORMAT, 1},
};

class Refusals : public ::testing::TestWithParam<refusal> {};

TEST_P(Refusals, FailWithBadFormat)
{
	DiagnosticLines diagnostics;
	media_format format;
	GetParam().change(format);
	EXPECT_EQ(accept_raw_video_format(true, &format), GetParam().expected);
	EXPECT_EQ(diagnostics.lines.size(), GetParam().lines);
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Format, Refusals, ::testing::ValuesIn(kRefusals),
	[](const ::testing::TestParamInfo<refusal>& info) { return info.param.name; });

TEST(AcceptRawVideoFormat, LastActiveProblemLineNamesBothValues)
{
	DiagnosticLines diagnostics;
	media_format format;
	format.u.raw_video.display.line_count = 240;
	format.u.raw_video.last_active = 200;
	EXPECT_EQ(accept_raw_video_format(true, &format), B_MEDIA_BAD_FORMAT);
	ASSERT_EQ(diagnostics.lines.size(), 2u);
	// The first number is the value given, the second the one required: line_count - 1, here 240 -
	// 1.
	EXPECT_EQ(diagnostics.lines[1], "last_active problem: 200 239\n");
	// The fields before the failing one stay completed.
	EXPECT_EQ(format.type, B_MEDIA_RAW_VIDEO);
	EXPECT_EQ(format.u.raw_video.display.bytes_per_row, 1280u);
	// Still the wildcard, not B_VIDEO_TOP_LEFT_RIGHT: orientation is completed after last_active,
	// so a failing call leaves the format half filled in.
	EXPECT_EQ(format.u.raw_video.orientation, 0u);
}

TEST(AcceptRawVideoFormat, WrongDestinationPrintsOnlyTheFirstLine)
{
	DiagnosticLines diagnostics;
	media_format format;
	EXPECT_EQ(accept_raw_video_format(false, &format), B_MEDIA_BAD_DESTINATION);
	// The type is not filled in either, so the destination is checked before the format is
	// touched.
	EXPECT_EQ(format.type, B_MEDIA_NO_TYPE);
	EXPECT_EQ(diagnostics.lines.size(), 1u);
}

TEST(AcceptRawVideoFormat, SilencedLinesPrintNothing)
{
	DiagnosticLines diagnostics;
	// Has to follow the DiagnosticLines object, whose constructor switches printing on; its
	// destructor restores the setting from before both.
	set_diagnostics_enabled(false);
	media_format format;
	EXPECT_EQ(accept_raw_video_format(true, &format), B_OK);
	EXPECT_TRUE(diagnostics.lines.empty());
}

}  // namespace
