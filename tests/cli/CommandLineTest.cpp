// kestrel-render's argument parsing and the texts it shows while rendering.
#include <gtest/gtest.h>

#include "cli/CommandLine.h"
#include "cli/ProgressText.h"

namespace {

// Each row lists the full expected result, including the fields that must stay empty. Options may
// come before or after the project, and -h gives HELP even when a project is named, with the
// project still stored.
TEST(CommandLine, ParsesEachForm)
{
	struct Case {
		std::vector<std::string> args;
		CommandLine::Action action;
		std::string project, output, format, codec, listFormat;
		bool verbose;
	};
	const Case cases[] = {
		{{"p.kestrel"}, CommandLine::RENDER, "p.kestrel", "", "", "", "", false},
		{{"p.kestrel", "-o", "x.mp4", "--format", "mp4", "--video-codec", "libx264", "--verbose"},
			CommandLine::RENDER, "p.kestrel", "x.mp4", "mp4", "libx264", "", true},
		{{"--verbose", "-o", "out.mov", "p.kestrel"}, CommandLine::RENDER, "p.kestrel", "out.mov", "",
			"", "", true},
		{{"--list-formats"}, CommandLine::LIST_FORMATS, "", "", "", "", "", false},
		{{"--list-codecs", "mov"}, CommandLine::LIST_CODECS, "", "", "", "", "mov", false},
		{{"--help"}, CommandLine::HELP, "", "", "", "", "", false},
		{{"p.kestrel", "-h"}, CommandLine::HELP, "p.kestrel", "", "", "", "", false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.args));
		CommandLine line;
		std::string error;
		// An ASSERT, because the fields of a line that failed to parse are not worth comparing. It
		// ends the whole test, so later rows are not tried.
		ASSERT_TRUE(parse_command_line(c.args, &line, &error)) << error;
		EXPECT_EQ(line.action, c.action);
		EXPECT_EQ(line.project, c.project);
		EXPECT_EQ(line.output, c.output);
		EXPECT_EQ(line.file_format, c.format);
		EXPECT_EQ(line.video_codec, c.codec);
		EXPECT_EQ(line.list_format, c.listFormat);
		EXPECT_EQ(line.verbose, c.verbose);
	}
}

// The messages are compared in full, so a change of wording must be made here too. An option at
// the end of the line and one followed by an empty string give the same "needs a value" error.
TEST(CommandLine, RefusesBadUsageWithAReason)
{
	struct Case {
		std::vector<std::string> args;
		std::string error;
	};
	const Case cases[] = {
		{{}, "no project given"},
		{{"-o", "x.mov"}, "no project given"},
		{{"p.kestrel", "-o"}, "-o needs a value"},
		{{"p.kestrel", "--format"}, "--format needs a value"},
		{{"p.kestrel", "--video-codec", ""}, "--video-codec needs a value"},
		{{"--list-codecs"}, "--list-codecs needs a value"},
		{{"p.kestrel", "--bogus"}, "unknown option --bogus"},
		{{"a.kestrel", "b.kestrel"}, "only one project can be rendered at a time (got a.kestrel and b.kestrel)"},
		{{"--list-formats", "--list-codecs", "mov"}, "--list-formats and --list-codecs cannot be used together"},
		{{"--list-formats", "p.kestrel"}, "--list-formats takes no project or output options"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.args));
		CommandLine line;
		std::string error;
		EXPECT_FALSE(parse_command_line(c.args, &line, &error));
		EXPECT_EQ(error, c.error);
	}
}

// --size and --rate: what they give, and the values they refuse.
TEST(CommandLine, SizeAndRateChooseThePicture)
{
	struct Case {
		std::vector<std::string> args;
		bool ok;
		int32 width, height;  // -1: no --size
		frame_rate rate;      // {0, 0}: no --rate
		std::string error;
	};
	// Both messages end with the refused value in quotes. The rows below add that part, so
	// \"0x100\" must come back as it was typed.
	const std::string sizeError = "--size takes WIDTHxHEIGHT, each from 1 to 8192 (such as "
		"1280x720), or clip; got ";
	const std::string rateError = "--rate takes frames per second from 1 to 240 (such as 25, "
		"29.97 or 30000/1001); got ";
	// Rates are expected as fractions in lowest terms: 23.976 is 23976/1000, which divides by 8 to
	// 2997/125; 59.94 is 5994/100, or 2997/50; and 50/2 becomes 25/1. The size limit of 8192 is
	// itself accepted and 8193 is not. A capital X works as the separator, and odd sizes such as
	// 641 by 359 are kept as given.
	const Case cases[] = {
		{{"p.kestrel"}, true, -1, -1, {0, 0}, ""},
		{{"p.kestrel", "--size", "1920x1080", "--rate", "25"}, true, 1920, 1080, {25, 1}, ""},
		{{"p.kestrel", "--size", "641X359", "--rate", "30000/1001"}, true, 641, 359, {30000, 1001}, ""},
		{{"p.kestrel", "--size", "clip", "--rate", "23.976"}, true, 0, 0, {2997, 125}, ""},
		{{"p.kestrel", "--rate", "59.94"}, true, -1, -1, {2997, 50}, ""},
		{{"p.kestrel", "--rate", "50/2"}, true, -1, -1, {25, 1}, ""},
		{{"p.kestrel", "--size", "8192x8192"}, true, 8192, 8192, {0, 0}, ""},
		{{"p.kestrel", "--size", "8193x100"}, false, 0, 0, {}, sizeError + "\"8193x100\""},
		{{"p.kestrel", "--size", "0x100"}, false, 0, 0, {}, sizeError + "\"0x100\""},
		{{"p.kestrel", "--size", "1280"}, false, 0, 0, {}, sizeError + "\"1280\""},
		{{"p.kestrel", "--size", "-2x4"}, false, 0, 0, {}, sizeError + "\"-2x4\""},
		{{"p.kestrel", "--size"}, false, 0, 0, {}, "--size needs a value"},
		{{"p.kestrel", "--rate", "0"}, false, 0, 0, {}, rateError + "\"0\""},
		{{"p.kestrel", "--rate", "241"}, false, 0, 0, {}, rateError + "\"241\""},
		{{"p.kestrel", "--rate", "25/0"}, false, 0, 0, {}, rateError + "\"25/0\""},
		{{"p.kestrel", "--rate", "fast"}, false, 0, 0, {}, rateError + "\"fast\""},
		{{"--list-formats", "--rate", "25"}, false, 0, 0, {},
			"--list-formats takes no project or output options"},
		{{"--list-effects", "--size", "640x480"}, false, 0, 0, {},
			"--list-effects takes no other command, project or output options"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.args));
		CommandLine line;
		std::string error;
		ASSERT_EQ(parse_command_line(c.args, &line, &error), c.ok) << error;
		// Refused rows have only filler in their size and rate, so nothing past the message is
		// compared.
		if (!c.ok) {
			EXPECT_EQ(error, c.error);
			continue;
		}
		// The size \"clip\" is stored as 0 by 0, which is a value that is present. That is why the
		// table marks a missing --size with -1 and not with 0.
		EXPECT_EQ(line.size.has_value(), c.width >= 0);
		if (line.size) {
			EXPECT_EQ(line.size->first, c.width);
			EXPECT_EQ(line.size->second, c.height);
		}
		// A numerator of 0 can mark a missing --rate because the lowest rate accepted is 1.
		EXPECT_EQ(line.rate.has_value(), c.rate.num != 0);
		if (line.rate) {
			EXPECT_EQ(line.rate->num, c.rate.num);
			EXPECT_EQ(line.rate->den, c.rate.den);
		}
	}
}

TEST(CommandLine, HelpNamesEveryOption)
{
	// Looks only for the presence of each word, so the help can be laid out anew without touching
	// this test. A new option has to be added to the list by hand.
	std::string help = command_line_help();
	for (const char* word : {"-o", "--format", "--video-codec", "--size", "--rate", "--verbose",
			"--list-formats",
			"--list-codecs", "--help", "Exit status", "progress"})
		EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(ProgressText, BarAndSummary)
{
	// 150 of 300 frames in 5 seconds is 50% at 30 frames a second, and the other 150 frames then
	// need 5 more seconds. The last argument is the width that the line must not exceed.
	std::string line = progress_line(150, 300, 5.0, 80);
	EXPECT_LE(line.size(), 80u);
	EXPECT_NE(line.find(" 50%"), std::string::npos) << line;
	EXPECT_NE(line.find("150/300 frames"), std::string::npos) << line;
	EXPECT_NE(line.find("30.0 fps"), std::string::npos) << line;
	EXPECT_NE(line.find("0:05 left"), std::string::npos) << line;
	// With no frame done there is no speed to work from, so the time left is shown as dashes.
	EXPECT_NE(progress_line(0, 300, 0, 80).find("--:-- left"), std::string::npos);
	// A total of 0 frames counts as finished; a plain division by the total would fail here.
	EXPECT_NE(progress_line(10, 0, 1, 80).find("100%"), std::string::npos);

	// 360 frames in 2.0 seconds give 180.0 fps. The speed comes from the time spent rendering, not
	// from the 12.012 seconds of video.
	EXPECT_EQ(summary_line(360, 12.012, "/tmp/out.mov", 2.0),
		"360 frames (12.01 s of video) written to /tmp/out.mov in 2.00 s (180.0 fps)");
	// 3725 is 3600 + 2 * 60 + 5. Below an hour the hours are left out and the minutes are not
	// padded, as in 1:05 for 65.
	EXPECT_EQ(clock_text(3725), "1:02:05");
	EXPECT_EQ(clock_text(65), "1:05");
}

}  // namespace
