// B_RGB32 to the encoders' 4:2:0: the inverse of the decoders' conversion
// (a picture passed through unchanged comes back as it was decoded), chroma
// the mean of each 2 x 2 block, and the vector path pixel for pixel the
// portable one at any width, height and split.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/mediafile/RgbToYuv.h"
#include "platform/mediafile/YuvToRgb.h"

namespace {

struct Planes {
	int32 width, height, yStride, cStride;
	std::vector<uint8> y, u, v;
	Planes(int32 w, int32 h)
		: width(w), height(h), yStride(w + 3), cStride((w + 1) / 2 + 5),
		  y(size_t(yStride) * h, 0), u(size_t(cStride) * ((h + 1) / 2), 0), v(u.size(), 0)
	{
	}
	uint8 Y(int32 x, int32 row) const { return y[size_t(yStride) * row + x]; }
	uint8 U(int32 x, int32 row) const { return u[size_t(cStride) * (row / 2) + x / 2]; }
	uint8 V(int32 x, int32 row) const { return v[size_t(cStride) * (row / 2) + x / 2]; }
};

// Converts `rgb` (width x height, rows of width words) in two calls split at
// an even row.
Planes convert(const std::vector<uint32>& rgb, int32 width, int32 height,
	YuvMatrix matrix = YuvMatrix::BT601)
{
	Planes p(width, height);
	const auto* src = reinterpret_cast<const uint8*>(rgb.data());
	const int32 split = std::min(height, (height / 2) & ~1);
	rgb32_to_yuv420_rows(src, width * 4, width, 0, split, p.y.data(), p.yStride, p.u.data(),
		p.cStride, p.v.data(), p.cStride, matrix);
	rgb32_to_yuv420_rows(src, width * 4, width, split, height, p.y.data(), p.yStride, p.u.data(),
		p.cStride, p.v.data(), p.cStride, matrix);
	return p;
}

// Each matrix's terms from R'G'B' to luma and back (Kr, Kb).
struct MatrixCase {
	YuvMatrix matrix;
	double kr, kb;
	const char* name;
};
const MatrixCase kMatrices[] = {{YuvMatrix::BT601, 0.299, 0.114, "BT.601"},
	{YuvMatrix::BT709, 0.2126, 0.0722, "BT.709"}};

class RgbToYuv : public ::testing::TestWithParam<bool> {
protected:
	void SetUp() override { use_vector_conversions(GetParam()); }
	void TearDown() override { use_vector_conversions(true); }
};

// Every luma and chroma triple whose picture is inside the RGB cube comes
// back exactly, in blocks of 2 x 2 pixels of different luma sharing chroma.
TEST_P(RgbToYuv, UndoesTheDecodersConversion)
{
	const int32 width = 18, height = 2;
	for (const MatrixCase& m : kMatrices) {
	SCOPED_TRACE(m.name);
	const double kg = 1 - m.kr - m.kb;
	const double rv = 2 * (1 - m.kr), bu = 2 * (1 - m.kb);
	const double gu = bu * m.kb / kg, gv = rv * m.kr / kg;
	for (int u = 16; u <= 240; u += 7) {
		for (int v = 16; v <= 240; v += 3) {
			std::vector<uint32> rgb(size_t(width) * height);
			std::vector<uint8> lumas(rgb.size());
			for (size_t i = 0; i < rgb.size(); i++) {
				lumas[i] = uint8(16 + (u * 7 + v * 13 + int(i) * 37) % 220);
				rgb[i] = yuv_to_rgb32(lumas[i], uint8(u), uint8(v), m.matrix);
			}
			// Only blocks none of whose pixels was clamped can come back.
			auto inside = [&](size_t i) {
				const double l = 255.0 / 219.0 * (lumas[i] - 16);
				const double cu = 255.0 / 224.0 * (u - 128), cv = 255.0 / 224.0 * (v - 128);
				for (double c : {l + rv * cv, l - gu * cu - gv * cv, l + bu * cu})
					if (c < -0.5 || c > 255.5)
						return false;
				return true;
			};
			const Planes p = convert(rgb, width, height, m.matrix);
			for (int32 x = 0; x < width; x += 2) {
				const size_t block[4] = {size_t(x), size_t(x + 1), size_t(width + x),
					size_t(width + x + 1)};
				bool all = true;
				for (size_t i : block) {
					if (inside(i)) {
						ASSERT_EQ(p.Y(int32(i) % width, int32(i) / width), lumas[i]) << u << " " << v;
					}
					all = all && inside(i);
				}
				if (all) {
					ASSERT_EQ(p.U(x, 0), u) << "v " << v << " at " << x;
					ASSERT_EQ(p.V(x, 0), v) << "u " << u << " at " << x;
				}
			}
		}
	}
	}
}

// The formula in floating point within rounding, and the corners exact.
TEST_P(RgbToYuv, FollowsTheFormulaWithinRounding)
{
	const struct {
		uint32 rgb;
		uint8 y, u, v;
	} colours[] = {{0xFF000000, 16, 128, 128}, {0xFFFFFFFF, 235, 128, 128},
		{0xFFFF0000, 81, 90, 240}, {0xFF00FF00, 145, 54, 34}, {0xFF0000FF, 41, 240, 110},
		{0xFF808080, 126, 128, 128}};
	for (const auto& c : colours) {
		const std::vector<uint32> rgb(4 * 2, c.rgb);
		// Four columns: the vector path takes none, the portable all.
		const Planes p = convert(rgb, 4, 2);
		EXPECT_EQ(p.Y(0, 0), c.y) << std::hex << c.rgb;
		EXPECT_EQ(p.U(0, 0), c.u) << std::hex << c.rgb;
		EXPECT_EQ(p.V(0, 0), c.v) << std::hex << c.rgb;
	}
	// Chroma is the mean of its block: two colours side by side.
	const std::vector<uint32> split = {0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF};
	const Planes p = convert(split, 2, 2);
	const double r = 127.5, b = 127.5;
	EXPECT_EQ(p.U(0, 0), int(std::floor(128 + (-37.797 * r + 112.0 * b) / 255 + 0.5)));
	EXPECT_EQ(p.V(0, 0), int(std::floor(128 + (112.0 * r - 18.214 * b) / 255 + 0.5)));
}

// Random pictures at sizes around the vector width: the same planes on both
// paths, and nothing written past a row's samples.
TEST(RgbToYuvPaths, VectorPathGivesThePortablePixels)
{
	const struct {
		int32 width, height;
	} sizes[] = {{8, 2}, {17, 5}, {33, 4}, {1, 1}, {641, 359}, {7, 3}};
	uint32 seed = 7;
	for (const auto& s : sizes) {
		std::vector<uint32> rgb(size_t(s.width) * s.height);
		for (uint32& px : rgb)
			px = 0xFF000000u | ((seed = seed * 1664525u + 1013904223u) >> 8);
		const YuvMatrix matrix = s.width % 2 ? YuvMatrix::BT709 : YuvMatrix::BT601;
		use_vector_conversions(false);
		const Planes portable = convert(rgb, s.width, s.height, matrix);
		use_vector_conversions(true);
		const Planes vector = convert(rgb, s.width, s.height, matrix);
		EXPECT_EQ(vector.y, portable.y) << s.width << "x" << s.height;
		EXPECT_EQ(vector.u, portable.u) << s.width << "x" << s.height;
		EXPECT_EQ(vector.v, portable.v) << s.width << "x" << s.height;
		for (int32 row = 0; row < s.height; row++)
			for (int32 b = s.width; b < portable.yStride; b++)
				ASSERT_EQ(vector.y[size_t(portable.yStride) * row + b], 0);
	}
}

INSTANTIATE_TEST_SUITE_P(Paths, RgbToYuv, ::testing::Values(false, true),
	[](const auto& info) { return info.param ? "Vector" : "Portable"; });

}  // namespace
