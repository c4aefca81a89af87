// Files of kinds our writer does not make (made from our clips with the
// ffmpeg program), and bad input: each opens or fails with a clear status.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/mediafile/MediaFile.h"
#include "tests/support/TestSupport.h"

namespace {

// The clip is made once, on the first call, and later calls get the same path, so no test may
// alter the file. FFV1 is lossless, so the frame number drawn in each picture is still readable
// after a further lossless transcode.
std::string source_clip()
{
	static const std::string path = [] {
		ClipSpec recipe;
		recipe.width = 320;
		recipe.height = 240;
		recipe.frames = 25;
		recipe.format = "matroska";
		recipe.codec = "ffv1";
		return testsupport::make_clip("source.mkv", recipe);
	}();
	return path;
}

// Transcodes our source clip with the ffmpeg program.
std::string transcode(const std::string& name, const std::string& arguments)
{
	std::string out = testsupport::scratch_path(name);
	// The two paths are quoted for the shell, while the arguments go in bare because some carry
	// quotes of their own, such as setpts='...'. A failed run gives an empty string, which callers
	// must check before opening the file.
	int status = testsupport::run_quiet("ffmpeg -y -v error -i '" + source_clip() + "' " + arguments + " '" + out + "'");
	return status == 0 ? out : std::string();
}

// One ffmpeg recipe and what the opened track must report. The name is also the output file's
// name, so its extension picks the container; the aspect pair is that of a pixel, not of the
// picture.
struct VideoCase {
	const char* name;
	const char* arguments;
	int32 width, height;
	uint16 aspectW, aspectH;
	bool interlaced;
};

class OtherFiles : public testing::TestWithParam<VideoCase> {};

// Makes the file, finds its video track, compares the encoded format with the case, then reads
// frames until a read gives anything but B_OK.
TEST_P(OtherFiles, OpenWithTheirFormatAndDecodeEveryFrame)
{
	const VideoCase& c = GetParam();
	std::string path = transcode(c.name, c.arguments);
	ASSERT_FALSE(path.empty()) << "ffmpeg could not make " << c.name;
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BMediaTrack* track = nullptr;
	media_format encoded;
	for (int32 i = 0; i < file.CountTracks(); i++) {
		if (file.TrackAt(i)->EncodedFormat(&encoded) == B_OK && encoded.type == B_MEDIA_ENCODED_VIDEO) {
			track = file.TrackAt(i);
			// Stopping here also keeps the matching track's format in encoded, which the checks
			// below read through a reference; another turn of the loop could overwrite it.
			break;
		}
	}
	ASSERT_NE(track, nullptr);
	const media_raw_video_format& video = encoded.u.encoded_video.output;
	EXPECT_EQ(video.display.line_width, uint32(c.width));
	EXPECT_EQ(video.display.line_count, uint32(c.height));
	EXPECT_EQ(video.pixel_width_aspect, c.aspectW);
	EXPECT_EQ(video.pixel_height_aspect, c.aspectH);
	EXPECT_EQ(video.interlace, c.interlaced ? 2u : 1u);
	media_format decoded;
	ASSERT_EQ(track->DecodedFormat(&decoded), B_OK);
	// Rows are expected without padding, four bytes to a pixel: 641 pixels wide gives 2564 bytes.
	EXPECT_EQ(decoded.u.raw_video.display.bytes_per_row, uint32(c.width) * 4);
	// One word more than the picture holds, 641 x 479 + 1 = 307040 for the odd size. The marker in
	// the last word must survive the reads, which shows that decoding did not run on past the
	// picture.
	std::vector<uint32> frame(size_t(c.width) * c.height + 1, 0xDEADBEEF);
	int64 frames = 0, count = 0;
	while (track->ReadFrames(frame.data(), &count) == B_OK)
		frames++;
	// One is the lower bound because the still picture has a single frame.
	EXPECT_GE(frames, 1);
	EXPECT_EQ(frame.back(), 0xDEADBEEFu);
}

// The odd size needs 4:4:4, as 4:2:0 H.264 wants even sides. Its setsar=1 is needed too: scaling
// 320 x 240 to 641 x 479 would otherwise leave a pixel aspect of 1916:1923 to keep the picture's
// shape. The doubled backslash reaches ffmpeg as one and keeps the comma from ending the filter.
INSTANTIATE_TEST_SUITE_P(Kinds, OtherFiles, testing::Values(
	VideoCase{"odd.mp4", "-vf scale=641:479,setsar=1 -c:v libx264 -pix_fmt yuv444p", 641, 479, 1, 1, false},
	VideoCase{"anamorphic.mp4", "-vf setsar=16/15 -c:v libx264", 320, 240, 16, 15, false},
	VideoCase{"interlaced.mpg", "-c:v mpeg2video -flags +ildct+ilme -top 1 -vf setfield=tff", 320, 240, 1, 1, true},
	VideoCase{"vfr.mkv", "-vf setpts='PTS*(1+0.5*mod(N\\,2))' -fps_mode vfr -c:v libx264", 320, 240, 1, 1, false},
	VideoCase{"hevc.mp4", "-c:v libx265 -x265-params log-level=error", 320, 240, 1, 1, false},
	VideoCase{"vp8.webm", "-c:v libvpx -pix_fmt yuv420p", 320, 240, 1, 1, false},
	VideoCase{"av1.mkv", "-c:v libaom-av1 -cpu-used 8", 320, 240, 1, 1, false},
	VideoCase{"mpeg1.mpg", "-c:v mpeg1video", 320, 240, 1, 1, false},
	VideoCase{"mjpeg.avi", "-c:v mjpeg", 320, 240, 1, 1, false},
	VideoCase{"prores.mov", "-c:v prores_ks", 320, 240, 1, 1, false},
	VideoCase{"rle-alpha.mov", "-c:v qtrle -pix_fmt argb", 320, 240, 1, 1, false},
	VideoCase{"still.png", "-frames:v 1", 320, 240, 1, 1, false},
	VideoCase{"raw.yuv.avi", "-c:v rawvideo -pix_fmt yuv420p", 320, 240, 1, 1, false}));

TEST(OtherFiles, VariableRateClipShowsFramesByTheirTimes)
{
	// Frames 0..9 40 ms apart, the rest 80 ms apart.
	std::string path = transcode("vfr-timing.mkv",
		"-vf setpts='(N+if(gte(N\\,10)\\,N-10\\,0))/(25*TB)' -fps_mode passthrough -c:v ffv1");
	// By the expression, frame 9 is at 360 ms, frame 10 at 400, frame 11 at 480 and frame 12 at
	// 560.
	ASSERT_FALSE(path.empty());
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	BMediaTrack* track = file.TrackAt(0);
	ASSERT_NE(track, nullptr);
	media_format decoded;
	ASSERT_EQ(track->DecodedFormat(&decoded), B_OK);
	std::vector<uint32> frame(320 * 240);
	std::vector<bigtime_t> times;
	media_header header;
	int64 count;
	while (track->ReadFrames(frame.data(), &count, &header) == B_OK)
		times.push_back(header.start_time);
	ASSERT_EQ(times.size(), 25u);
	EXPECT_EQ(times[1] - times[0], 40000);
	EXPECT_EQ(times[12] - times[11], 80000);
	// Halfway to the next frame the current one must still be showing. Frames 11 and 12 are at 480
	// and 560 ms, so 520 ms must give 11, where counting at a steady 25 per second would give 13.
	// The last frame has no successor and is left out. The first request also goes back to the
	// start after the stream was read to its end.
	for (size_t i = 0; i + 1 < times.size(); i++) {
		bigtime_t middle = (times[i] + times[i + 1]) / 2;
		ASSERT_EQ(track->ReadFrameAt(middle, frame.data()), B_OK);
		EXPECT_EQ(read_frame_number(frame.data(), 320, 240), int64(i));
	}
}

// Rows against their neighbours over rows two apart, in green: well above 1
// where the fields of a moving picture are woven together, below it for a
// picture of one moment.
double combing(const uint32* pixels, int32 w, int32 h)
{
	// Sums the differences to the next row and to the row after it, which belongs to the same
	// field. Rows of 10, 50, 14 add 40 and 4, a ratio of 10; a smooth 10, 20, 30 adds 10 and 20, a
	// ratio of 0.5.
	double next = 0, apart = 0;
	for (int32 y = 0; y + 2 < h; y++) {
		for (int32 x = 0; x < w; x++) {
			const int g0 = int(pixels[size_t(y) * w + x] >> 8 & 0xff);
			const int g1 = int(pixels[size_t(y + 1) * w + x] >> 8 & 0xff);
			const int g2 = int(pixels[size_t(y + 2) * w + x] >> 8 & 0xff);
			next += abs(g0 - g1);
			apart += abs(g0 - g2);
		}
	}
	// With no difference between rows two apart there is nothing to divide by, and the result is
	// 0.
	return apart > 0 ? next / apart : 0;
}

TEST(OtherFiles, InterlacedPicturesAreDeinterlaced)
{
	const int32 w = 320, h = 240, frames = 8;
	std::string path = testsupport::scratch_path("interlaced.ts");
	// The picture scrolls sideways and each stored picture takes its two fields from different
	// moments, so edges are displaced between neighbouring rows.
	ASSERT_EQ(testsupport::run_quiet("ffmpeg -y -v error -f lavfi -i testsrc=size=320x240:rate=60000/1001 "
		"-frames:v 16 -vf scroll=horizontal=0.02,tinterlace=interleave_top,setfield=tff -c:v mpeg2video -flags +ildct+ilme "
		"-top 1 -qscale:v 2 -f mpegts '" + path + "'"), 0);
	// The pictures as they are stored, fields woven.
	std::string woven = testsupport::scratch_path("woven.rgb");
	// No deinterlacing filter is given, so the fields stay woven. The bgra byte order matches
	// B_RGB32 words on a little-endian machine, which lets combing() read both sources alike.
	ASSERT_EQ(testsupport::run_quiet("ffmpeg -y -v error -i '" + path + "' -frames:v " + std::to_string(frames)
		+ " -f rawvideo -pix_fmt bgra '" + woven + "'"), 0);
	std::ifstream in(woven, std::ios::binary);
	std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
	// The loop below steps through these bytes by picture, so all eight must be there: 320 x 240 x
	// 4 x 8 = 2457600 bytes.
	ASSERT_EQ(bytes.size(), size_t(w) * h * 4 * frames);

	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BMediaTrack* track = file.TrackAt(0);
	ASSERT_NE(track, nullptr);
	media_format format;
	ASSERT_EQ(track->EncodedFormat(&format), B_OK);
	EXPECT_EQ(format.u.encoded_video.output.interlace, 2u);
	ASSERT_EQ(track->DecodedFormat(&format), B_OK);
	std::vector<uint32> frame(size_t(w) * h);
	int64 count;
	for (int n = 0; n < frames; n++) {
		ASSERT_EQ(track->ReadFrames(frame.data(), &count), B_OK);
		const double before = combing(reinterpret_cast<const uint32*>(bytes.data()) + size_t(w) * h * n, w, h);
		const double after = combing(frame.data(), w, h);
		// Picture 0 is read to keep both sources in step but is not judged. The check on the woven
		// picture proves that there was combing to remove; without it a still source would pass.
		if (n > 0) {
			EXPECT_GT(before, 1.2) << "picture " << n << " is not woven: " << before;
			EXPECT_LT(after, 1.0) << "picture " << n << " combs: " << after << ", woven " << before;
		}
	}
}

TEST(OtherFiles, AudioOnlyFileHasTracksButNoVideo)
{
	std::string path = testsupport::scratch_path("tone.ogg");
	ASSERT_EQ(testsupport::run_quiet("ffmpeg -y -v error -f lavfi -i sine=frequency=440:duration=1.5 -c:a libvorbis '"
		+ path + "'"), 0);
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	ASSERT_EQ(file.InitCheck(), B_OK);
	ASSERT_EQ(file.CountTracks(), 1);
	BMediaTrack* track = file.TrackAt(0);
	media_format format;
	ASSERT_EQ(track->EncodedFormat(&format), B_OK);
	EXPECT_EQ(format.type, B_MEDIA_ENCODED_AUDIO);
	// 44100 is the rate ffmpeg's sine source uses when none is given.
	EXPECT_FLOAT_EQ(format.u.encoded_audio.output.frame_rate, 44100.0f);
	EXPECT_NEAR(double(track->Duration()), 1500000.0, 30000.0);
	media_format decoded;
	// A sound track has an encoded format but no decoded one here, and reading frames from it must
	// fail too. Track indexes outside the range give null, on either side.
	EXPECT_EQ(track->DecodedFormat(&decoded), B_MEDIA_BAD_FORMAT);
	std::vector<uint32> frame(16);
	int64 count;
	EXPECT_NE(track->ReadFrames(frame.data(), &count), B_OK);
	EXPECT_EQ(file.TrackAt(1), nullptr);
	EXPECT_EQ(file.TrackAt(-1), nullptr);
}

// Reads the whole of a file into memory.
std::vector<char> slurp(const std::string& path)
{
	// The stream buffer iterator takes raw bytes and skips no whitespace. A file that cannot be
	// opened gives an empty vector.
	std::ifstream in(path, std::ios::binary);
	return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Opens a file and decodes what it can; gives the first error met.
status_t open_and_decode(const std::string& path)
{
	// Stops at the first video track, passing over others, and reads five frames from it. A file
	// with fewer than five therefore gives the status that ended the reading, not B_OK, and one
	// without video gives B_MEDIA_BAD_FORMAT.
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	if (file.InitCheck() != B_OK)
		return file.InitCheck();
	for (int32 i = 0; i < file.CountTracks(); i++) {
		BMediaTrack* track = file.TrackAt(i);
		media_format format;
		status_t status = track->EncodedFormat(&format);
		if (status != B_OK)
			return status;
		if (format.type != B_MEDIA_ENCODED_VIDEO)
			continue;
		if ((status = track->DecodedFormat(&format)) != B_OK)
			return status;
		// The buffer is sized from the decoded format, so DecodedFormat has to succeed before
		// this.
		std::vector<uint32> frame(size_t(format.u.raw_video.display.line_width) * format.u.raw_video.display.line_count);
		int64 count;
		for (int n = 0; n < 5; n++) {
			if ((status = track->ReadFrames(frame.data(), &count)) != B_OK)
				return status;
		}
		return B_OK;
	}
	return B_MEDIA_BAD_FORMAT;
}

// Stamps that are all 0: the pictures in order at the stream's rate, or
// refused where the file gives no rate either.
TEST(OtherFiles, RepeatedStampsAreTimedByTheRateOrRefused)
{
	// The setts filter rewrites the stamps of the encoded packets and leaves the pictures as they
	// are.
	std::string zero = transcode("zero.mkv", "-frames:v 10 -c:v ffv1 -bsf:v setts=ts=0");
	ASSERT_FALSE(zero.empty());
	{
		entry_ref ref(zero.c_str());
		BMediaFile file(&ref);
		BMediaTrack* track = file.TrackAt(0);
		ASSERT_NE(track, nullptr);
		media_format format;
		ASSERT_EQ(track->DecodedFormat(&format), B_OK);
		EXPECT_TRUE(track->FramesTimedByRate());
		std::vector<uint32> frame(320 * 240);
		// At 25 frames a second a frame lasts 40000 µs, so frame 3 is asked for at 120000. The
		// order goes forward and then back.
		for (int n : {3, 7, 1}) {
			ASSERT_EQ(track->ReadFrameAt(n * 40000, frame.data()), B_OK);
			EXPECT_EQ(read_frame_number(frame.data(), 320, 240), n);
		}
	}
	// Without its default duration the file has no rate of its own.
	std::vector<char> bytes = slurp(zero);
	const std::string text(bytes.begin(), bytes.end());
	const size_t at = text.find("\x23\xe3\x83");
	ASSERT_NE(at, std::string::npos);
	// Three bytes of ID, one size byte and the payload, whose length is in the size byte's low
	// seven bits: a size byte of 0x84 makes 4 + 4 = 8 bytes.
	const size_t length = 4 + (uint8(bytes[at + 3]) & 0x7f);
	bytes[at] = char(0xec);  // a Void element of the same length
	// The Void header takes two bytes, so an element of 8 bytes declares 6. Keeping the total
	// unchanged leaves the enclosing sizes and all later positions valid.
	bytes[at + 1] = char(0x80 | (length - 2));
	std::fill(bytes.begin() + long(at + 2), bytes.begin() + long(at + length), 0);
	std::string noRate = testsupport::write_file("zero-no-rate.mkv", bytes.data(), bytes.size());
	entry_ref ref(noRate.c_str());
	BMediaFile file(&ref);
	BMediaTrack* track = file.TrackAt(0);
	ASSERT_NE(track, nullptr);
	media_format format;
	EXPECT_EQ(track->DecodedFormat(&format), B_MEDIA_NO_FRAME_TIMES);
}

TEST(BadInput, EachFileGivesAClearError)
{
	ClipSpec recipe;
	recipe.frames = 30;
	std::string good = testsupport::make_clip("good.mp4", recipe);
	ASSERT_FALSE(good.empty());
	std::vector<char> bytes = slurp(good);
	ASSERT_GT(bytes.size(), 1000u);
	// Our MPEG-4 files have their index first: cut before it.
	const std::string text(bytes.begin(), bytes.end());
	// The box's four-byte size stands before its name, so the truncated case keeps index - 4 bytes
	// and loses the whole box.
	const size_t index = text.find("moov");
	ASSERT_NE(index, std::string::npos);

	// The bytes come from a fixed formula, so each run tests the same garbage.
	std::vector<char> garbage(50000);
	for (size_t i = 0; i < garbage.size(); i++)
		garbage[i] = char((i * 2654435761u) >> 13);
	// Both oversized files declare their size in the header and carry just 1000 bytes of picture
	// data. 16000 x 16000 in B_RGB32 would be 1024000000 bytes a frame, and the two sizes are
	// expected to fail with different statuses.
	std::string hugeY4m = "YUV4MPEG2 W200000 H200000 F25:1 Ip A1:1 C420jpeg\nFRAME\n" + std::string(1000, '\x80');
	std::string bigY4m = "YUV4MPEG2 W16000 H16000 F25:1 Ip A1:1 C420jpeg\nFRAME\n" + std::string(1000, '\x80');
	std::string emptyY4m = "YUV4MPEG2 W64 H64 F25:1 Ip A1:1 C420jpeg\n";
	std::string dir = testsupport::scratch_path("a-folder.mp4");
	mkdir(dir.c_str(), 0755);

	struct Case { const char* what; std::string path; status_t expected; };
	// Building this table also writes the files, so all of them exist before the first is opened.
	const Case cases[] = {
		{"missing", testsupport::scratch_path("nothing-here.mp4"), B_ENTRY_NOT_FOUND},
		{"directory", dir, B_IS_A_DIRECTORY},
		{"zero bytes", testsupport::write_file("empty.mp4", "", 0), B_MEDIA_UNSUPPORTED_FILE},
		{"garbage", testsupport::write_file("garbage.mp4", garbage.data(), garbage.size()), B_MEDIA_UNSUPPORTED_FILE},
		{"truncated mp4", testsupport::write_file("truncated.mp4", bytes.data(), index - 4), B_MEDIA_UNSUPPORTED_FILE},
		{"enormous size", testsupport::write_file("huge.y4m", hugeY4m.data(), hugeY4m.size()), B_MEDIA_UNSUPPORTED_FILE},
		{"too big to decode", testsupport::write_file("big.y4m", bigY4m.data(), bigY4m.size()), B_MEDIA_BAD_FORMAT},
		{"no frames", testsupport::write_file("noframes.y4m", emptyY4m.data(), emptyY4m.size()), B_LAST_BUFFER_ERROR},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(open_and_decode(c.path), c.expected);
	}
	// A ref without a path must give an error from InitCheck, and the track calls must still
	// answer on such a file.
	entry_ref noRef;
	BMediaFile file(&noRef);
	EXPECT_EQ(file.InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(file.CountTracks(), 0);
	EXPECT_EQ(file.TrackAt(0), nullptr);
}

TEST(BadInput, APlaylistCannotMakeTheReaderOpenOtherFiles)
{
	// The entry names a clip that exists and is used by other tests, so a refusal is not explained
	// by a missing target.
	std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + source_clip()
		+ "\n#EXT-X-ENDLIST\n";
	std::string path = testsupport::write_file("list.m3u8", playlist.data(), playlist.size());
	EXPECT_NE(open_and_decode(path), B_OK);
	// A colon in a path is part of the name, not a protocol.
	ClipSpec recipe;
	recipe.width = 32;
	recipe.height = 16;
	// Five frames is the least that open_and_decode() accepts with B_OK.
	recipe.frames = 5;
	recipe.format = "matroska";
	recipe.codec = "ffv1";
	// The name imitates ffmpeg's concat protocol, which joins files listed after the colon with
	// bars between them.
	std::string odd = testsupport::make_clip("concat:odd|name.mkv", recipe);
	ASSERT_FALSE(odd.empty());
	EXPECT_EQ(open_and_decode(odd), B_OK);
}

TEST(BadInput, TruncatedStreamEndsWithoutCrashing)
{
	ClipSpec recipe;
	recipe.frames = 40;
	recipe.format = "matroska";
	std::string good = testsupport::make_clip("good.mkv", recipe);
	std::vector<char> bytes = slurp(good);
	// The first third, then the first half of the file. The start of a Matroska file describes its
	// tracks, so the cut file still opens and some, but not all, of the 40 frames decode.
	for (size_t part : {size_t(3), size_t(2)}) {
		SCOPED_TRACE(part);
		std::string path = testsupport::write_file("cut.mkv", bytes.data(), bytes.size() / part);
		entry_ref ref(path.c_str());
		BMediaFile file(&ref);
		ASSERT_EQ(file.InitCheck(), B_OK);
		BMediaTrack* track = file.TrackAt(0);
		media_format format;
		ASSERT_EQ(track->DecodedFormat(&format), B_OK);
		// The recipe sets no size, so this relies on its default being no larger than 320 x 240.
		std::vector<uint32> frame(320 * 240);
		int64 frames = 0, count;
		while (track->ReadFrames(frame.data(), &count) == B_OK)
			frames++;
		EXPECT_GT(frames, 0);
		EXPECT_LT(frames, 40);
	}
}

TEST(BadInput, EnormousDeclaredFrameCountIsOnlyANumber)
{
	ClipSpec recipe;
	recipe.width = 32;
	recipe.height = 16;
	recipe.frames = 3;
	recipe.format = "avi";
	recipe.codec = "rawvideo";
	std::string good = testsupport::make_clip("count.avi", recipe);
	std::vector<char> bytes = slurp(good);
	// Patch the total frame count of the main header and the stream length.
	auto patch = [&](const char* tag, size_t offset) {
		// Patches the first match and reports whether there was one. The margin of 64 bytes covers
		// the furthest write, which ends 8 + 32 + 4 = 44 bytes after the start of the tag.
		for (size_t i = 0; i + 64 < bytes.size(); i++) {
			if (memcmp(&bytes[i], tag, 4) == 0) {
				uint32 huge = 0x7FFFFFF0u;
				memcpy(&bytes[i + offset], &huge, 4);
				return true;
			}
		}
		return false;
	};
	// The 8 skips the chunk's tag and its size field; the second number is the field's place in
	// the chunk's data.
	ASSERT_TRUE(patch("avih", 8 + 16));
	ASSERT_TRUE(patch("strh", 8 + 32));
	std::string path = testsupport::write_file("count-huge.avi", bytes.data(), bytes.size());
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BMediaTrack* track = file.TrackAt(0);
	media_format format;
	ASSERT_EQ(track->DecodedFormat(&format), B_OK);
	std::vector<uint32> frame(32 * 16);
	int64 frames = 0, count;
	while (track->ReadFrames(frame.data(), &count) == B_OK)
		frames++;
	// The end must come from the data: three frames are stored, whatever the headers claim.
	EXPECT_EQ(frames, 3);
}

TEST(BadInput, UnreadableFileIsRefused)
{
	// Permission bits do not stop root from reading, so the refusal could not be seen.
	if (geteuid() == 0)
		GTEST_SKIP() << "root reads every file";
	std::string path = testsupport::write_file("secret.mp4", "data", 4);
	// Mode 0 takes reading away from the owner as well. The four bytes are no media file either,
	// so the status expected below shows that the denial is reported rather than an unsupported
	// format.
	chmod(path.c_str(), 0);
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	EXPECT_EQ(file.InitCheck(), B_PERMISSION_DENIED);
}

}  // namespace
