/*
 * Rounds an angle to quarter turns, gives the turned size, and copies the pixels to their new
 * places.
 */
#include "platform/mediafile/FrameRotation.h"

#include <cmath>
#include <cstring>

int32 quarter_turns(double degrees)
{
	if (!std::isfinite(degrees))
		return 0;
	// The remainder keeps the sign of the angle: -90 gives -1, which becomes 3, the same turn as
	// 270.
	long turns = std::lround(degrees / 90.0) % 4;
	return int32(turns < 0 ? turns + 4 : turns);
}

void turned_size(int32 w, int32 h, int32 turns, int32* outW, int32* outH)
{
	// Odd turns swap width and height.
	bool across = (turns & 1) != 0;
	*outW = across ? h : w;
	*outH = across ? w : h;
}

void turn_rgb32(const uint32* src, int32 w, int32 h, int32 turns, uint32* dst, size_t dstStride)
{
	// Keeps the low two bits, so 5 turns as 1 and -1 as 3.
	turns &= 3;
	for (int32 y = 0; y < h; y++) {
		const uint32* row = src + size_t(y) * w;
		switch (turns) {
			case 0:
				memcpy(dst + size_t(y) * dstStride, row, size_t(w) * 4);
				break;
			// With w = 3, pixel 0 of the top row lands in row 2, column 0, and pixel 2 in row 0.
			case 1:  // the top row becomes the left column, read upwards
				for (int32 x = 0; x < w; x++)
					dst[size_t(w - 1 - x) * dstStride + y] = row[x];
				break;
			case 2:
				for (int32 x = 0; x < w; x++)
					dst[size_t(h - 1 - y) * dstStride + (w - 1 - x)] = row[x];
				break;
			case 3:  // the top row becomes the right column, read downwards
				for (int32 x = 0; x < w; x++)
					dst[size_t(x) * dstStride + (h - 1 - y)] = row[x];
				break;
		}
	}
}
