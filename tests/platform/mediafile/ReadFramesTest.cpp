// Reading movie files: exact round trips through lossless encoders, frame
// timing at other output rates, frame-accurate seeks, the end of the track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/mediafile/FrameScaler.h"
#include "platform/mediafile/KeyFrameSeek.h"
#include "platform/kernel/SlicePool.h"
#include "platform/mediafile/MediaFile.h"
#include "tests/support/TestSupport.h"

namespace {

struct OpenClip {
	std::unique_ptr<BMediaFile> file;
	BMediaTrack* track = nullptr;
	int32 width = 0, height = 0;
};

// Opens a clip's first video track decoded to B_RGB32.
OpenClip open_video(const std::string& path)
{
	OpenClip clip;
	entry_ref ref(path.c_str());
	clip.file = std::make_unique<BMediaFile>(&ref);
	if (clip.file->InitCheck() != B_OK)
		return clip;
	for (int32 i = 0; i < clip.file->CountTracks(); i++) {
		BMediaTrack* track = clip.file->TrackAt(i);
		media_format format;
		if (track->EncodedFormat(&format) == B_OK && format.type == B_MEDIA_ENCODED_VIDEO) {
			media_format decoded;
			if (track->DecodedFormat(&decoded) != B_OK)
				return clip;
			clip.track = track;
			clip.width = int32(decoded.u.raw_video.display.line_width);
			clip.height = int32(decoded.u.raw_video.display.line_count);
			break;
		}
	}
	return clip;
}

struct LosslessCase {
	const char* format;
	const char* codec;
	const char* extension;
	int32 width, height;
	bool keepsAlpha;
};

class LosslessRoundTrip : public testing::TestWithParam<LosslessCase> {};

TEST_P(LosslessRoundTrip, GivesBackExactlyThePixelsWritten)
{
	const LosslessCase& c = GetParam();
	ClipSpec recipe;
	recipe.width = c.width;
	recipe.height = c.height;
	recipe.frames = 6;
	recipe.format = c.format;
	recipe.codec = c.codec;
	std::string path = testsupport::make_clip(std::string("lossless-") + c.codec + "-"
		+ std::to_string(c.width) + "." + c.extension, recipe);
	ASSERT_FALSE(path.empty());
	OpenClip clip = open_video(path);
	ASSERT_NE(clip.track, nullptr);
	ASSERT_EQ(clip.width, c.width);
	ASSERT_EQ(clip.height, c.height);
	size_t pixels = size_t(c.width) * c.height;
	std::vector<uint32> expected(pixels), got(pixels + 1, 0xDEADBEEF);
	for (int64 i = 0; i < recipe.frames; i++) {
		SCOPED_TRACE(i);
		draw_test_frame(expected.data(), c.width, c.height, i);
		int64 count = 0;
		ASSERT_EQ(clip.track->ReadFrames(got.data(), &count), B_OK);
		EXPECT_EQ(count, 1);
		uint32 mask = c.keepsAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
		size_t mismatches = 0;
		for (size_t p = 0; p < pixels; p++)
			mismatches += (expected[p] & mask) != (got[p] & mask);
		EXPECT_EQ(mismatches, 0u);
		EXPECT_EQ(got[pixels], 0xDEADBEEFu);  // nothing written past the frame
	}
	int64 count = 1;
	EXPECT_EQ(clip.track->ReadFrames(got.data(), &count), B_LAST_BUFFER_ERROR);
	EXPECT_EQ(count, 0);
}

INSTANTIATE_TEST_SUITE_P(Encoders, LosslessRoundTrip, testing::Values(
	LosslessCase{"matroska", "ffv1", "mkv", 64, 48, true},
	LosslessCase{"matroska", "ffv1", "mkv", 641, 479, true},
	LosslessCase{"mov", "png", "mov", 95, 33, true},
	LosslessCase{"mov", "qtrle", "mov", 64, 48, true},
	LosslessCase{"avi", "utvideo", "avi", 64, 48, true},
	LosslessCase{"avi", "huffyuv", "avi", 64, 48, true},
	LosslessCase{"nut", "rawvideo", "nut", 33, 17, true}));

TEST(ReadFrames, LossyClipKeepsFormatCountDurationAndOrder)
{
	ClipSpec recipe;
	recipe.width = 640;
	recipe.height = 480;
	recipe.frames = 50;
	std::string path = testsupport::make_clip("lossy.mp4", recipe);
	ASSERT_FALSE(path.empty());
	OpenClip clip = open_video(path);
	ASSERT_NE(clip.track, nullptr);
	media_format encoded;
	ASSERT_EQ(clip.track->EncodedFormat(&encoded), B_OK);
	EXPECT_FLOAT_EQ(encoded.u.encoded_video.output.field_rate, 25.0f);
	EXPECT_EQ(encoded.u.encoded_video.output.display.line_width, 640u);
	EXPECT_EQ(encoded.u.encoded_video.output.display.line_count, 480u);
	EXPECT_EQ(clip.track->CountFrames(), 50);
	EXPECT_EQ(clip.track->Duration(), 2000000);
	std::vector<uint32> frame(640 * 480);
	for (int64 i = 0; i < 50; i++) {
		media_header header;
		int64 count = 0;
		ASSERT_EQ(clip.track->ReadFrames(frame.data(), &count, &header), B_OK);
		EXPECT_EQ(read_frame_number(frame.data(), 640, 480), i);
		EXPECT_EQ(header.start_time, i * 40000);
	}
}

// Frames picked for each tick of a 29.97 output follow the source's own
// clock, whatever its rate.
class RateConversion : public testing::TestWithParam<double> {};

TEST_P(RateConversion, ShowsTheSourceFrameOfEachTick)
{
	double fps = GetParam();
	ClipSpec recipe;
	recipe.width = 64;
	recipe.height = 48;
	recipe.fps = fps;
	recipe.frames = int64(std::lround(fps * 2));
	recipe.format = "nut";  // keeps exact timestamps at every rate
	recipe.codec = "ffv1";
	std::string path = testsupport::make_clip("rate-" + std::to_string(int(fps * 1000)) + ".nut", recipe);
	ASSERT_FALSE(path.empty());
	OpenClip clip = open_video(path);
	ASSERT_NE(clip.track, nullptr);
	std::vector<uint32> frame(64 * 48);
	double duration = recipe.frames / fps;
	int64 ticks = 0;
	for (int64 k = 0;; k++) {
		bigtime_t time = bigtime_t(k * (1000000.0 / 29.97));
		status_t status = clip.track->ReadFrameAt(time, frame.data());
		if (status == B_LAST_BUFFER_ERROR)
			break;
		ASSERT_EQ(status, B_OK);
		int64 expected = frame_shown_at(time, fps);
		ASSERT_EQ(read_frame_number(frame.data(), 64, 48), expected) << "tick " << k;
		ticks++;
	}
	// The clip fills its own length of the output.
	EXPECT_NEAR(double(ticks), duration * 29.97, 1.0);
}

INSTANTIATE_TEST_SUITE_P(SourceRates, RateConversion, testing::Values(25.0, 30.0, 50.0, 23.976));

TEST(ReadFrames, SeekLandsOnTheFrameAtThatTimeNotTheKeyFrame)
{
	ClipSpec recipe;
	recipe.width = 320;
	recipe.height = 240;
	recipe.frames = 100;  // one key frame at the start
	std::string path = testsupport::make_clip("seek.mp4", recipe);
	ASSERT_FALSE(path.empty());
	OpenClip clip = open_video(path);
	ASSERT_NE(clip.track, nullptr);
	std::vector<uint32> frame(320 * 240);
	const bigtime_t targets[] = {1520000, 400000, 3960000, 0, 2000000};
	for (bigtime_t target : targets) {
		SCOPED_TRACE(target);
		bigtime_t time = target;
		ASSERT_EQ(clip.track->SeekToTime(&time, B_MEDIA_SEEK_CLOSEST_BACKWARD), B_OK);
		EXPECT_EQ(time, target);
		int64 count = 0;
		ASSERT_EQ(clip.track->ReadFrames(frame.data(), &count), B_OK);
		EXPECT_EQ(read_frame_number(frame.data(), 320, 240), target / 40000);
		status_t next = clip.track->ReadFrames(frame.data(), &count);
		if (target < 3960000) {
			ASSERT_EQ(next, B_OK);
			EXPECT_EQ(read_frame_number(frame.data(), 320, 240), target / 40000 + 1);
		} else {
			EXPECT_EQ(next, B_LAST_BUFFER_ERROR);
		}
	}
	// Reading at a time before the last one read goes back too.
	ASSERT_EQ(clip.track->ReadFrameAt(3000000, frame.data()), B_OK);
	EXPECT_EQ(read_frame_number(frame.data(), 320, 240), 75);
	ASSERT_EQ(clip.track->ReadFrameAt(1000000, frame.data()), B_OK);
	EXPECT_EQ(read_frame_number(frame.data(), 320, 240), 25);
}

TEST(ReadFrames, PastTheEndNothingIsWritten)
{
	ClipSpec recipe;
	recipe.width = 64;
	recipe.height = 48;
	recipe.frames = 10;
	recipe.format = "matroska";
	recipe.codec = "ffv1";
	std::string path = testsupport::make_clip("end.mkv", recipe);
	OpenClip clip = open_video(path);
	ASSERT_NE(clip.track, nullptr);
	std::vector<uint32> frame(64 * 48, 0x12345678);
	// Frame 9 shows until the end of its frame.
	EXPECT_EQ(clip.track->ReadFrameAt(399999, frame.data()), B_OK);
	EXPECT_EQ(read_frame_number(frame.data(), 64, 48), 9);
	std::fill(frame.begin(), frame.end(), 0x12345678);
	EXPECT_EQ(clip.track->ReadFrameAt(400000, frame.data()), B_LAST_BUFFER_ERROR);
	EXPECT_EQ(clip.track->ReadFrameAt(60000000, frame.data()), B_LAST_BUFFER_ERROR);
	EXPECT_EQ(frame[0], 0x12345678u);
	EXPECT_EQ(frame.back(), 0x12345678u);
	// Seeking back still works after the end.
	ASSERT_EQ(clip.track->ReadFrameAt(80000, frame.data()), B_OK);
	EXPECT_EQ(read_frame_number(frame.data(), 64, 48), 2);
}

TEST(ReadFrames, DecodedFormatAtAnotherSizeFitsThePicture)
{
	ClipSpec recipe;
	recipe.width = 64;
	recipe.height = 24;  // wider than 4:3
	recipe.frames = 2;
	recipe.format = "matroska";
	recipe.codec = "ffv1";
	std::string path = testsupport::make_clip("fit.mkv", recipe);
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	BMediaTrack* track = file.TrackAt(0);
	ASSERT_NE(track, nullptr);
	media_format asked;
	asked.type = B_MEDIA_RAW_VIDEO;
	asked.u.raw_video.display.line_width = 32;
	asked.u.raw_video.display.line_count = 24;
	ASSERT_EQ(track->DecodedFormat(&asked), B_OK);
	EXPECT_EQ(asked.u.raw_video.display.line_width, 32u);
	EXPECT_EQ(asked.u.raw_video.display.line_count, 24u);
	EXPECT_EQ(asked.u.raw_video.display.format, B_RGB32);
	std::vector<uint32> frame(32 * 24 + 1, 0xDEADBEEF);
	int64 count;
	ASSERT_EQ(track->ReadFrames(frame.data(), &count), B_OK);
	EXPECT_EQ(frame[0], 0u);                   // black band above
	EXPECT_EQ(frame[23 * 32 + 31], 0u);        // and below
	EXPECT_NE(frame[12 * 32 + 16] & 0xFFFFFF, 0u);
	EXPECT_EQ(frame[32 * 24], 0xDEADBEEFu);
}

// Decoding straight to a smaller size gives the picture that scaling the
// full-size frame gives, black around included, whatever the clip's pixel
// format (RGB clips convert in one pass, YUV clips shrink their planes first).
struct ShrinkCase {
	const char* codec;
	const char* format;
	const char* extension;
	int32 width, height;
	uint16 pixelWidth, pixelHeight;
	int32 askedWidth, askedHeight;
};

class DecodeShrunk : public testing::TestWithParam<ShrinkCase> {};

TEST_P(DecodeShrunk, MatchesTheFullFrameScaled)
{
	const ShrinkCase& c = GetParam();
	ClipSpec recipe;
	recipe.width = c.width;
	recipe.height = c.height;
	recipe.frames = 3;
	recipe.codec = c.codec;
	recipe.format = c.format;
	recipe.pixel_width_aspect = c.pixelWidth;
	recipe.pixel_height_aspect = c.pixelHeight;
	std::string path = testsupport::make_clip(std::string("shrink-") + c.codec + c.extension, recipe);
	ASSERT_FALSE(path.empty());

	// The reference is the frame at the size it is shown, pixels square.
	OpenClip full = open_video(path);
	ASSERT_NE(full.track, nullptr);
	full.width = full.width * c.pixelWidth / c.pixelHeight;
	media_format shown;
	shown.type = B_MEDIA_RAW_VIDEO;
	shown.u.raw_video.display.line_width = uint32(full.width);
	shown.u.raw_video.display.line_count = uint32(full.height);
	ASSERT_EQ(full.track->DecodedFormat(&shown), B_OK);
	std::vector<uint32> big(size_t(full.width) * full.height);
	std::vector<uint32> expected(size_t(c.askedWidth) * c.askedHeight);
	OpenClip shrunk = open_video(path);
	ASSERT_NE(shrunk.track, nullptr);
	media_format asked;
	asked.type = B_MEDIA_RAW_VIDEO;
	asked.u.raw_video.display.line_width = uint32(c.askedWidth);
	asked.u.raw_video.display.line_count = uint32(c.askedHeight);
	ASSERT_EQ(shrunk.track->DecodedFormat(&asked), B_OK);
	std::vector<uint32> small(expected.size());

	for (int frame = 0; frame < 3; frame++) {
		int64 count = 0;
		ASSERT_EQ(full.track->ReadFrames(big.data(), &count), B_OK);
		ASSERT_EQ(shrunk.track->ReadFrames(small.data(), &count), B_OK);
		ASSERT_EQ(scale_frame_rgb32(big.data(), full.width, full.height, big.size() * 4, expected.data(),
			c.askedWidth, c.askedHeight, 1.0f), B_OK);
		EXPECT_EQ(expected[0], 0u);  // every case has bars
		// The bars (all four bytes 0) are the same pixels, exactly; inside,
		// only the sharp edges of the pattern may differ much (chroma is
		// scaled at its own resolution there).
		int bars = 0, far = 0;
		double total = 0;
		for (size_t i = 0; i < small.size(); i++) {
			if (expected[i] == 0 && small[i] != 0)
				bars++;
			int worst = 0;
			for (int shift = 0; shift < 24; shift += 8) {
				int d = std::abs(int((small[i] >> shift) & 0xFF) - int((expected[i] >> shift) & 0xFF));
				worst = std::max(worst, d);
				total += d;
			}
			if (worst > 24)
				far++;
		}
		EXPECT_EQ(bars, 0) << "frame " << frame;
		EXPECT_LE(total / (small.size() * 3), 2.0) << "frame " << frame;
		EXPECT_LE(far, int(small.size() / 50)) << "frame " << frame;
	}
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeShrunk, testing::Values(
	ShrinkCase{"ffv1", "matroska", ".mkv", 256, 144, 1, 1, 128, 96},      // RGB, bars above and below
	ShrinkCase{"libx264", "mp4", ".mp4", 256, 144, 1, 1, 128, 96},        // YUV 4:2:0
	ShrinkCase{"libx264", "mp4", "-wide.mp4", 192, 144, 2, 1, 128, 96},   // wide pixels
	ShrinkCase{"libx264", "mp4", "-tall.mp4", 144, 192, 1, 1, 96, 96}));  // bars left and right

}  // namespace

namespace {

// Converting and scaling in bands on the slice pool gives the pixels that
// one scaler context gives: YUV and RGB clips, the same size, shrunk to an
// odd size and enlarged.
struct SlicedCase {
	const char* codec;
	const char* format;
	const char* extension;
	int32 width, height;
	int32 askedWidth, askedHeight;
};

class SlicedConversion : public testing::TestWithParam<SlicedCase> {};

TEST_P(SlicedConversion, GivesThePixelsOfOneContext)
{
	const SlicedCase& c = GetParam();
	ClipSpec recipe;
	recipe.width = c.width;
	recipe.height = c.height;
	recipe.frames = 2;
	recipe.codec = c.codec;
	recipe.format = c.format;
	std::string path = testsupport::make_clip(std::string("sliced-") + c.codec + "-"
		+ std::to_string(c.askedWidth) + c.extension, recipe);
	ASSERT_FALSE(path.empty());
	std::vector<uint32> pictures[2];
	for (int single = 0; single < 2; single++) {
		SlicePool::ForceSingleSlice(single == 1);
		OpenClip clip = open_video(path);
		ASSERT_NE(clip.track, nullptr);
		media_format asked;
		asked.type = B_MEDIA_RAW_VIDEO;
		asked.u.raw_video.display.line_width = uint32(c.askedWidth);
		asked.u.raw_video.display.line_count = uint32(c.askedHeight);
		ASSERT_EQ(clip.track->DecodedFormat(&asked), B_OK);
		std::vector<uint32> picture(size_t(c.askedWidth) * c.askedHeight);
		for (int frame = 0; frame < 2; frame++) {
			int64 count = 0;
			ASSERT_EQ(clip.track->ReadFrames(picture.data(), &count), B_OK);
			pictures[single].insert(pictures[single].end(), picture.begin(), picture.end());
		}
	}
	SlicePool::ForceSingleSlice(false);
	EXPECT_TRUE(pictures[0] == pictures[1]);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SlicedConversion, testing::Values(
	SlicedCase{"libx264", "mp4", ".mp4", 1280, 720, 1280, 720},  // conversion alone
	SlicedCase{"libx264", "mp4", ".mp4", 1280, 720, 641, 359},   // planes shrunk first
	SlicedCase{"libx264", "mp4", ".mp4", 640, 360, 1920, 1080},  // enlarged
	SlicedCase{"ffv1", "matroska", ".mkv", 640, 360, 1280, 720},  // RGB, enlarged
	SlicedCase{"mjpeg", "avi", ".avi", 1280, 720, 1280, 720},     // full-range YUV
	SlicedCase{"mjpeg", "avi", ".avi", 1280, 720, 1920, 1080},
	SlicedCase{"libx264", "mp4", ".mp4", 1920, 1080, 1280, 720}));  // shrunk, even sizes

}  // namespace

namespace {

// Reading ahead in clips whose every frame is a key frame (where a read
// seeks straight to its frame) and in a clip with one key frame (where it
// decodes forward) shows the frame at each time, short and long jumps alike.
TEST(ReadFrames, JumpsAheadLandOnTheFrameAtThatTime)
{
	struct jump_case {
		const char* codec;
		const char* format;
		const char* extension;
	} const cases[] = {{"ffv1", "nut", ".nut"}, {"mjpeg", "avi", ".avi"}, {"libx264", "mp4", ".mp4"}};
	for (const jump_case& c : cases) {
		SCOPED_TRACE(c.codec);
		ClipSpec recipe;
		recipe.frames = 60;
		recipe.codec = c.codec;
		recipe.format = c.format;
		std::string path = testsupport::make_clip(std::string("jumps-") + c.codec + c.extension, recipe);
		ASSERT_FALSE(path.empty());
		OpenClip clip = open_video(path);
		ASSERT_NE(clip.track, nullptr);
		std::vector<uint32> frame(size_t(clip.width) * clip.height);
		// Frame starts, and times late in a frame (which a time base of
		// whole frames must not round up to the next one).
		const bigtime_t times[] = {0, 40000, 120000, 190000, 360000, 430000, 430000, 880000,
			910000, 2360000, 2390000};
		for (bigtime_t time : times) {
			ASSERT_EQ(clip.track->ReadFrameAt(time, frame.data()), B_OK) << time;
			EXPECT_EQ(read_frame_number(frame.data(), clip.width, clip.height),
				frame_shown_at(time, recipe.fps)) << time;
		}
	}
}

// A read ahead seeks only to a key frame past the next picture that is
// shown at or before the target even when it shows as late as the B-frame
// delay allows (an index lists decode times): one shown after the target
// makes the demuxer fall back to the key frame before and decode it all
// again. Times in frames of 1000 here.
TEST(ReadFrames, SeeksOnlyToAKeyFrameShownByTheTarget)
{
	struct seek_case {
		bigtime_t key, next, target, reorder;
		bool seek;
	} const cases[] = {
		{5000, 1000, 9000, 0, true},      // all-intra or no B-frames
		{9000, 1000, 9000, 0, true},      // the key frame is the target
		{1000, 1000, 9000, 0, false},     // the key frame is the next picture
		{500, 1000, 9000, 0, false},      // behind the decoder
		{5000, 1000, 9000, 2000, true},   // shown by 7000 at the latest
		{7000, 1000, 9000, 2000, true},
		{8000, 1000, 9000, 2000, false},  // may show at 10000, after the target
		{9000, 1000, 9000, 2000, false},
		{0, -1000, INT64_MIN + 10, 2000, false},  // no overflow below
	};
	for (const seek_case& c : cases)
		EXPECT_EQ(seek_to_key_frame(c.key, c.next, c.target, c.reorder), c.seek)
			<< c.key << " " << c.next << " " << c.target << " " << c.reorder;
}

}  // namespace

namespace {

// The writer's conversion of B_RGB32 to the encoder's 4:2:0 planes, made by
// several threads, gives the planes of one pass: the same clip written with
// single slices forced and without decodes to the same pictures.
TEST(WriteFrames, ThreadedConversionGivesThePlanesOfOnePass)
{
	struct size_case {
		int32 width, height;
	} const sizes[] = {{1920, 1080}, {640, 358}};
	for (const size_case& size : sizes) {
		std::vector<uint32> pictures[2];
		for (int single = 0; single < 2; single++) {
			SlicePool::ForceSingleSlice(single == 1);
			ClipSpec recipe;
			recipe.width = size.width;
			recipe.height = size.height;
			recipe.frames = 2;
			recipe.codec = "mpeg4";
			recipe.format = "avi";
			std::string path = testsupport::make_clip("converted-" + std::to_string(size.width)
				+ "-" + std::to_string(single) + ".avi", recipe);
			SlicePool::ForceSingleSlice(false);
			ASSERT_FALSE(path.empty());
			OpenClip clip = open_video(path);
			ASSERT_NE(clip.track, nullptr);
			ASSERT_EQ(clip.width, size.width);
			std::vector<uint32> picture(size_t(clip.width) * clip.height);
			for (int frame = 0; frame < 2; frame++) {
				int64 count = 0;
				ASSERT_EQ(clip.track->ReadFrames(picture.data(), &count), B_OK);
				pictures[single].insert(pictures[single].end(), picture.begin(), picture.end());
			}
		}
		EXPECT_TRUE(pictures[0] == pictures[1]) << size.width << "x" << size.height;
	}
}

}  // namespace
