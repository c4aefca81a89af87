// Colour spaces and pixel words, shared by the media services and the interface layer.
#pragma once

#include "platform/support/SupportDefs.h"

enum color_space : uint32 {
	B_NO_COLOR_SPACE = 0x0000,
	B_RGB32 = 0x0008,  // 32-bit words 0xAARRGGBB, little-endian: bytes B, G, R, A
	B_RGBA32 = 0x2008,
	B_RGB24 = 0x0003,
	B_RGB16 = 0x0005,
	B_RGB15 = 0x0010,
	B_RGBA15 = 0x2010,
	B_CMAP8 = 0x0004,
	B_GRAY8 = 0x0002,
	B_GRAY1 = 0x0001,
	B_RGB32_BIG = 0x1008,
	B_YCbCr422 = 0x4000,
	B_YCbCr420 = 0x4004,
};

// Bytes of a B_YCbCr420 picture: planes Y (width x height), then Cb and Cr
// (half the width and height each), one after the other.
inline size_t ycbcr420_bytes(int32 width, int32 height)
{
	return size_t(width) * size_t(height) + 2 * (size_t(width / 2) * size_t(height / 2));
}

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;
};
