// Scaling B_RGB32 frames: aspect kept (pixel aspect included), black around.
#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/SlicePool.h"
#include "platform/mediafile/FrameScaler.h"

namespace {

// Feeds the scaler pictures whose result can be worked out in advance and checks the destination
// pixel by pixel. A flat colour stays the same under any scaling, so every destination pixel must
// be either that colour or black; a two-colour picture then shows that positions are kept. Bad
// arguments must give B_BAD_VALUE. The last test compares scaling on the slice pool with a single
// slice, through a static switch that it sets for each run and puts back afterwards.
constexpr uint32 kColour = 0xFF3080C0;

struct ScaleCase {
	const char* what;
	int32 srcW, srcH;
	float pixelAspect;
	int32 dstW, dstH;
	// The expected picture rectangle in the destination.
	int32 x, y, w, h;
};

class Scaler : public testing::TestWithParam<ScaleCase> {};

TEST_P(Scaler, FillsThePictureRectangleAndBlacksTheRest)
{
	const ScaleCase& c = GetParam();
	std::vector<uint32> src(size_t(c.srcW) * c.srcH, kColour);
	// One element more than the picture needs: it must keep its filler, which shows that nothing
	// is written past the last row.
	std::vector<uint32> dst(size_t(c.dstW) * c.dstH + 1, 0xDEADBEEF);
	FrameScaler scaler;
	ASSERT_EQ(scaler.Scale(src.data(), c.srcW, c.srcH, src.size() * 4, dst.data(), c.dstW, c.dstH,
		c.pixelAspect), B_OK);
	size_t wrong = 0;
	for (int32 y = 0; y < c.dstH; y++) {
		for (int32 x = 0; x < c.dstW; x++) {
			bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
			uint32 p = dst[size_t(y) * c.dstW + x];
			// All 32 bits are compared, so the bands must be 0 in the fourth byte too, not opaque
			// black.
			if (inside ? p != kColour : p != 0)
				wrong++;
		}
	}
	EXPECT_EQ(wrong, 0u);
	EXPECT_EQ(dst.back(), 0xDEADBEEFu);
	// Again with the kept context: same result.
	std::vector<uint32> again(dst.size(), 0xDEADBEEF);
	ASSERT_EQ(scaler.Scale(src.data(), c.srcW, c.srcH, src.size() * 4, again.data(), c.dstW, c.dstH,
		c.pixelAspect), B_OK);
	// Both buffers started with the same filler, so this also covers the extra element at the end.
	EXPECT_EQ(again, dst);
}

// The last four numbers are the expected rectangle. For 641 x 479 in 33 x 17 the height limits: 17
// * 641 / 479 is 22.75, rounded to 23, and (33 - 23) / 2 puts it at x = 5. With 16:15 pixels, 720
// x 480 shows as 768 x 480, which fits as 320 x 200 with 20 rows of black above.
INSTANTIATE_TEST_SUITE_P(Sizes, Scaler, testing::Values(
	ScaleCase{"same size", 320, 240, 1.0f, 320, 240, 0, 0, 320, 240},
	ScaleCase{"down, same shape", 640, 480, 1.0f, 320, 240, 0, 0, 320, 240},
	ScaleCase{"up, same shape", 160, 120, 1.0f, 320, 240, 0, 0, 320, 240},
	ScaleCase{"wide: bands above and below", 640, 240, 1.0f, 320, 240, 0, 60, 320, 120},
	ScaleCase{"tall: bands left and right", 120, 240, 1.0f, 320, 240, 100, 0, 120, 240},
	ScaleCase{"same size, wide pixels", 160, 240, 2.0f, 320, 240, 0, 0, 320, 240},
	ScaleCase{"copy into pillarbox", 240, 240, 1.0f, 320, 240, 40, 0, 240, 240},
	ScaleCase{"odd to odd", 641, 479, 1.0f, 33, 17, 5, 0, 23, 17},
	ScaleCase{"anamorphic 16:15", 720, 480, 16.0f / 15.0f, 320, 240, 0, 20, 320, 200}));

TEST(Scaler, KeepsAGradientsOrderAndScalesSharpEdgesInPlace)
{
	// Left half red, right half blue: the edge lands in the middle.
	std::vector<uint32> src(64 * 32);
	for (int32 y = 0; y < 32; y++)
		for (int32 x = 0; x < 64; x++)
			src[y * 64 + x] = x < 32 ? 0xFFFF0000 : 0xFF0000FF;
	std::vector<uint32> dst(320 * 240);
	ASSERT_EQ(scale_frame_rgb32(src.data(), 64, 32, src.size() * 4, dst.data(), 320, 240), B_OK);
	// 64 x 32 fits as 320 x 160 at y = 40.
	EXPECT_EQ(dst[120 * 320 + 100], 0xFFFF0000u);
	// The edge at 32 of 64 lands at x = 160. Both samples lie 60 pixels from it, out of reach of
	// the blending around the edge.
	EXPECT_EQ(dst[120 * 320 + 220], 0xFF0000FFu);
	// Rows 39 and 200 are the ones directly outside the picture, which covers rows 40 to 199.
	EXPECT_EQ(dst[39 * 320 + 100], 0u);
	EXPECT_EQ(dst[200 * 320 + 100], 0u);
}

TEST(Scaler, RefusesBadSizesAndShortSources)
{
	std::vector<uint32> src(100 * 100), dst(320 * 240);
	struct Case { const char* what; int32 sw, sh; size_t bytes; int32 dw, dh; };
	// The first case is one byte short of the 40,000 that 100 x 100 pixels need. The enormous one
	// would need 40,000,000,000 bytes, more than 32 bits can count.
	const Case cases[] = {
		{"source smaller than it says", 100, 100, 100 * 100 * 4 - 1, 320, 240},
		{"no width", 0, 100, src.size() * 4, 320, 240},
		{"negative height", 100, -1, src.size() * 4, 320, 240},
		{"no destination", 100, 100, src.size() * 4, 0, 240},
		{"enormous", 100000, 100000, src.size() * 4, 320, 240},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(scale_frame_rgb32(src.data(), c.sw, c.sh, c.bytes, dst.data(), c.dw, c.dh), B_BAD_VALUE);
	}
	// The size and the 400 bytes agree here, so the null source is the only ground for refusal.
	EXPECT_EQ(scale_frame_rgb32(nullptr, 10, 10, 400, dst.data(), 320, 240), B_BAD_VALUE);
}

}  // namespace

namespace {

// Scaling in bands on the slice pool gives the pixels of one scaler
// context, for enlarging, shrinking and odd sizes.
TEST(Scaler, InBandsGivesThePixelsOfOneContext)
{
	struct band_case {
		int32 srcW, srcH, dstW, dstH;
	} const cases[] = {{320, 240, 1920, 1080}, {1920, 1080, 641, 359}, {641, 359, 1280, 720},
		{1280, 720, 320, 240}};
	// A fixed seed makes every run use the same noise. Since neighbouring pixels differ, a band
	// that starts a row off or filters its border differently changes the result.
	uint32 seed = 12345;
	for (const band_case& c : cases) {
		std::vector<uint32> src(size_t(c.srcW) * c.srcH);
		for (uint32& p : src)
			p = seed = seed * 1664525u + 1013904223u;
		std::vector<uint32> dst[2];
		// Run 0 may split the work into bands and run 1 is held to one slice; each gets a new
		// FrameScaler, so no context is shared between them.
		for (int single = 0; single < 2; single++) {
			SlicePool::ForceSingleSlice(single == 1);
			dst[single].assign(size_t(c.dstW) * c.dstH, 0xDEADBEEF);
			FrameScaler scaler;
			ASSERT_EQ(scaler.Scale(src.data(), c.srcW, c.srcH, src.size() * 4, dst[single].data(),
				c.dstW, c.dstH), B_OK);
		}
		// The switch outlives the loop, so it is turned off again for whatever scales next.
		SlicePool::ForceSingleSlice(false);
		EXPECT_TRUE(dst[0] == dst[1]) << c.srcW << "x" << c.srcH << " to " << c.dstW << "x" << c.dstH;
	}
}

}  // namespace
