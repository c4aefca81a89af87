// Sound tracks: written with our encoders and read back to the sample with
// the reader (beep onsets where the clip put them), the priming hidden,
// in-points, channel layouts, files without sound or without picture,
// damaged sound; ffprobe as the independent check of what we write.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/mediafile/MediaFile.h"
#include "platform/mediafile/SoundReader.h"
#include "tests/support/SoundCheck.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

ClipSpec beep_clip(const char* format, const char* video, const char* audio, int32 rate,
	double fps = 25.0)
{
	ClipSpec recipe;
	recipe.width = 64;
	recipe.height = 48;
	recipe.fps = fps;
	recipe.frames = int64(std::llround(fps * 1.2));
	recipe.format = format;
	recipe.codec = video;
	recipe.sample_rate = rate;
	recipe.audio_codec = audio;
	recipe.beeps = {300000, 750000};
	return recipe;
}

// Sample index at 48 kHz of a time in µs.
int64 at48k(bigtime_t time)
{
	return time * 48 / 1000;
}

struct WrittenCase {
	const char* format;
	const char* video;
	const char* audio;
	int32 rate;
	int64 tolerance;  // samples at 48 kHz the onset may be off (lossy coding)
};

class SoundRoundTrip : public testing::TestWithParam<WrittenCase> {};

// Every audio encoder each container offers, written and read back: an
// audio stream of the picture's length (ffprobe), the beeps at their times
// to within a millisecond (to the sample where the coding is lossless).
TEST_P(SoundRoundTrip, BeepsComeBackWhereTheyWereWritten)
{
	const WrittenCase& c = GetParam();
	const ClipSpec recipe = beep_clip(c.format, c.video, c.audio, c.rate);
	const std::string path = make_clip(std::string("round-") + c.format + "-" + c.audio, recipe);
	ASSERT_FALSE(path.empty());

	AudioProbe probe = probe_audio(path);
	ASSERT_TRUE(probe.ok) << path;
	EXPECT_EQ(probe.sample_rate, c.rate);
	EXPECT_EQ(probe.channels, 2);
	const int64 expected = int64(1200000) * c.rate / 1000000;
	// Encoders that need whole frames pad the last one.
	EXPECT_NEAR(double(probe.samples), double(expected), 2048.0) << c.audio;

	const std::vector<float> sound = read_sound(path, 48000, 0, 1200000);
	const std::vector<int64> onsets = find_onsets(sound);
	ASSERT_EQ(onsets.size(), 2u) << c.format << " " << c.audio;
	EXPECT_NEAR(double(onsets[0]), double(at48k(300000)), double(c.tolerance)) << c.audio;
	EXPECT_NEAR(double(onsets[1]), double(at48k(750000)), double(c.tolerance)) << c.audio;
}

INSTANTIATE_TEST_SUITE_P(Encoders, SoundRoundTrip, testing::Values(
	WrittenCase{"mp4", "libx264", "aac", 48000, 24},
	WrittenCase{"mp4", "libx264", "libmp3lame", 44100, 48},
	WrittenCase{"mov", "mjpeg", "pcm_s16le", 48000, 1},
	WrittenCase{"mov", "mjpeg", "alac", 44100, 2},
	WrittenCase{"matroska", "ffv1", "flac", 96000, 1},
	// Matroska's muxer counts the Opus codec delay twice when it moves the
	// timestamps to start at 0 (the ffmpeg CLI's files do the same): the
	// sound comes 7 ms early.
	WrittenCase{"matroska", "ffv1", "libopus", 48000, 360},
	WrittenCase{"webm", "libvpx", "libvorbis", 44100, 24},
	WrittenCase{"ogg", "libtheora", "libvorbis", 22050, 48},
	// AVI cannot declare the MP3 encoder's delay (1105 samples): MP3 there
	// comes 23 ms late, which is why PCM is AVI's usual sound.
	WrittenCase{"avi", "mjpeg", "libmp3lame", 48000, 1200},
	WrittenCase{"avi", "mjpeg", "pcm_s16le", 22050, 3}));

// The encoder's priming is hidden: the first decoded sample is the first
// written, so a beep on the very first sample decodes there.
TEST(SoundPriming, Mp4StartsOnItsFirstSample)
{
	ClipSpec recipe = beep_clip("mp4", "libx264", "aac", 48000);
	recipe.beeps = {0, 500000};
	const std::string path = make_clip("priming.mp4", recipe);
	ASSERT_FALSE(path.empty());
	AudioProbe probe = probe_audio(path);
	ASSERT_TRUE(probe.ok);
	// ffprobe decodes exactly the samples written (the priming cut away).
	EXPECT_NEAR(double(probe.samples), 57600.0, 1024.0);
	const std::vector<float> sound = read_sound(path, 48000, 0, 1000000);
	ASSERT_FALSE(sound.empty());
	// Beep level 0.5 from sample 0: the first samples are loud already.
	EXPECT_GT(std::fabs(sound[2]), 0.2f);
	const std::vector<int64> onsets = find_onsets(sound);
	ASSERT_EQ(onsets.size(), 2u);
	EXPECT_LE(onsets[0], 2);
	EXPECT_NEAR(double(onsets[1]), 24000.0, 24.0);
}

// Reading from an in-point: the first sample read is the one at that time,
// also when the reader seeks back and forth.
TEST(SoundSeek, ReadsFromTheInPointToTheSample)
{
	const std::string path = make_clip("seek.mkv", beep_clip("matroska", "ffv1", "flac", 44100));
	ASSERT_FALSE(path.empty());
	SoundReader reader(path.c_str(), 48000, 2);
	ASSERT_EQ(reader.InitCheck(), B_OK);
	ASSERT_TRUE(reader.HasSound());
	EXPECT_NEAR(double(reader.Duration()), 1200000.0, 30000.0);
	for (bigtime_t in : {bigtime_t(700000), bigtime_t(123457), bigtime_t(0), bigtime_t(299000)}) {
		const std::vector<float> sound = read_sound(path, 48000, in, 500000);
		const std::vector<int64> onsets = find_onsets(sound, 0.25f, 1);
		const bigtime_t next = in <= 300000 ? 300000 : 750000;
		ASSERT_FALSE(onsets.empty()) << in;
		EXPECT_NEAR(double(onsets[0]), double(at48k(next - in)), 2.0) << in;
	}
}

// Mono plays at full level on both channels; five-point-one is mixed down
// with its front channels kept.
TEST(SoundLayouts, MonoIsDuplicatedAndSurroundMixedDown)
{
	for (int32 channels : {1, 6}) {
		ClipSpec recipe = beep_clip("matroska", "ffv1", "flac", 48000);
		recipe.channels = channels;
		const std::string path = make_clip("layout-" + std::to_string(channels) + ".mkv", recipe);
		ASSERT_FALSE(path.empty());
		for (int32 side : {0, 1}) {
			const std::vector<float> sound = read_sound(path, 48000, 0, 1000000, 2, side);
			const float peak = peak_level(sound, at48k(300000), at48k(320000));
			if (channels == 1)
				EXPECT_NEAR(peak, 0.5f, 0.01f) << side;
			else
				EXPECT_GT(peak, 0.1f) << side;
			EXPECT_LE(peak, 1.0f);
			EXPECT_EQ(find_onsets(sound, 0.1f).size(), 2u);
		}
	}
}

// A file without sound reads as silence; a sound-only file reads like any.
TEST(SoundTracks, NoSoundIsSilenceAndSoundOnlyPlays)
{
	ClipSpec silent = beep_clip("matroska", "ffv1", "flac", 0);
	const std::string quiet = make_clip("nosound.mkv", silent);
	SoundReader none(quiet.c_str(), 48000, 2);
	EXPECT_EQ(none.InitCheck(), B_OK);
	EXPECT_FALSE(none.HasSound());
	std::vector<float> sound = read_sound(quiet, 48000, 0, 100000);
	ASSERT_EQ(sound.size(), 4800u);
	EXPECT_EQ(peak_level(sound, 0, 4800), 0.0f);

	ClipSpec music = beep_clip("matroska", "ffv1", "flac", 44100);
	music.no_picture = true;
	const std::string only = make_clip("music.mka", music);
	ASSERT_FALSE(only.empty());
	sound = read_sound(only, 48000, 0, 1200000);
	const std::vector<int64> onsets = find_onsets(sound);
	ASSERT_EQ(onsets.size(), 2u);
	EXPECT_NEAR(double(onsets[0]), double(at48k(300000)), 2.0);
}

// Damaged sound: a file cut short and one with garbage in its middle play
// what decodes and silence for the rest, without a hang or a crash.
TEST(SoundDamage, CutAndScrambledFilesPlayWhatDecodes)
{
	const std::string whole = make_clip("damage.mp4", beep_clip("mp4", "libx264", "aac", 48000));
	ASSERT_FALSE(whole.empty());
	const auto size = std::filesystem::file_size(whole);
	std::string bytes(size, '\0');
	std::ifstream(whole, std::ios::binary).read(bytes.data(), std::streamsize(size));

	// Matroska cut in half (MP4 keeps its index at the end).
	const std::string mkv = make_clip("damage.mkv", beep_clip("matroska", "ffv1", "flac", 48000));
	const auto mkvSize = std::filesystem::file_size(mkv);
	std::string mkvBytes(mkvSize, '\0');
	std::ifstream(mkv, std::ios::binary).read(mkvBytes.data(), std::streamsize(mkvSize));
	const std::string cut = write_file("cut.mkv", mkvBytes.data(), mkvBytes.size() * 55 / 100);
	std::vector<float> sound = read_sound(cut, 48000, 0, 1200000);
	ASSERT_EQ(sound.size(), 57600u);
	std::vector<int64> onsets = find_onsets(sound);
	ASSERT_GE(onsets.size(), 1u);
	EXPECT_NEAR(double(onsets[0]), double(at48k(300000)), 2.0);
	EXPECT_EQ(peak_level(sound, 57000, 57600), 0.0f);

	// Garbage over a stretch of the MP4's data.
	for (size_t i = size / 3; i < size / 2; i++)
		bytes[i] = char((i * 7919) & 0xFF);
	const std::string scrambled = write_file("scrambled.mp4", bytes.data(), bytes.size());
	SoundReader reader(scrambled.c_str(), 48000, 2);
	if (reader.InitCheck() == B_OK) {
		sound = read_sound(scrambled, 48000, 0, 1200000);
		EXPECT_EQ(sound.size(), 57600u);
		for (float v : sound)
			ASSERT_TRUE(std::isfinite(v));
	}
}

}  // namespace
