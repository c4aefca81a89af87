// kestrel-render as a user runs it: exit statuses, the one-line errors, the
// summary, the overrides and the listings.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "RenderRun.h"
#include "platform/mediafile/MediaFile.h"
#include "tools/ClipMaker.h"

namespace {

namespace fs = std::filesystem;

// One folder and one clip serve the whole suite. Each test writes the project files it needs
// there, then runs the program with that folder, or one below it, as the current one.
class KestrelRender : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		// Absolute, because the program runs in other folders than the test, which later looks for
		// the output by the same path. The process id keeps test processes running side by side
		// apart.
		sFolder = fs::absolute(fs::path(getenv("KESTREL_TEST_TMP") ? getenv("KESTREL_TEST_TMP")
			: fs::temp_directory_path().string()) / ("cli-" + std::to_string(getpid()))).string();
		fs::create_directories(sFolder + "/clips");
		ClipSpec recipe;
		recipe.width = 160;
		recipe.height = 120;
		recipe.fps = 25;
		// 50 frames at 25 a second make 2 s, enough for the 1 s the projects show.
		recipe.frames = 50;
		ASSERT_EQ(write_test_clip((sFolder + "/clips/a.mp4").c_str(), recipe), B_OK);
	}
	static void Write(const std::string& name, const std::string& text)
	{
		// The temporary stream closes at the end of the statement, so the text is on disk before
		// the program starts. A file of the same name is replaced.
		std::ofstream(sFolder + "/" + name) << text;
	}
	// `output` is spliced in before "items": either empty, or a whole "output" member with its
	// trailing comma. Times are in microseconds, so the filter runs from 0.2 to 0.5 s of a 1 s
	// video.
	static std::string Project(const std::string& output)
	{
		return R"({"kestrel_project": 1, )" + output + R"("items": [
			{"kind": "video1", "path": "clips/a.mp4", "start": 0, "duration": 1000000},
			{"kind": "filter", "effect_type": 6, "start": 200000, "duration": 300000}]})";
	}
	static std::string sFolder;
};

std::string KestrelRender::sFolder;

TEST_F(KestrelRender, RendersAndSummarises)
{
	Write("ok.kestrel", Project(R"("output": {"path": "out/ok.mp4", "video_codec": "libx264"}, )"));
	// The program does not create the output's folder; a missing one is refused, as the no-folder
	// case below checks.
	fs::create_directories(sFolder + "/out");
	RunResult run = RunRender("ok.kestrel", sFolder);
	ASSERT_EQ(run.status, 0) << run.err;
	EXPECT_EQ(run.err, "");  // not a terminal: no progress bar
	EXPECT_EQ(Lines(run.out), 1) << run.out;
	// The project sets no frame_rate, and its 1 s gives 30 frames although the clip has 25 a
	// second: the count does not follow the clip.
	EXPECT_NE(run.out.find("30 frames"), std::string::npos) << run.out;
	EXPECT_NE(run.out.find(sFolder + "/out/ok.mp4"), std::string::npos) << run.out;
	EXPECT_TRUE(fs::exists(sFolder + "/out/ok.mp4"));

	// -o is relative to the current folder and overrides the project.
	fs::create_directories(sFolder + "/elsewhere");
	// There is no clips folder under elsewhere, so this run also needs the clip's path to be taken
	// from the project's folder, not the current one.
	run = RunRender("../ok.kestrel -o here.mkv --format matroska --video-codec ffv1",
		sFolder + "/elsewhere");
	ASSERT_EQ(run.status, 0) << run.err;
	EXPECT_TRUE(fs::exists(sFolder + "/elsewhere/here.mkv"));
	// The file is opened again because its extension does not prove that --format took effect. The
	// substring match lets a short name that lists several formats pass.
	entry_ref ref((sFolder + "/elsewhere/here.mkv").c_str());
	BMediaFile file(&ref);
	ASSERT_EQ(file.InitCheck(), B_OK);
	media_file_format format;
	file.GetFileFormatInfo(&format);
	EXPECT_NE(std::string(format.short_name).find("matroska"), std::string::npos) << format.short_name;
}

// --size and --rate override the project's picture; the summary counts the
// frames at that rate.
TEST_F(KestrelRender, SizeAndRateOverrideTheProject)
{
	Write("picture.kestrel", Project(R"("output": {"path": "out/picture.mkv", "file_format": )"
		R"("matroska", "video_codec": "ffv1", "width": 640, "height": 480, "frame_rate": "50"}, )"));
	fs::create_directories(sFolder + "/out");
	// The first row keeps the project's own picture. 321x241 comes out as 320x240, the odd sizes
	// lowered to even ones, and 1 s at 59.94 gives 60 frames. "--size clip" takes the clip's
	// 160x120 and leaves the rate at 50.
	const struct {
		const char* options;
		int32 width, height;
		int64 frames;
		double rate;
	} cases[] = {
		{"", 640, 480, 50, 50},
		{" --size 1280x720 --rate 25", 1280, 720, 25, 25},
		{" --size 321x241 --rate 59.94", 320, 240, 60, 59.94},
		{" --size clip", 160, 120, 50, 50},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.options);
		RunResult run = RunRender(std::string("picture.kestrel") + c.options, sFolder);
		ASSERT_EQ(run.status, 0) << run.err;
		EXPECT_NE(run.out.find(std::to_string(c.frames) + " frames (1.00 s of video)"),
			std::string::npos) << run.out;
		// Every row writes the same picture.mkv, so it is probed before the next run.
		// -count_frames decodes the stream to count its pictures; the first row should read like
		// "640,480,50/1,50".
		std::string probe = "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
			"stream=width,height,r_frame_rate,nb_read_frames -of csv=p=0 " + sFolder
			+ "/out/picture.mkv";
		FILE* pipe = popen(probe.c_str(), "r");
		ASSERT_NE(pipe, nullptr);
		int width = 0, height = 0;
		long long frames = 0;
		// den starts at 1 so that the division below stays defined when the scan fails, since
		// EXPECT_EQ lets the test go on.
		double num = 0, den = 1;
		EXPECT_EQ(fscanf(pipe, "%d,%d,%lf/%lf,%lld", &width, &height, &num, &den, &frames), 5);
		pclose(pipe);
		EXPECT_EQ(width, c.width);
		EXPECT_EQ(height, c.height);
		EXPECT_EQ(frames, c.frames);
		// Matroska keeps times in milliseconds: the rate read back is near.
		EXPECT_NEAR(num / den, c.rate, 0.05);
	}
	RunResult bad = RunRender("picture.kestrel --rate 500", sFolder);
	EXPECT_EQ(bad.status, 2);
	EXPECT_NE(bad.err.find("--rate takes frames per second from 1 to 240"), std::string::npos)
		<< bad.err;
}

// Renders one project both ways: the diagnostics belong on standard output beside the summary, and
// without --verbose the summary stands alone.
TEST_F(KestrelRender, DiagnosticLinesOnlyWhenVerbose)
{
	Write("v.kestrel", Project(R"("output": {"path": "v.mkv", "video_codec": "ffv1"}, )"));
	RunResult quiet = RunRender("v.kestrel", sFolder);
	RunResult verbose = RunRender("v.kestrel --verbose", sFolder);
	ASSERT_EQ(quiet.status, 0) << quiet.err;
	ASSERT_EQ(verbose.status, 0) << verbose.err;
	EXPECT_EQ(Lines(quiet.out), 1);
	EXPECT_GT(Lines(verbose.out), 10);
	EXPECT_NE(verbose.out.find("DiskWriter"), std::string::npos);
}

TEST_F(KestrelRender, FailuresGiveOneLineAndTheirStatus)
{
	Write("ok.kestrel", Project(R"("output": {"path": "out/ok.mp4", "video_codec": "libx264"}, )"));
	// The duration is a string, and the message must give its place in the JSON. The clip a.mov is
	// not there either, but the type error is the one expected.
	Write("bad.kestrel", R"({"kestrel_project": 1, "items": [{"kind": "video1", "path": "a.mov", "start": 0, "duration": "5"}]})");
	Write("missing-clip.kestrel", R"({"kestrel_project": 1, "output": {"path": "m.mov"}, "items": [{"kind": "video1", "path": "clips/nothing.mov", "start": 0, "duration": 5}]})");
	Write("no-output.kestrel", Project(""));
	Write("bad-codec.kestrel", Project(R"("output": {"path": "x.mov", "video_codec": "nonesuch"}, )"));
	Write("no-folder.kestrel", Project(R"("output": {"path": "no/such/x.mov"}, )"));
	struct Case {
		std::string args;
		int status;
		// Any part of the error line; some rows include the program's name to pin how the line
		// begins.
		std::string error;
	};
	const Case cases[] = {
		{"", 2, "kestrel-render: no project given"},
		{"ok.kestrel --frobnicate", 2, "unknown option --frobnicate"},
		{"nothing.kestrel", 2, "nothing.kestrel: cannot read the file"},
		{"bad.kestrel", 2, "kestrel-render: bad.kestrel: items[0].duration: expected an integer"},
		{"bad-codec.kestrel", 2, "unknown video codec \"nonesuch\""},
		{"ok.kestrel --format nonesuch", 2, "unknown file format \"nonesuch\""},
		// Refused before the first frame: 2 like every refusal.
		{"missing-clip.kestrel", 2, "clips/nothing.mov"},
		{"no-output.kestrel", 2, "kestrel-render: no output file chosen"},
		{"no-folder.kestrel", 2, "does not exist"},
		{"--list-codecs nonesuch", 2, "unknown file format \"nonesuch\""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.args);
		RunResult run = RunRender(c.args, sFolder);
		EXPECT_EQ(run.status, c.status) << run.err;
		// Exactly one line, so neither a usage text nor a second message may follow the error.
		EXPECT_EQ(Lines(run.err), 1) << run.err;
		EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
	}
	// m.mov is the output of missing-clip.kestrel: a refused render must not leave a file behind.
	EXPECT_FALSE(fs::exists(sFolder + "/m.mov"));
}

// None of these runs names a project, yet each must exit with 0 and print to standard output. Only
// a few entries are looked for, so longer lists still pass.
TEST_F(KestrelRender, ListsFormatsAndCodecs)
{
	RunResult formats = RunRender("--list-formats");
	ASSERT_EQ(formats.status, 0);
	EXPECT_NE(formats.out.find("mov"), std::string::npos) << formats.out;
	EXPECT_NE(formats.out.find("matroska"), std::string::npos) << formats.out;
	RunResult codecs = RunRender("--list-codecs mov");
	ASSERT_EQ(codecs.status, 0);
	EXPECT_NE(codecs.out.find("libx264"), std::string::npos) << codecs.out;
	RunResult help = RunRender("--help");
	EXPECT_EQ(help.status, 0);
	EXPECT_NE(help.out.find("Usage:"), std::string::npos);
}

}  // namespace
