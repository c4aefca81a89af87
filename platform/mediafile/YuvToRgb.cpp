#include "platform/mediafile/YuvToRgb.h"

namespace {

// BT.601 with luma 16..235 and chroma 16..240, in 16.16 fixed point.
constexpr int32 kLuma = 76309;     // 255 / 219
constexpr int32 kRedV = 104597;    // 1.402 x 255 / 224
constexpr int32 kGreenU = 25675;   // 0.344136 x 255 / 224
constexpr int32 kGreenV = 53279;   // 0.714136 x 255 / 224
constexpr int32 kBlueU = 132201;   // 1.772 x 255 / 224
constexpr int32 kHalf = 1 << 15;

inline uint32 clamp_channel(int32 value)
{
	value >>= 16;
	return uint32(value < 0 ? 0 : value > 255 ? 255 : value);
}

inline uint32 pixel(int32 luma, int32 red, int32 green, int32 blue)
{
	return 0xFF000000u | clamp_channel(luma + red) << 16 | clamp_channel(luma + green) << 8
		| clamp_channel(luma + blue);
}

}  // namespace

uint32 yuv_to_rgb32(uint8 y, uint8 u, uint8 v)
{
	const int32 cu = int32(u) - 128, cv = int32(v) - 128;
	return pixel((int32(y) - 16) * kLuma + kHalf, kRedV * cv, -kGreenU * cu - kGreenV * cv,
		kBlueU * cu);
}

void yuv420_to_rgb32_rows(const uint8* y, int yStride, const uint8* u, int uStride,
	const uint8* v, int vStride, int32 width, int32 firstRow, int32 endRow, uint8* dst,
	int dstStride)
{
	for (int32 row = firstRow; row < endRow; row++) {
		const uint8* lumaRow = y + intptr_t(yStride) * row;
		const uint8* uRow = u + intptr_t(uStride) * (row >> 1);
		const uint8* vRow = v + intptr_t(vStride) * (row >> 1);
		uint32* out = reinterpret_cast<uint32*>(dst + intptr_t(dstStride) * row);
		for (int32 x = 0; x < width; x += 2) {
			const int32 cu = int32(uRow[x >> 1]) - 128, cv = int32(vRow[x >> 1]) - 128;
			const int32 red = kRedV * cv, green = -kGreenU * cu - kGreenV * cv, blue = kBlueU * cu;
			out[x] = pixel((int32(lumaRow[x]) - 16) * kLuma + kHalf, red, green, blue);
			if (x + 1 < width)
				out[x + 1] = pixel((int32(lumaRow[x + 1]) - 16) * kLuma + kHalf, red, green, blue);
		}
	}
}
