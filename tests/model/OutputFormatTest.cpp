// The output's picture size and frame rate as texts and as files keep them:
// rates read and written back, sizes read, sides made even, and the
// project file's optional picture fields with the values it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/EventList.h"
#include "model/OutputFormat.h"
#include "model/ProjectFile.h"

namespace {

TEST(OutputFormat, FrameRatesReadAndWriteBack)
{
	// Rates are expected in lowest terms: 23.976 is 23976/1000, and dividing both by 8 gives
	// 2997/125. The written text has to read back as the same fraction, so 30000/1001 stays a
	// fraction there, while the label may round it to 29.97. The refused rows include rates below
	// 1 and above 240.
	const struct {
		const char* text;
		bool ok;
		int32 num, den;
		const char* written;
		const char* label;
	} cases[] = {
		{"30000/1001", true, 30000, 1001, "30000/1001", "29.97"},
		{"29.97", true, 2997, 100, "29.97", "29.97"},
		{"23.976", true, 2997, 125, "23.976", "23.976"},
		{"59.94", true, 2997, 50, "59.94", "59.94"},
		{"25", true, 25, 1, "25", "25"},
		{"25.0", true, 25, 1, "25", "25"},
		{"50/2", true, 25, 1, "25", "25"},
		{"24000/1001", true, 24000, 1001, "24000/1001", "23.976"},
		{"12.5", true, 25, 2, "12.5", "12.5"},
		{"1", true, 1, 1, "1", "1"},
		{"240", true, 240, 1, "240", "240"},
		{"0", false, 0, 0, "", ""},
		{"241", false, 0, 0, "", ""},
		{"0.5", false, 0, 0, "", ""},
		{"25/0", false, 0, 0, "", ""},
		{"/25", false, 0, 0, "", ""},
		{"-25", false, 0, 0, "", ""},
		{"25fps", false, 0, 0, "", ""},
		{"2.", false, 0, 0, "", ""},
		{"", false, 0, 0, "", ""},
		{"99999999999/1", false, 0, 0, "", ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.text);
		// No row has 7 as its numerator, so a refused text that still wrote to the rate would
		// show.
		frame_rate rate{7, 3};
		ASSERT_EQ(parse_frame_rate(c.text, &rate), c.ok);
		if (!c.ok) {
			EXPECT_EQ(rate.num, 7);  // left as it was
			continue;
		}
		EXPECT_EQ(rate.num, c.num);
		EXPECT_EQ(rate.den, c.den);
		EXPECT_EQ(frame_rate_text(rate), c.written);
		EXPECT_EQ(frame_rate_label(rate), c.label);
		frame_rate again;
		ASSERT_TRUE(parse_frame_rate(frame_rate_text(rate), &again));
		EXPECT_EQ(again.num, rate.num);
		EXPECT_EQ(again.den, rate.den);
	}
	EXPECT_EQ(frame_rate_text(frame_rate()), "29.97");
	// Equality is by value, so a rate that was never reduced still matches.
	EXPECT_TRUE((frame_rate{50, 2} == frame_rate{25, 1}));
	// The default is 29.97, or 2997/100, which is close to 30000/1001 but not equal to it.
	EXPECT_FALSE((frame_rate{30000, 1001} == frame_rate()));
}

TEST(OutputFormat, SizesReadAndSidesTheEncodersTake)
{
	// One literal is split before 1080 because a hex escape takes in as many hex digits as follow
	// it, and would swallow the number. Sides run from 1 to 8192, and a leading space or a third
	// side is refused.
	const struct {
		const char* text;
		bool ok;
		int32 width, height;
	} sizes[] = {
		{"1280x720", true, 1280, 720}, {"641X359", true, 641, 359},
		{"1920\xc3\x97" "1080", true, 1920, 1080}, {"1x1", true, 1, 1}, {"8192x8192", true, 8192, 8192},
		{"8193x2", false, 0, 0}, {"0x240", false, 0, 0}, {"320x", false, 0, 0}, {"x240", false, 0, 0},
		{"320*240", false, 0, 0}, {"320x240x2", false, 0, 0}, {" 320x240", false, 0, 0},
	};
	for (const auto& c : sizes) {
		SCOPED_TRACE(c.text);
		int32 width = -1, height = -1;
		ASSERT_EQ(parse_picture_size(c.text, &width, &height), c.ok);
		if (c.ok) {
			EXPECT_EQ(width, c.width);
			EXPECT_EQ(height, c.height);
		}
	}
	// Odd sides go down to the next even number, so 641 becomes 640, but the result stays within 2
	// to 8192: 0 and 1 go up to 2, and 9001 comes down to 8192.
	const struct {
		int32 side, even;
	} sides[] = {{320, 320}, {641, 640}, {359, 358}, {1, 2}, {2, 2}, {0, 2}, {8192, 8192},
		{9001, 8192}};
	for (const auto& c : sides)
		EXPECT_EQ(encodable_side(c.side), c.even) << c.side;
}

// Holds what one parse fills in. The status starts as an error, so a case whose parse never ran
// cannot pass for a good one.
struct Loaded {
	EventList list;
	project_output output;
	std::string error;
	status_t status = B_ERROR;
};

void
Parse(const std::string& outputFields, Loaded* loaded)
{
	// The fields are spliced in after the path, inside the output object, so a case's text starts
	// with a comma, and an empty text still leaves a well-formed file.
	std::string text = R"({"kestrel_project": 1, "output": {"path": "o.mkv")" + outputFields
		+ R"(}, "items": []})";
	loaded->status = ProjectFile::Parse(text, "demo.kestrel", "/projects", &loaded->list,
		&loaded->output, &loaded->error);
}

TEST(OutputFormat, ProjectFilesKeepThePictureAndLeaveTheDefaultsOut)
{
	// A 320 by 240 picture at 29.97 is the default and is written as no field at all, even when
	// the file spelled it out. Odd sides such as 641 are kept as given. With size_of_first_clip
	// set, both sides read as 0.
	const struct {
		const char* fields;
		output_format expected;
		std::vector<std::string> written;  // the picture fields Format writes back
	} cases[] = {
		{"", output_format(), {}},
		{R"(, "width": 320, "height": 240, "frame_rate": "29.97")", output_format(), {}},
		{R"(, "width": 1920, "height": 1080, "frame_rate": "25")", {1920, 1080, {25, 1}},
			{R"("width":1920)", R"("height":1080)", R"("frame_rate":"25")"}},
		{R"(, "frame_rate": 50)", {320, 240, {50, 1}}, {R"("frame_rate":"50")"}},
		{R"(, "frame_rate": "30000/1001")", {320, 240, {30000, 1001}},
			{R"("frame_rate":"30000/1001")"}},
		{R"(, "width": 641, "height": 359)", {641, 359, {}}, {R"("width":641)", R"("height":359)"}},
		{R"(, "size_of_first_clip": true)", {0, 0, {}}, {R"("size_of_first_clip":true)"}},
		{R"(, "size_of_first_clip": false)", output_format(), {}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.fields);
		Loaded p;
		Parse(c.fields, &p);
		ASSERT_EQ(p.status, B_OK) << p.error;
		EXPECT_EQ(p.output.picture.width, c.expected.width);
		EXPECT_EQ(p.output.picture.height, c.expected.height);
		EXPECT_EQ(p.output.picture.rate, c.expected.rate);
		std::string text = ProjectFile::Format(&p.list, p.output, "/projects");
		std::string compact;
		// Dropping spaces and line breaks lets the fields be found whatever the layout of the
		// written text.
		for (char ch : text) {
			if (ch != ' ' && ch != '\n')
				compact += ch;
		}
		// Counting the keys catches fields that should have been left out: a file with just a
		// frame rate must give 1, and a width written beside it would make 2.
		int keys = 0;
		for (const char* key : {"\"width\"", "\"height\"", "\"frame_rate\"", "\"size_of_first_clip\""})
			keys += compact.find(key) != std::string::npos;
		EXPECT_EQ(keys, int(c.written.size())) << text;
		for (const std::string& field : c.written)
			EXPECT_NE(compact.find(field), std::string::npos) << field << " in " << text;
		// And it reads back the same.
		Loaded q;
		q.status = ProjectFile::Parse(text, "again.kestrel", "/projects", &q.list, &q.output, &q.error);
		ASSERT_EQ(q.status, B_OK) << q.error;
		EXPECT_EQ(q.output.picture.width, c.expected.width);
		EXPECT_EQ(q.output.picture.height, c.expected.height);
		EXPECT_EQ(q.output.picture.rate, c.expected.rate);
	}
}

TEST(OutputFormat, BadPictureFieldsAreRefusedWithTheField)
{
	// A bare number is taken as a frame rate when it is whole, as 50 is in the test above, but
	// 29.97 has to be given as text. The full message is compared, with the file name and the
	// field's path in front, so a rewording has to be made here too.
	const struct {
		const char* fields;
		const char* error;
	} cases[] = {
		{R"(, "width": 640)", "demo.kestrel: output.height: missing (width and height go together)"},
		{R"(, "height": 480)", "demo.kestrel: output.width: missing (width and height go together)"},
		{R"(, "width": 0, "height": 480)", "demo.kestrel: output.width: 0 is not a picture side from 1 to 8192"},
		{R"(, "width": 640, "height": -2)", "demo.kestrel: output.height: -2 is not a picture side from 1 to 8192"},
		{R"(, "width": 9000, "height": 480)", "demo.kestrel: output.width: 9000 is not a picture side from 1 to 8192"},
		{R"(, "width": "640", "height": 480)", "demo.kestrel: output.width: expected an integer"},
		{R"(, "width": 640.5, "height": 480)", "demo.kestrel: output.width: expected an integer"},
		{R"(, "width": 640, "height": 480, "size_of_first_clip": true)",
			"demo.kestrel: output.size_of_first_clip: cannot go with width and height"},
		{R"(, "size_of_first_clip": "yes")", "demo.kestrel: output.size_of_first_clip: expected true or false"},
		{R"(, "frame_rate": "0")", "demo.kestrel: output.frame_rate: \"0\" is not a frame rate from 1 to "
			"240 frames per second (such as \"30000/1001\" or \"25\")"},
		{R"(, "frame_rate": "300")", "demo.kestrel: output.frame_rate: \"300\" is not a frame rate from 1 "
			"to 240 frames per second (such as \"30000/1001\" or \"25\")"},
		{R"(, "frame_rate": 29.97)", "demo.kestrel: output.frame_rate: expected a rate such as "
			"\"30000/1001\" or \"25\""},
		{R"(, "frame_rate": [25])", "demo.kestrel: output.frame_rate: expected a rate such as "
			"\"30000/1001\" or \"25\""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.fields);
		Loaded p;
		Parse(c.fields, &p);
		EXPECT_NE(p.status, B_OK);
		EXPECT_EQ(p.error, c.error);
	}
}

}  // namespace
