// Pictures come out the way the file asks them to be shown: turned by its
// display rotation, and with its pixel aspect applied at every size.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/mediafile/FrameRotation.h"
#include "platform/mediafile/MediaFile.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(FrameRotation, QuarterTurnsOfAnyAngle)
{
	const struct {
		double degrees;
		int32 turns;
	} rows[] = {{0, 0}, {90, 1}, {180, 2}, {-180, 2}, {270, 3}, {-90, 3}, {89.9, 1}, {-270, 1},
		{450, 1}, {359.9, 0}};
	for (const auto& r : rows)
		EXPECT_EQ(quarter_turns(r.degrees), r.turns) << r.degrees;
}

// A 3 x 2 picture whose pixels are their own numbers, turned: where each
// corner goes, and that four quarter turns give the picture back.
TEST(FrameRotation, TurnsMoveCornersCounterClockwise)
{
	const uint32 src[] = {0, 1, 2, 3, 4, 5};  // rows {0 1 2} {3 4 5}
	const struct {
		int32 turns;
		int32 w, h;
		std::vector<uint32> out;
	} rows[] = {
		{0, 3, 2, {0, 1, 2, 3, 4, 5}},
		{1, 2, 3, {2, 5, 1, 4, 0, 3}},  // the top-left corner goes to the bottom left
		{2, 3, 2, {5, 4, 3, 2, 1, 0}},
		{3, 2, 3, {3, 0, 4, 1, 5, 2}},  // the top-left corner goes to the top right
	};
	for (const auto& r : rows) {
		int32 w, h;
		turned_size(3, 2, r.turns, &w, &h);
		EXPECT_EQ(w, r.w);
		EXPECT_EQ(h, r.h);
		std::vector<uint32> out(6, 99);
		turn_rgb32(src, 3, 2, r.turns, out.data(), size_t(w));
		EXPECT_EQ(out, r.out) << r.turns << " turns";
	}
	std::vector<uint32> a(src, src + 6), b(6);
	for (int i = 0; i < 4; i++) {
		int32 w, h;
		turned_size(i % 2 == 0 ? 3 : 2, i % 2 == 0 ? 2 : 3, 1, &w, &h);
		turn_rgb32(a.data(), h, w, 1, b.data(), size_t(w));
		std::swap(a, b);
	}
	EXPECT_EQ(a, std::vector<uint32>(src, src + 6));
}

struct Decoded {
	status_t status = B_ERROR;
	int32 width = 0, height = 0;
	uint16 aspect_w = 0, aspect_h = 0;
	std::vector<uint32> pixels;
};

// The first picture at the track's own size (0 x 0) or at w x h.
Decoded decode_first(const std::string& path, int32 w = 0, int32 h = 0)
{
	Decoded d;
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	if ((d.status = file.InitCheck()) != B_OK)
		return d;
	BMediaTrack* track = file.TrackAt(0);
	media_format encoded;
	if (track == nullptr || (d.status = track->EncodedFormat(&encoded)) != B_OK)
		return d;
	d.aspect_w = encoded.u.encoded_video.output.pixel_width_aspect;
	d.aspect_h = encoded.u.encoded_video.output.pixel_height_aspect;
	media_format format;
	format.type = B_MEDIA_RAW_VIDEO;
	format.u.raw_video.display.line_width = uint32(w);
	format.u.raw_video.display.line_count = uint32(h);
	if ((d.status = track->DecodedFormat(&format)) != B_OK)
		return d;
	d.width = int32(format.u.raw_video.display.line_width);
	d.height = int32(format.u.raw_video.display.line_count);
	if (d.width != int32(encoded.u.encoded_video.output.display.line_width) && w == 0)
		d.status = B_MISMATCHED_VALUES;
	d.pixels.resize(size_t(d.width) * d.height);
	int64 count = 0;
	d.status = track->ReadFrames(d.pixels.data(), &count);
	return d;
}

struct TurnCase {
	const char* codec;
	const char* extension;
	int rotate;  // the rotate tag, degrees clockwise
	int tolerance;
};

class UprightPictures : public testing::TestWithParam<TurnCase> {};

// The ffmpeg program, which turns pictures by the same marks, is the reference.
TEST_P(UprightPictures, TurnedAsTheFileAsks)
{
	const TurnCase& c = GetParam();
	ClipSpec recipe;
	recipe.width = 96;
	recipe.height = 64;
	recipe.frames = 2;
	recipe.codec = c.codec;
	recipe.format = c.extension;
	std::string name = std::string("upright-") + c.codec + "-" + std::to_string(c.rotate);
	std::string plain = testsupport::make_clip(name + "-plain." + c.extension, recipe);
	ASSERT_FALSE(plain.empty());
	std::string turned = testsupport::scratch_path(name + "." + c.extension);
	std::string reference = testsupport::scratch_path(name + ".bgra");
	ASSERT_EQ(testsupport::run_quiet("ffmpeg -y -i '" + plain + "' -c copy -metadata:s:v:0 rotate="
		+ std::to_string(c.rotate) + " '" + turned + "'"), 0);
	// Converted to RGB as the reader converts: accurate, chroma shared by 2 x 2 pixels.
	ASSERT_EQ(testsupport::run_quiet("ffmpeg -y -i '" + turned
		+ "' -frames:v 1 -sws_flags neighbor+accurate_rnd+full_chroma_int -f rawvideo -pix_fmt bgra '"
		+ reference + "'"), 0);
	std::ifstream in(reference, std::ios::binary);
	std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

	Decoded d = decode_first(turned);
	ASSERT_EQ(d.status, B_OK);
	bool across = c.rotate % 180 != 0;
	EXPECT_EQ(d.width, across ? 64 : 96);
	EXPECT_EQ(d.height, across ? 96 : 64);
	ASSERT_EQ(bytes.size(), d.pixels.size() * 4);
	int far = 0;
	for (size_t i = 0; i < d.pixels.size(); i++) {
		for (int channel = 0; channel < 3; channel++) {
			int want = uint8(bytes[i * 4 + channel]);
			int got = (d.pixels[i] >> (8 * channel)) & 0xff;
			if (std::abs(want - got) > c.tolerance)
				far++;
		}
	}
	EXPECT_LE(far, int(d.pixels.size() / 100)) << "channels far from the reference";
}

INSTANTIATE_TEST_SUITE_P(Rotations, UprightPictures, testing::Values(
	TurnCase{"qtrle", "mov", 0, 0}, TurnCase{"qtrle", "mov", 90, 0}, TurnCase{"qtrle", "mov", 180, 0},
	TurnCase{"qtrle", "mov", 270, 0}, TurnCase{"libx264", "mp4", 90, 12},
	TurnCase{"libx264", "mp4", 270, 12}));

// Wide pixels at exactly the output size still get their aspect: the picture
// is fitted with bars, as at any other size.
TEST(UprightPictures, PixelAspectAppliesAtTheCodedSize)
{
	const struct {
		uint16 aspect_w, aspect_h;
		int32 width, height;  // asked, 0 for the track's own size
		int32 picture_w, picture_h;  // the picture inside, bars around
	} rows[] = {
		{2, 1, 0, 0, 320, 120},
		{2, 1, 320, 240, 320, 120},
		{1, 2, 0, 0, 160, 240},
		{1, 1, 320, 240, 320, 240},
		{4, 3, 160, 120, 160, 90},
	};
	for (const auto& r : rows) {
		ClipSpec recipe;
		recipe.width = 320;
		recipe.height = 240;
		recipe.frames = 1;
		recipe.format = "matroska";
		recipe.codec = "ffv1";
		recipe.pixel_width_aspect = r.aspect_w;
		recipe.pixel_height_aspect = r.aspect_h;
		std::string path = testsupport::make_clip(
			"aspect-" + std::to_string(r.aspect_w) + "-" + std::to_string(r.aspect_h) + ".mkv", recipe);
		ASSERT_FALSE(path.empty());
		Decoded d = decode_first(path, r.width, r.height);
		ASSERT_EQ(d.status, B_OK);
		SCOPED_TRACE(std::to_string(r.aspect_w) + ":" + std::to_string(r.aspect_h) + " at "
			+ std::to_string(d.width) + "x" + std::to_string(d.height));
		EXPECT_EQ(d.aspect_w, r.aspect_w);
		EXPECT_EQ(d.aspect_h, r.aspect_h);
		// Bars are all zero, alpha included; the picture is opaque.
		int32 rows_with = 0, columns_with = 0;
		for (int32 y = 0; y < d.height; y++) {
			bool any = false;
			for (int32 x = 0; x < d.width && !any; x++)
				any = (d.pixels[size_t(y) * d.width + x] >> 24) != 0;
			rows_with += any;
		}
		for (int32 x = 0; x < d.width; x++) {
			bool any = false;
			for (int32 y = 0; y < d.height && !any; y++)
				any = (d.pixels[size_t(y) * d.width + x] >> 24) != 0;
			columns_with += any;
		}
		EXPECT_EQ(columns_with, r.picture_w);
		EXPECT_EQ(rows_with, r.picture_h);
	}
}

}  // namespace
