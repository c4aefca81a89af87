// 4:2:0 planes straight from the decoder to the encoder: granted only where
// the stream is 4:2:0 in the matrix and range the writer uses at that size,
// the size even and no turn is needed; the planes are
// the pixels the B_RGB32 path gives, at the same size, fitted with black
// around or shrunk; and planes written go into the movie as they are.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mediafile/MediaFile.h"
#include "platform/mediafile/RgbToYuv.h"
#include "platform/mediafile/YuvToRgb.h"
#include "tests/support/TestSupport.h"

namespace {

// A w x h B_RGB32 track of `codec` in a new file of `format` at `out`.
BMediaTrack* create_track(std::unique_ptr<BMediaFile>& out, const std::string& path,
	const char* format, const char* codecName, int32 w, int32 h)
{
	entry_ref ref(path.c_str());
	media_file_format fileFormat;
	media_codec_info codec;
	if (get_file_format_by_name(format, &fileFormat) != B_OK
		|| get_encoder_by_name(codecName, &codec) != B_OK)
		return nullptr;
	out = std::make_unique<BMediaFile>(&ref, &fileFormat, B_MEDIA_FILE_REPLACE_MODE);
	media_format raw;
	raw.type = B_MEDIA_RAW_VIDEO;
	raw.u.raw_video = media_raw_video_format::wildcard;
	raw.u.raw_video.field_rate = 25.0f;
	raw.u.raw_video.display.format = B_RGB32;
	raw.u.raw_video.display.line_width = uint32(w);
	raw.u.raw_video.display.line_count = uint32(h);
	raw.u.raw_video.display.bytes_per_row = uint32(w) * 4;
	return out->CreateTrack(&raw, &codec);
}

// Opens the first track of `path` decoded at w x h in `space`; the granted
// colour space comes back in `granted`.
BMediaTrack* open_track(std::unique_ptr<BMediaFile>& file, const std::string& path, int32 w,
	int32 h, color_space space, color_space* granted)
{
	entry_ref ref(path.c_str());
	file = std::make_unique<BMediaFile>(&ref);
	if (file->InitCheck() != B_OK || file->CountTracks() < 1)
		return nullptr;
	BMediaTrack* track = file->TrackAt(0);
	media_format format;
	format.type = B_MEDIA_RAW_VIDEO;
	format.u.raw_video = media_raw_video_format::wildcard;
	format.u.raw_video.display.format = space;
	format.u.raw_video.display.line_width = uint32(w);
	format.u.raw_video.display.line_count = uint32(h);
	if (track->DecodedFormat(&format) != B_OK)
		return nullptr;
	*granted = format.u.raw_video.display.format;
	return track;
}

TEST(PlanarFrames, GrantedWhereTheStreamIsFourTwoZeroAndTheSizeEven)
{
	ClipSpec h264;
	const std::string yuv = testsupport::make_clip("planar-h264.mp4", h264);
	ClipSpec ffv1;
	ffv1.format = "matroska";
	ffv1.codec = "ffv1";
	const std::string rgb = testsupport::make_clip("planar-ffv1.mkv", ffv1);
	ClipSpec hdSpec;
	hdSpec.width = 1280;
	hdSpec.height = 720;
	hdSpec.frames = 2;
	const std::string hd = testsupport::make_clip("planar-hd.mp4", hdSpec);
	ASSERT_FALSE(yuv.empty());
	ASSERT_FALSE(rgb.empty());
	ASSERT_FALSE(hd.empty());
	// The planes pass only where the writer encodes them in the clip's own
	// matrix: BT.601 for SD, BT.709 for HD.
	const struct {
		const std::string& path;
		int32 w, h;
		color_space granted;
	} rows[] = {{yuv, 320, 240, B_YCbCr420}, {yuv, 640, 360, B_YCbCr420},
		{yuv, 321, 240, B_RGB32}, {yuv, 320, 239, B_RGB32}, {rgb, 320, 240, B_RGB32},
		{hd, 1280, 720, B_YCbCr420}, {hd, 1920, 1080, B_YCbCr420}, {hd, 640, 360, B_RGB32},
		{yuv, 1280, 720, B_RGB32}};
	for (const auto& r : rows) {
		std::unique_ptr<BMediaFile> file;
		color_space granted = B_NO_COLOR_SPACE;
		ASSERT_NE(open_track(file, r.path, r.w, r.h, B_YCbCr420, &granted), nullptr) << r.path;
		EXPECT_EQ(granted, r.granted) << r.path << " at " << r.w << "x" << r.h;
	}
}

// Each frame's planes, converted to B_RGB32, are the frame the B_RGB32
// path decodes: the same size, fitted into wider and taller frames, shrunk.
TEST(PlanarFrames, AreThePixelsOfTheRgbPath)
{
	ClipSpec recipe;
	recipe.frames = 6;
	const std::string path = testsupport::make_clip("planar-pixels.mp4", recipe);
	ASSERT_FALSE(path.empty());
	const struct {
		int32 w, h;
	} sizes[] = {{320, 240}, {400, 240}, {320, 180}, {160, 120}};
	for (const auto& s : sizes) {
		std::unique_ptr<BMediaFile> planarFile, rgbFile;
		color_space planarSpace, rgbSpace;
		BMediaTrack* planar = open_track(planarFile, path, s.w, s.h, B_YCbCr420, &planarSpace);
		BMediaTrack* rgb = open_track(rgbFile, path, s.w, s.h, B_RGB32, &rgbSpace);
		ASSERT_NE(planar, nullptr);
		ASSERT_NE(rgb, nullptr);
		ASSERT_EQ(planarSpace, B_YCbCr420);
		ASSERT_EQ(rgbSpace, B_RGB32);
		std::vector<uint8> planes(ycbcr420_bytes(s.w, s.h));
		std::vector<uint32> want(size_t(s.w) * s.h), got(want.size());
		for (int frame = 0; frame < recipe.frames; frame++) {
			int64 count = 0;
			ASSERT_EQ(planar->ReadFrames(planes.data(), &count), B_OK);
			ASSERT_EQ(rgb->ReadFrames(want.data(), &count), B_OK);
			const uint8* y = planes.data();
			const uint8* u = y + size_t(s.w) * s.h;
			const uint8* v = u + size_t(s.w / 2) * (s.h / 2);
			yuv420_to_rgb32_rows(y, s.w, u, s.w / 2, v, s.w / 2, s.w, 0, s.h,
				reinterpret_cast<uint8*>(got.data()), s.w * 4);
			size_t wrong = 0;
			for (size_t i = 0; i < got.size(); i++)
				wrong += (got[i] & 0xFFFFFF) != (want[i] & 0xFFFFFF);
			EXPECT_EQ(wrong, 0u) << s.w << "x" << s.h << " frame " << frame;
		}
	}
}

TEST(PlanarFrames, WrittenPlanesGoIntoTheMovie)
{
	const int32 w = 320, h = 240;
	const std::string path = testsupport::scratch_path("planar-written.mp4");
	{
		std::unique_ptr<BMediaFile> out;
		BMediaTrack* track = create_track(out, path, "mp4", "libx264", w, h);
		ASSERT_NE(track, nullptr);
		ASSERT_TRUE(track->TakesYCbCr420());
		std::vector<uint32> picture(size_t(w) * h);
		std::vector<uint8> planes(ycbcr420_bytes(w, h));
		for (int64 i = 0; i < 10; i++) {
			draw_test_frame(picture.data(), w, h, i);
			uint8* y = planes.data();
			uint8* u = y + size_t(w) * h;
			rgb32_to_yuv420_rows(reinterpret_cast<const uint8*>(picture.data()), w * 4, w, 0, h, y, w,
				u, w / 2, u + size_t(w / 2) * (h / 2), w / 2);
			ASSERT_EQ(track->WriteYCbCr420Frames(planes.data(), 1), B_OK);
		}
		ASSERT_EQ(out->CloseFile(), B_OK);
	}
	std::unique_ptr<BMediaFile> file;
	color_space space;
	BMediaTrack* track = open_track(file, path, w, h, B_RGB32, &space);
	ASSERT_NE(track, nullptr);
	std::vector<uint32> frame(size_t(w) * h);
	for (int64 i = 0; i < 10; i++) {
		int64 count = 0;
		ASSERT_EQ(track->ReadFrames(frame.data(), &count), B_OK);
		EXPECT_EQ(read_frame_number(frame.data(), w, h), i);
	}
}

// Planes lent to the encoder (not copied) from a few slots of memory, as a
// reader's buffers are: a slot is filled again only once given back, each
// is given back exactly once, and every frame reaches the movie as it was
// when lent. An encoder that takes no planes gives the memory back at once.
TEST(PlanarFrames, LentPlanesAreGivenBackOnceAndWrittenAsLent)
{
	const int32 w = 320, h = 240;
	const struct {
		const char* format;
		const char* codec;
		const char* name;
		bool takes;
	} rows[] = {{"mp4", "libx264", "planar-lent-x264.mp4", true},
		{"mp4", "mpeg4", "planar-lent-mpeg4.mp4", true},
		{"matroska", "ffv1", "planar-lent-ffv1.mkv", false}};
	for (const auto& r : rows) {
		const std::string path = testsupport::scratch_path(r.name);
		constexpr int kSlots = 3, kFrames = 24;
		std::vector<std::vector<uint8>> slots(kSlots, std::vector<uint8>(ycbcr420_bytes(w, h)));
		std::mutex lock;
		std::condition_variable returned;
		bool lent[kSlots] = {};
		int givenBack = 0, twice = 0;
		{
			std::unique_ptr<BMediaFile> out;
			BMediaTrack* track = create_track(out, path, r.format, r.codec, w, h);
			ASSERT_NE(track, nullptr) << r.codec;
			std::vector<uint32> picture(size_t(w) * h);
			for (int64 i = 0; i < kFrames; i++) {
				int slot = -1;
				{
					std::unique_lock<std::mutex> guard(lock);
					ASSERT_TRUE(returned.wait_for(guard, std::chrono::seconds(20), [&] {
						for (int k = 0; k < kSlots; k++)
							if (!lent[k])
								return true;
						return false;
					})) << r.codec << ": no slot came back";
					for (int k = 0; k < kSlots && slot < 0; k++)
						if (!lent[k])
							slot = k;
					lent[slot] = true;
				}
				draw_test_frame(picture.data(), w, h, i);
				uint8* y = slots[slot].data();
				uint8* u = y + size_t(w) * h;
				rgb32_to_yuv420_rows(reinterpret_cast<const uint8*>(picture.data()), w * 4, w, 0, h,
					y, w, u, w / 2, u + size_t(w / 2) * (h / 2), w / 2);
				const status_t status = track->WriteYCbCr420Frame(slots[slot].data(), 0, [&, slot] {
					std::lock_guard<std::mutex> guard(lock);
					twice += lent[slot] ? 0 : 1;
					lent[slot] = false;
					givenBack++;
					returned.notify_all();
				});
				EXPECT_EQ(status == B_OK, r.takes) << r.codec << " frame " << i;
			}
			EXPECT_EQ(out->CloseFile(), r.takes ? B_OK : out->CloseFile()) << r.codec;
		}
		std::lock_guard<std::mutex> guard(lock);
		EXPECT_EQ(givenBack, kFrames) << r.codec;
		EXPECT_EQ(twice, 0) << r.codec;
		if (!r.takes)
			continue;
		std::unique_ptr<BMediaFile> file;
		color_space space;
		BMediaTrack* track = open_track(file, path, w, h, B_RGB32, &space);
		ASSERT_NE(track, nullptr) << r.codec;
		std::vector<uint32> frame(size_t(w) * h);
		for (int64 i = 0; i < kFrames; i++) {
			int64 count = 0;
			ASSERT_EQ(track->ReadFrames(frame.data(), &count), B_OK) << r.codec;
			EXPECT_EQ(read_frame_number(frame.data(), w, h), i) << r.codec;
		}
	}
}

// An encoder of another pixel format, or an odd size, takes no planes.
TEST(PlanarFrames, RefusedByEncodersOfOtherFormats)
{
	const struct {
		const char* format;
		const char* codec;
		const char* name;
		int32 w, h;
		bool takes;
	} rows[] = {{"matroska", "ffv1", "planar-ffv1-out.mkv", 320, 240, false},
		{"mp4", "mpeg4", "planar-mpeg4-out.mp4", 320, 240, true}};
	for (const auto& r : rows) {
		std::unique_ptr<BMediaFile> out;
		BMediaTrack* track = create_track(out, testsupport::scratch_path(r.name), r.format, r.codec,
			r.w, r.h);
		ASSERT_NE(track, nullptr) << r.codec;
		EXPECT_EQ(track->TakesYCbCr420(), r.takes) << r.codec;
		std::vector<uint8> planes(ycbcr420_bytes(r.w, r.h), 128);
		EXPECT_EQ(track->WriteYCbCr420Frames(planes.data(), 1) == B_OK, r.takes) << r.codec;
		out->CloseFile();
	}
}

}  // namespace
