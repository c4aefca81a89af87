// kestrel-render's sound: on by default with the format's usual encoder
// (also for projects saved before there was sound), --audio-codec choosing
// another or none, the project's volume and mute, the listings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "RenderRun.h"
#include "tests/support/SoundCheck.h"
#include "tools/ClipMaker.h"

namespace {

namespace fs = std::filesystem;

// What ffprobe says the first audio stream of a file is ("" for none).
std::string audio_codec_of(const std::string& path)
{
	std::string command = "ffprobe -v error -select_streams a:0 -show_entries stream=codec_name "
		"-of csv=p=0 '" + path + "' 2>/dev/null";
	FILE* pipe = popen(command.c_str(), "r");
	std::string out;
	char chunk[128];
	while (pipe != nullptr && fgets(chunk, sizeof(chunk), pipe) != nullptr)
		out += chunk;
	if (pipe != nullptr)
		pclose(pipe);
	while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
		out.pop_back();
	return out;
}

class RenderSound : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sFolder = fs::absolute(fs::path(getenv("KESTREL_TEST_TMP") ? getenv("KESTREL_TEST_TMP")
			: fs::temp_directory_path().string()) / ("sound-" + std::to_string(getpid()))).string();
		fs::create_directories(sFolder + "/clips");
		ClipSpec recipe;
		recipe.width = 64;
		recipe.height = 48;
		recipe.frames = 25;
		recipe.sample_rate = 44100;
		recipe.tone_level = 0.3f;
		ASSERT_EQ(write_test_clip((sFolder + "/clips/a.mp4").c_str(), recipe), B_OK);
	}
	static void Write(const std::string& name, const std::string& text)
	{
		std::ofstream(sFolder + "/" + name) << text;
	}
	static std::string Project(const std::string& output, const std::string& clip = "")
	{
		return R"({"kestrel_project": 1, "output": {)" + output + R"(}, "items": [
			{"kind": "video1", "path": "clips/a.mp4", "start": 0, "duration": 1000000)" + clip
			+ "}]}";
	}
	static std::string sFolder;
};

std::string RenderSound::sFolder;

TEST_F(RenderSound, UsualEncoderUnlessToldOtherwise)
{
	struct Case {
		const char* output;  // the project's output fields
		const char* options;
		const char* file;
		const char* codec;   // ffprobe's name; "" for no sound track
	};
	const Case cases[] = {
		// A project saved before there was sound names no audio codec.
		{R"("path": "old.mp4", "video_codec": "libx264")", "", "old.mp4", "aac"},
		{R"("path": "w.webm")", "", "w.webm", "opus"},
		{R"("path": "o.ogv")", "", "o.ogv", "vorbis"},
		{R"("path": "m.mkv", "video_codec": "ffv1")", "", "m.mkv", "aac"},
		{R"("path": "a.avi", "video_codec": "mjpeg")", "", "a.avi", "pcm_s16le"},
		{R"("path": "q.mov", "video_codec": "mjpeg", "sample_rate": 44100, "channels": 1)", "",
			"q.mov", "aac"},
		{R"("path": "none.mp4", "audio_codec": "none")", "", "none.mp4", ""},
		{R"("path": "cli-none.mp4")", "--audio-codec none", "cli-none.mp4", ""},
		{R"("path": "mp3.mp4")", "--audio-codec libmp3lame", "mp3.mp4", "mp3"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.file);
		Write("p.kestrel", Project(c.output));
		RunResult run = RunRender(std::string("p.kestrel ") + c.options, sFolder);
		ASSERT_EQ(run.status, 0) << run.err;
		EXPECT_EQ(audio_codec_of(sFolder + "/" + c.file), c.codec);
	}
}

TEST_F(RenderSound, BadSoundChoicesAreRefused)
{
	struct Case {
		const char* output;
		const char* options;
		const char* error;
	};
	const Case cases[] = {
		{R"("path": "x.mp4")", "--audio-codec nonesuch", "unknown audio codec \"nonesuch\""},
		{R"("path": "x.webm")", "--audio-codec aac", "does not take the audio codec aac"},
		{R"("path": "x.mp4", "sample_rate": 5)", "", "output.sample_rate"},
		{R"("path": "x.mp4", "channels": 0)", "", "output.channels"},
		{R"("path": "x.webm", "sample_rate": 44100)", "", "cannot write sound of 44100 Hz"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.error);
		Write("bad.kestrel", Project(c.output));
		RunResult run = RunRender(std::string("bad.kestrel ") + c.options, sFolder);
		EXPECT_NE(run.status, 0);
		EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
	}
	Write("bad.kestrel", Project(R"("path": "x.mp4")", R"(, "volume": 250)"));
	RunResult run = RunRender("bad.kestrel", sFolder);
	EXPECT_NE(run.status, 0);
	EXPECT_NE(run.err.find("volume"), std::string::npos) << run.err;
}

TEST_F(RenderSound, ListsAudioEncodersBesideVideo)
{
	RunResult run = RunRender("--list-codecs mp4", sFolder);
	ASSERT_EQ(run.status, 0);
	EXPECT_NE(run.out.find("video  libx264"), std::string::npos) << run.out;
	EXPECT_NE(run.out.find("audio  aac"), std::string::npos) << run.out;
	run = RunRender("--list-codecs webm", sFolder);
	EXPECT_NE(run.out.find("audio  libopus"), std::string::npos) << run.out;
	EXPECT_EQ(run.out.find("audio  aac"), std::string::npos) << run.out;
}

}  // namespace

namespace {

// kestrel-render plays a project's audio track with its fades and leaves
// muted tracks silent: the clip's track muted, the same sound on the audio
// track falls to silence along its fade-out; both tracks muted, nothing.
TEST_F(RenderSound, AudioTrackFadesAndTrackMutesOfAProject)
{
	const struct {
		const char* muted;
		float early, late;  // peak levels at 0.2 s and 0.75 s (half the fade)
	} cases[] = {
		{R"(["video1"])", 0.3f, 0.15f},
		{R"(["video1", "audio"])", 0.0f, 0.0f},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.muted);
		Write("music.kestrel", std::string(R"({"kestrel_project": 2, "muted_tracks": )") + c.muted
			+ R"(, "output": {"path": "music.mkv", "video_codec": "ffv1", "audio_codec": "flac"},
			"items": [
			{"kind": "video1", "path": "clips/a.mp4", "start": 0, "duration": 1000000},
			{"kind": "audio", "path": "clips/a.mp4", "start": 0, "duration": 1000000,
			 "fade_out": 500000}]})");
		RunResult run = RunRender("music.kestrel", sFolder);
		ASSERT_EQ(run.status, 0) << run.err;
		const std::vector<float> sound = testsupport::read_sound(sFolder + "/music.mkv", 48000, 0, 1000000);
		ASSERT_GE(sound.size(), 48000u);
		EXPECT_NEAR(testsupport::peak_level(sound, 9600, 9600 + 480), c.early, 0.02);
		EXPECT_NEAR(testsupport::peak_level(sound, 36000, 36000 + 480), c.late, 0.02);
	}
}

}  // namespace
