// The decoders' 4:2:0 pictures to B_RGB32: the BT.601 formula, rounded, and
// each chroma sample shared by its 2 x 2 pixels at any width and height.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/mediafile/YuvToRgb.h"

namespace {

int channel_of(double value)
{
	return int(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
}

// Every pixel within one step of the formula in floating point, and the
// corners of the range exact: black, white, the extremes of chroma.
TEST(YuvToRgb, FollowsTheFormulaWithinRounding)
{
	for (int y = 0; y < 256; y += 5) {
		for (int u = 0; u < 256; u += 15) {
			for (int v = 0; v < 256; v += 15) {
				const double luma = 255.0 / 219.0 * (y - 16);
				const double cu = 255.0 / 224.0 * (u - 128), cv = 255.0 / 224.0 * (v - 128);
				const int want[3] = {channel_of(luma + 1.402 * cv),
					channel_of(luma - 0.344136 * cu - 0.714136 * cv), channel_of(luma + 1.772 * cu)};
				const uint32 got = yuv_to_rgb32(uint8(y), uint8(u), uint8(v));
				ASSERT_EQ(got >> 24, 0xFFu);
				for (int c = 0; c < 3; c++)
					ASSERT_LE(std::abs(int((got >> (16 - 8 * c)) & 0xFF) - want[c]), 1)
						<< "y " << y << " u " << u << " v " << v << " channel " << c;
			}
		}
	}
	// BT.709: the same formula with its own terms.
	for (int y = 16; y <= 235; y += 17) {
		for (int u = 16; u <= 240; u += 28) {
			for (int v = 16; v <= 240; v += 28) {
				const double luma = 255.0 / 219.0 * (y - 16);
				const double cu = 255.0 / 224.0 * (u - 128), cv = 255.0 / 224.0 * (v - 128);
				const int want[3] = {channel_of(luma + 1.5748 * cv),
					channel_of(luma - 0.187324 * cu - 0.468124 * cv), channel_of(luma + 1.8556 * cu)};
				const uint32 got = yuv_to_rgb32(uint8(y), uint8(u), uint8(v), YuvMatrix::BT709);
				for (int c = 0; c < 3; c++)
					ASSERT_LE(std::abs(int((got >> (16 - 8 * c)) & 0xFF) - want[c]), 1)
						<< "BT.709 y " << y << " u " << u << " v " << v << " channel " << c;
			}
		}
	}
	const struct {
		uint8 y, u, v;
		uint32 rgb;
	} corners[] = {{16, 128, 128, 0xFF000000}, {235, 128, 128, 0xFFFFFFFF}, {0, 128, 128, 0xFF000000},
		{255, 128, 128, 0xFFFFFFFF}, {16, 255, 128, 0xFF0000FF}, {235, 0, 128, 0xFFFFFF00}};
	for (const auto& c : corners)
		EXPECT_EQ(yuv_to_rgb32(c.y, c.u, c.v), c.rgb) << int(c.y) << " " << int(c.u) << " " << int(c.v);
}

// Rows converted in any split give the pixel of each sample, odd sizes too.
TEST(YuvToRgb, RowsShareChromaByTwoByTwo)
{
	const struct {
		int32 width, height;
	} sizes[] = {{8, 6}, {7, 5}, {1, 1}};
	uint32 seed = 99;
	auto next = [&] { return uint8((seed = seed * 1664525u + 1013904223u) >> 24); };
	for (const auto& s : sizes) {
		const int32 cw = (s.width + 1) / 2, ch = (s.height + 1) / 2;
		const int yStride = s.width + 3, cStride = cw + 5, dstStride = s.width * 4 + 8;
		std::vector<uint8> y(size_t(yStride) * s.height), u(size_t(cStride) * ch), v(u.size());
		for (auto* plane : {&y, &u, &v})
			for (uint8& b : *plane)
				b = next();
		std::vector<uint8> dst(size_t(dstStride) * s.height, 0);
		// Two calls, split at an odd row.
		const int32 split = s.height / 2 | 1;
		yuv420_to_rgb32_rows(y.data(), yStride, u.data(), cStride, v.data(), cStride, s.width, 0,
			std::min(split, s.height), dst.data(), dstStride);
		yuv420_to_rgb32_rows(y.data(), yStride, u.data(), cStride, v.data(), cStride, s.width,
			std::min(split, s.height), s.height, dst.data(), dstStride);
		for (int32 row = 0; row < s.height; row++) {
			const uint32* out = reinterpret_cast<const uint32*>(dst.data() + size_t(dstStride) * row);
			for (int32 x = 0; x < s.width; x++) {
				const size_t c = size_t(cStride) * (row / 2) + size_t(x / 2);
				ASSERT_EQ(out[x], yuv_to_rgb32(y[size_t(yStride) * row + x], u[c], v[c]))
					<< s.width << "x" << s.height << " at " << x << "," << row;
			}
			// Nothing written past the row's pixels.
			for (int b = s.width * 4; b < dstStride; b++)
				ASSERT_EQ(dst[size_t(dstStride) * row + b], 0);
		}
	}
}

// The vector path gives the portable pixels on random planes at widths
// around its sixteen pixels.
TEST(YuvToRgb, VectorPathGivesThePortablePixels)
{
	const int32 widths[] = {16, 17, 31, 48, 641, 5};
	uint32 seed = 3;
	auto next = [&] { return uint8((seed = seed * 1664525u + 1013904223u) >> 24); };
	for (int32 width : widths) {
		const int32 height = 5, cw = (width + 1) / 2;
		std::vector<uint8> y(size_t(width) * height), u(size_t(cw) * 3), v(u.size());
		for (auto* plane : {&y, &u, &v})
			for (uint8& b : *plane)
				b = next();
		for (YuvMatrix matrix : {YuvMatrix::BT601, YuvMatrix::BT709}) {
			std::vector<uint32> portable(size_t(width) * height), vector(portable.size());
			use_vector_conversions(false);
			yuv420_to_rgb32_rows(y.data(), width, u.data(), cw, v.data(), cw, width, 0, height,
				reinterpret_cast<uint8*>(portable.data()), width * 4, matrix);
			use_vector_conversions(true);
			yuv420_to_rgb32_rows(y.data(), width, u.data(), cw, v.data(), cw, width, 0, height,
				reinterpret_cast<uint8*>(vector.data()), width * 4, matrix);
			EXPECT_EQ(vector, portable) << "width " << width;
		}
	}
}

}  // namespace
