// Movies joined by copying their chunks: the sources' frames follow each
// other on one grid, and a sound track made on the joined file interleaves
// with them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/mediafile/ChunkCopy.h"
#include "platform/mediafile/MediaFile.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps test runs going on at the same time out of each other's files. Calling this
// again in one run gives the same folder, as create_directories accepts one that exists.
std::string
Folder()
{
	const char* base = getenv("KESTREL_TEST_TMP");
	std::string folder = (fs::path(base != nullptr ? base : fs::temp_directory_path().string())
		/ ("chunks-" + std::to_string(getpid()))).string();
	fs::create_directories(folder);
	return folder;
}

// `frames` lossless frames of one grey level.
void
WriteMovie(const std::string& path, int frames, uint8 level)
{
	entry_ref ref(path.c_str());
	media_file_format format;
	ASSERT_EQ(get_file_format_by_name("matroska", &format), B_OK);
	BMediaFile file(&ref, &format, B_MEDIA_FILE_REPLACE_MODE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	media_format raw;
	raw.type = B_MEDIA_RAW_VIDEO;
	raw.u.raw_video.field_rate = 25;
	raw.u.raw_video.display.format = B_RGB32;
	raw.u.raw_video.display.line_width = 32;
	raw.u.raw_video.display.line_count = 16;
	media_codec_info codec;
	ASSERT_EQ(get_encoder_by_name("ffv1", &codec), B_OK);
	BMediaTrack* track = file.CreateTrack(&raw, &codec);
	ASSERT_NE(track, nullptr);
	// Four bytes a pixel, all set to `level`, the fourth one too. One buffer serves for every
	// frame, so a movie is told apart by its grey and its length, not by its single frames.
	std::vector<uint8> pixels(32 * 16 * 4, level);
	for (int i = 0; i < frames; i++)
		ASSERT_EQ(track->WriteFrames(pixels.data(), 1), B_OK);
	ASSERT_EQ(file.CloseFile(), B_OK);
}

// Runs ffprobe and returns what it prints. Its errors are joined to the output, so a failed probe
// shows up as text that does not match what the test expects.
std::string
Probe(const std::string& arguments)
{
	std::string text;
	FILE* pipe = popen(("ffprobe -v error " + arguments + " 2>&1").c_str(), "r");
	char buffer[512];
	while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr)
		text += buffer;
	if (pipe != nullptr)
		pclose(pipe);
	return text;
}

TEST(ChunkCopy, SourcesFollowOnOneGridWithSound)
{
	std::string folder = Folder();
	WriteMovie(folder + "/a.mkv", 10, 40);
	WriteMovie(folder + "/b.mkv", 15, 200);
	encoded_video_info info;
	ASSERT_EQ(get_encoded_video_info((folder + "/b.mkv").c_str(), nullptr, &info), B_OK);
	EXPECT_EQ(info.frames, 15);
	EXPECT_EQ(info.codec, "ffv1");
	EXPECT_TRUE(info.starts_on_key_frame);
	EXPECT_EQ(info.reorder, 0);
	encoded_video_info other;
	ASSERT_EQ(get_encoded_video_info((folder + "/a.mkv").c_str(), nullptr, &other), B_OK);
	// The movies differ in grey level and length but were encoded alike, so one track description
	// has to fit the chunks of both.
	EXPECT_EQ(other.parameters, info.parameters);
	EXPECT_EQ(get_encoded_video_info((folder + "/none.mkv").c_str(), nullptr, &other),
		B_ENTRY_NOT_FOUND);

	entry_ref ref((folder + "/joined.mkv").c_str());
	media_file_format format;
	ASSERT_EQ(get_file_format_by_name("matroska", &format), B_OK);
	BMediaChunkCopier copier(&ref, &format, (folder + "/a.mkv").c_str(), 25);
	ASSERT_EQ(copier.InitCheck(), B_OK);
	media_format audio;
	audio.type = B_MEDIA_RAW_AUDIO;
	audio.u.raw_audio.frame_rate = 48000;
	audio.u.raw_audio.channel_count = 1;
	audio.u.raw_audio.format = media_raw_audio_format::B_AUDIO_FLOAT;
	media_codec_info flac;
	ASSERT_EQ(get_encoder_by_name("flac", &flac), B_OK);
	// Made before any picture chunk is copied, yet the probe below expects the picture's stream
	// first and the sound second.
	BMediaTrack* sound = copier.File()->CreateTrack(&audio, &flac);
	ASSERT_NE(sound, nullptr);
	// One frame at 25 a second spans 48000 / 25 = 1920 samples, so the ten frames of a.mkv need
	// 19200.
	std::vector<float> samples(48000 / 25 * 10, 0.25f);
	ASSERT_EQ(copier.CopyVideoChunks((folder + "/a.mkv").c_str(), 0), B_OK);
	ASSERT_EQ(sound->WriteFrames(samples.data(), int32(samples.size())), B_OK);
	// The last argument is the place on the joined grid where the source begins. It must equal the
	// frames copied so far, here the ten of a.mkv.
	ASSERT_EQ(copier.CopyVideoChunks((folder + "/b.mkv").c_str(), 10), B_OK);
	// 28800 samples for 15 frames. Those added by resize are 0 rather than 0.25, which does not
	// matter because the test never looks at sample values.
	samples.resize(48000 / 25 * 15);
	ASSERT_EQ(sound->WriteFrames(samples.data(), int32(samples.size())), B_OK);
	ASSERT_EQ(copier.CloseFile(), B_OK);

	std::string joined = folder + "/joined.mkv";
	EXPECT_EQ(Probe("-show_entries stream=codec_type -of csv=p=0 " + joined), "video\naudio\n");
	EXPECT_EQ(Probe("-select_streams v -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "
		+ joined), "25\n");
	// Frame 10 is the first of b: shown at 10 / 25 s.
	std::string times = Probe("-select_streams v -show_entries packet=pts_time -of csv=p=0 " + joined);
	EXPECT_NE(times.find("0.400000\n"), std::string::npos) << times;
	// The last frame is number 24, shown at 24 / 25 s. The line end in the search text makes sure
	// that the whole number matches.
	EXPECT_NE(times.find("0.960000\n"), std::string::npos) << times;
}

}  // namespace
