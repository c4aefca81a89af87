// The writable containers and their encoders, and that every pair writes a
// file that ffprobe reads back as written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/mediafile/MediaFile.h"
#include "tests/support/TestSupport.h"

namespace {

// Walks the list with a cookie that the callee moves on, starting at 0 and ending at the first
// status that is not B_OK. The order is kept, since the tests below check it.
std::vector<media_file_format> all_formats()
{
	std::vector<media_file_format> list;
	media_file_format format;
	for (int32 cookie = 0; get_next_file_format(&cookie, &format) == B_OK;)
		list.push_back(format);
	return list;
}

// A valid 320 x 240 picture with rows packed tight: 320 pixels of 4 bytes are 1280. No field rate
// is set, so a test that makes a track from it must add one.
media_format raw_video_input()
{
	media_format format;
	format.type = B_MEDIA_RAW_VIDEO;
	format.u.raw_video.last_active = 319;
	format.u.raw_video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
	format.u.raw_video.display.format = B_RGB32;
	format.u.raw_video.display.line_width = 320;
	format.u.raw_video.display.line_count = 240;
	format.u.raw_video.display.bytes_per_row = 1280;
	return format;
}

// Encoders `file` can hold for `input`, in the order offered. The first is the container's
// default, and the type of `input` decides whether picture or sound encoders come back.
std::vector<media_codec_info> encoders_for(const media_file_format& file, const media_format& input)
{
	std::vector<media_codec_info> list;
	media_codec_info codec;
	media_format out;
	for (int32 cookie = 0; get_next_encoder(&cookie, &file, &input, &out, &codec) == B_OK;)
		list.push_back(codec);
	return list;
}

TEST(FileFormats, ListsCommonContainersFirstEachWithItsDefaultEncoder)
{
	std::vector<media_file_format> formats = all_formats();
	const char* expectedOrder[] = {"mp4", "mov", "matroska", "webm", "avi", "ogg"};
	const char* expectedDefault[] = {"libx264", "libx264", "libx264", "libvpx-vp9", "libx264", "libtheora"};
	// Stops the test here if the list is short, because the loop below indexes the first six
	// entries.
	ASSERT_GE(formats.size(), 6u);
	media_format audio;
	audio.type = B_MEDIA_RAW_AUDIO;
	for (size_t i = 0; i < 6; i++) {
		SCOPED_TRACE(formats[i].short_name);
		EXPECT_STREQ(formats[i].short_name, expectedOrder[i]);
		EXPECT_EQ(formats[i].id, int32(i));
		EXPECT_TRUE(formats[i].capabilities & B_KNOWS_ENCODED_VIDEO);
		std::vector<media_codec_info> video = encoders_for(formats[i], raw_video_input());
		ASSERT_FALSE(video.empty());
		EXPECT_STREQ(video[0].short_name, expectedDefault[i]);
		EXPECT_EQ(video[0].kind, B_MEDIA_ENCODED_VIDEO);
		std::vector<media_codec_info> sound = encoders_for(formats[i], audio);
		ASSERT_FALSE(sound.empty());
		EXPECT_EQ(sound[0].kind, B_MEDIA_ENCODED_AUDIO);
	}
	// A cookie one past the last entry must give B_BAD_INDEX. That is the status that ends the
	// loop in all_formats.
	int32 cookie = int32(formats.size());
	media_file_format format;
	EXPECT_EQ(get_next_file_format(&cookie, &format), B_BAD_INDEX);
}

TEST(FileFormats, RefusesInputsThatAreNotRawRgb32OrAudio)
{
	media_file_format mp4;
	ASSERT_EQ(get_file_format_by_name("mp4", &mp4), B_OK);
	media_format input = raw_video_input();
	// Three bytes a pixel instead of four: still raw video, but not a layout the encoders are
	// offered for.
	input.u.raw_video.display.format = B_RGB24;
	media_codec_info codec;
	int32 cookie = 0;
	EXPECT_EQ(get_next_encoder(&cookie, &mp4, &input, nullptr, &codec), B_MEDIA_BAD_FORMAT);
	input.type = B_MEDIA_ENCODED_VIDEO;
	EXPECT_EQ(get_next_encoder(&cookie, &mp4, &input, nullptr, &codec), B_MEDIA_BAD_FORMAT);
	media_file_format unknown{};
	strcpy(unknown.short_name, "no-such-muxer");
	EXPECT_EQ(get_next_encoder(&cookie, &unknown, &input, nullptr, &codec), B_MEDIA_BAD_FORMAT);
}

// The codec name ffprobe gives for each encoder.
const std::map<std::string, std::string> kProbeNames = {
	{"libx264", "h264"}, {"libx265", "hevc"}, {"libvpx-vp9", "vp9"}, {"libaom-av1", "av1"},
	{"libvpx", "vp8"}, {"libtheora", "theora"}, {"mpeg4", "mpeg4"}, {"mpeg2video", "mpeg2video"},
	{"mpeg1video", "mpeg1video"}, {"mjpeg", "mjpeg"}, {"prores_ks", "prores"}, {"dnxhd", "dnxhd"},
	{"ffv1", "ffv1"}, {"utvideo", "utvideo"}, {"huffyuv", "huffyuv"}, {"png", "png"},
	{"qtrle", "qtrle"}, {"rawvideo", "rawvideo"}, {"flv", "flv1"}, {"wmv2", "wmv2"},
};

// The fourth byte of a B_RGB32 frame is no alpha: the lossless RGB encoders
// store opaque pictures, so no player shows a transition's frames (whose
// fourth byte is 0) as transparent.
TEST(FileFormats, LosslessRgbEncodersStoreOpaquePictures)
{
	for (const char* codec : {"ffv1", "huffyuv", "utvideo"}) {
		SCOPED_TRACE(codec);
		ClipSpec recipe;
		recipe.frames = 2;
		recipe.format = "avi";
		recipe.codec = codec;
		std::string path = testsupport::make_clip(std::string("opaque-") + codec + ".avi", recipe);
		ASSERT_FALSE(path.empty());
		std::string command = "ffprobe -v error -select_streams v:0 -show_entries stream=pix_fmt "
			"-of csv=p=0 '" + path + "'";
		FILE* pipe = popen(command.c_str(), "r");
		ASSERT_NE(pipe, nullptr);
		char line[64] = {};
		ASSERT_NE(fgets(line, sizeof(line), pipe), nullptr);
		pclose(pipe);
		std::string pixelFormat(line);
		// Pixel formats with alpha, such as bgra or gbrap, have an "a" in their names, while
		// opaque ones such as bgr0 or gbrp have none.
		EXPECT_EQ(pixelFormat.find('a'), std::string::npos) << pixelFormat;
	}
}

// Writes 12 frames of 320 x 240 at 29.97 with every encoder of every
// container, and checks the file with ffprobe and with our reader.
TEST(FileFormats, EveryListedEncoderWritesAFileOthersRead)
{
	constexpr int64 kFrames = 12;
	for (const media_file_format& format : all_formats()) {
		// Pairs come from the lists themselves, so an encoder or container added there is tested
		// without a change here, apart from its entry in kProbeNames.
		for (const media_codec_info& codec : encoders_for(format, raw_video_input())) {
			SCOPED_TRACE(std::string(format.short_name) + " / " + codec.short_name);
			ClipSpec recipe;
			recipe.fps = 29.97;
			recipe.frames = kFrames;
			recipe.format = format.short_name;
			recipe.codec = codec.short_name;
			std::string path = testsupport::make_clip(
				std::string("all-") + format.short_name + "-" + codec.short_name + "." + format.file_extension, recipe);
			ASSERT_FALSE(path.empty());

			testsupport::ProbeInfo probe = testsupport::probe_video(path);
			ASSERT_TRUE(probe.ok);
			// Checked first because at() throws on a missing key. A newly listed encoder fails
			// here until the table has its ffprobe name.
			ASSERT_TRUE(kProbeNames.count(codec.short_name));
			EXPECT_EQ(probe.codec, kProbeNames.at(codec.short_name));
			EXPECT_EQ(probe.width, 320);
			EXPECT_EQ(probe.height, 240);
			EXPECT_EQ(probe.frames, kFrames);
			// A negative duration is left unchecked. Otherwise 12 / 29.97 is about 0.4004 s, and
			// the file may be off by two frames, about 0.067 s.
			if (probe.duration >= 0) {
				EXPECT_NEAR(probe.duration, kFrames / 29.97, 2.0 / 29.97);
			}

			entry_ref ref(path.c_str());
			BMediaFile file(&ref);
			ASSERT_EQ(file.InitCheck(), B_OK);
			ASSERT_EQ(file.CountTracks(), 1);
			BMediaTrack* track = file.TrackAt(0);
			media_format encoded;
			ASSERT_EQ(track->EncodedFormat(&encoded), B_OK);
			EXPECT_EQ(encoded.type, B_MEDIA_ENCODED_VIDEO);
			EXPECT_EQ(encoded.u.encoded_video.output.display.line_width, 320u);
			EXPECT_EQ(encoded.u.encoded_video.output.display.line_count, 240u);
			// Counts and durations come from the container; FLV's include the
			// encoder's two-frame delay.
			EXPECT_NEAR(double(track->CountFrames()), double(kFrames), 2.0);
			// In microseconds: about 400400, give or take two and a half frames, or 83417.
			EXPECT_NEAR(double(track->Duration()), kFrames / 29.97 * 1e6, 2.5 / 29.97 * 1e6);
			media_format decoded;
			ASSERT_EQ(track->DecodedFormat(&decoded), B_OK);
			std::vector<uint32> pixels(320 * 240);
			int64 read = 0, count = 0;
			// Each picture carries its own number, so a frame lost, repeated or out of order shows
			// up even after lossy encoding. Reading ends at the first status that is not B_OK.
			while (track->ReadFrames(pixels.data(), &count) == B_OK) {
				EXPECT_EQ(read_frame_number(pixels.data(), 320, 240), read);
				read++;
			}
			// Exact, unlike the container's count above: twelve pictures went in and twelve must
			// come out.
			EXPECT_EQ(read, kFrames);
		}
	}
}

TEST(FileFormats, CreateTrackRefusesWhatTheFileCannotTake)
{
	media_file_format webm;
	ASSERT_EQ(get_file_format_by_name("webm", &webm), B_OK);
	std::string path = testsupport::scratch_path("refuse.webm");
	entry_ref ref(path.c_str());
	BMediaFile file(&ref, &webm, B_MEDIA_FILE_REPLACE_MODE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	media_codec_info x264, vp9;
	ASSERT_EQ(get_encoder_by_name("libx264", &x264), B_OK);
	ASSERT_EQ(get_encoder_by_name("libvpx-vp9", &vp9), B_OK);
	// The good format that the cases below spoil. Only the field rate was lacking in
	// raw_video_input.
	media_format format = raw_video_input();
	format.u.raw_video.field_rate = 29.97f;
	EXPECT_EQ(file.CreateTrack(&format, &x264), nullptr);  // WebM takes no H.264

	struct Case { const char* what; void (*change)(media_format&); };
	const Case cases[] = {
		{"RGB24", [](media_format& f) { f.u.raw_video.display.format = B_RGB24; }},
		{"no width", [](media_format& f) { f.u.raw_video.display.line_width = 0; }},
		{"huge", [](media_format& f) { f.u.raw_video.display.line_width = 100000; }},
		{"no rate", [](media_format& f) { f.u.raw_video.field_rate = 0; }},
		{"encoded", [](media_format& f) { f.type = B_MEDIA_ENCODED_VIDEO; }},
		{"row gap", [](media_format& f) { f.u.raw_video.display.bytes_per_row = 1300; }},
	};
	// Each case changes one field in a fresh copy and uses an encoder that WebM takes, so a
	// refusal can only come from that field. The row gap case, for example, has 1300 bytes where
	// 320 pixels fill 1280.
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		media_format bad = format;
		c.change(bad);
		EXPECT_EQ(file.CreateTrack(&bad, &vp9), nullptr);
	}
	// The unspoiled format is taken by the same file, which shows that the refusals above came
	// from the changes and left the file able to take a track.
	EXPECT_NE(file.CreateTrack(&format, &vp9), nullptr);
}

// An encoder opened alongside gives the same movie as one opened at once;
// one that cannot open (H.264 takes no odd sizes) fails at once when opened
// at once, and otherwise at the first write and the close, never silently.
// A sound track made meanwhile keeps its place after the picture's.
TEST(FileFormats, AnEncoderOpenedAlongsideFailsAtTheFirstWrite)
{
	media_file_format mp4;
	media_codec_info x264, aac;
	ASSERT_EQ(get_file_format_by_name("mp4", &mp4), B_OK);
	ASSERT_EQ(get_encoder_by_name("libx264", &x264), B_OK);
	ASSERT_EQ(get_encoder_by_name("aac", &aac), B_OK);
	// `flags` goes to CreateTrack and chooses when the encoder opens. `width` decides whether it
	// can open at all: 320 works and 321 does not.
	struct Case {
		const char* name;
		uint32 flags;
		int32 width;
	};
	const Case cases[] = {{"at-once", 0, 320}, {"alongside", B_MEDIA_OPEN_ENCODER_ALONGSIDE, 320},
		{"odd-at-once", 0, 321}, {"odd-alongside", B_MEDIA_OPEN_ENCODER_ALONGSIDE, 321}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const bool opens = c.width % 2 == 0;
		const std::string path = testsupport::scratch_path(std::string("alongside-") + c.name + ".mp4");
		{
			// The writing file lives in this inner block, so it is closed and destroyed before the
			// same path is opened for reading below.
			entry_ref ref(path.c_str());
			BMediaFile file(&ref, &mp4, B_MEDIA_FILE_REPLACE_MODE);
			ASSERT_EQ(file.InitCheck(), B_OK);
			media_format format = raw_video_input();
			format.u.raw_video.field_rate = 25.0f;
			format.u.raw_video.display.line_width = uint32(c.width);
			// The row length has to follow the width, 1284 bytes for 321 pixels. Otherwise the
			// track could be refused for a gap in the rows and not for its odd width.
			format.u.raw_video.display.bytes_per_row = uint32(c.width) * 4;
			BMediaTrack* track = file.CreateTrack(&format, &x264, c.flags);
			// Opened at once, the odd width is already refused here, so there is no track to write
			// to or close.
			if (c.flags == 0 && !opens) {
				EXPECT_EQ(track, nullptr);
				continue;
			}
			// From here on a track exists in every case, even the odd width opened alongside,
			// whose failure is not known yet.
			ASSERT_NE(track, nullptr);
			media_format audio;
			audio.type = B_MEDIA_RAW_AUDIO;
			audio.u.raw_audio.frame_rate = 48000;
			audio.u.raw_audio.channel_count = 2;
			ASSERT_NE(file.CreateTrack(&audio, &aac), nullptr);
			// The picture's track holds index 0 whether or not its encoder has finished opening.
			EXPECT_EQ(file.TrackAt(0), track);
			std::vector<uint32> pixels(size_t(c.width) * 240);
			status_t written = B_OK;
			// Stops at the first failed write, so `written` keeps that error instead of the result
			// of a later call.
			for (int64 i = 0; i < 10 && written == B_OK; i++) {
				draw_test_frame(pixels.data(), c.width, 240, i);
				written = track->WriteFrames(pixels.data(), 1);
			}
			EXPECT_EQ(written == B_OK, opens);
			// The close must report the failure as well, so a caller that looks only at this
			// status still learns that the movie is bad.
			EXPECT_EQ(file.CloseFile() == B_OK, opens);
		}
		if (!opens)
			continue;
		entry_ref ref(path.c_str());
		BMediaFile file(&ref);
		ASSERT_EQ(file.InitCheck(), B_OK);
		BMediaTrack* track = file.TrackAt(0);
		ASSERT_NE(track, nullptr);
		// All ten frames must be there in both ways of opening, so none was lost while the encoder
		// was still being opened.
		EXPECT_EQ(track->CountFrames(), 10);
		std::vector<uint32> pixels(size_t(c.width) * 240);
		int64 count = 0;
		ASSERT_EQ(track->ReadFrames(pixels.data(), &count), B_OK);
		EXPECT_EQ(read_frame_number(pixels.data(), c.width, 240), 0);
	}
}

TEST(FileFormats, CreatingAFileReportsWhyItCannot)
{
	media_file_format mp4;
	ASSERT_EQ(get_file_format_by_name("mp4", &mp4), B_OK);
	std::string existing = testsupport::write_file("existing.mp4", "x", 1);
	entry_ref existingRef(existing.c_str());
	{
		// Without the replace flag an existing file is refused. This runs before the replacing
		// case, while the file is still the one byte written above.
		BMediaFile keep(&existingRef, &mp4, 0);
		EXPECT_EQ(keep.InitCheck(), B_FILE_EXISTS);
	}
	{
		BMediaFile replace(&existingRef, &mp4, B_MEDIA_FILE_REPLACE_MODE);
		EXPECT_EQ(replace.InitCheck(), B_OK);
	}
	// Replacing does not create folders, so a missing parent is an error even with the flag set.
	entry_ref missingDir(testsupport::scratch_path("no-such-dir/out.mp4").c_str());
	BMediaFile inMissing(&missingDir, &mp4, B_MEDIA_FILE_REPLACE_MODE);
	EXPECT_EQ(inMissing.InitCheck(), B_ENTRY_NOT_FOUND);
	// The flag does not let a folder be replaced either, and the status tells this apart from a
	// missing path.
	entry_ref dir(testsupport::scratch_dir().c_str());
	BMediaFile onDir(&dir, &mp4, B_MEDIA_FILE_REPLACE_MODE);
	EXPECT_EQ(onDir.InitCheck(), B_IS_A_DIRECTORY);
	// A copy of the mp4 entry with only the short name changed, so the name alone must be enough
	// to have the format refused.
	media_file_format bogus = mp4;
	strcpy(bogus.short_name, "nope");
	entry_ref ok(testsupport::scratch_path("bogus.mp4").c_str());
	BMediaFile badFormat(&ok, &bogus, B_MEDIA_FILE_REPLACE_MODE);
	EXPECT_EQ(badFormat.InitCheck(), B_MEDIA_BAD_FORMAT);
	// A null ref is reported through InitCheck like the other failures, so callers have one place
	// to look.
	BMediaFile noRef(nullptr, &mp4, 0);
	EXPECT_EQ(noRef.InitCheck(), B_BAD_VALUE);
}

}  // namespace
