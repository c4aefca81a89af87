// Limited-range BT.601 or BT.709 4:2:0 pictures (the decoders' yuv420p) to
// B_RGB32, with exact rounding and each chroma sample shared by its 2 x 2
// pixels.
// The scaler's own unscaled path for this rounds coarsely, and the noise
// costs an encoder a third more bits and time when the pictures go back to
// YUV; its accurate path costs thirty times as much as this.
#pragma once

#include "platform/support/SupportDefs.h"

// The matrices of the exact conversions both ways.
enum class YuvMatrix { BT601, BT709 };

// Whether these conversions (and rgb32_to_yuv420_rows) use AVX2: where the
// processor has it, unless KESTREL_PORTABLE=1. Both paths give the same
// pixels; use_vector_conversions(false) keeps to the portable one (tests).
bool vector_conversions();
void use_vector_conversions(bool vector);

// One pixel: B_RGB32 word 0xFFRRGGBB of luma `y` and chroma `u`, `v`.
uint32 yuv_to_rgb32(uint8 y, uint8 u, uint8 v, YuvMatrix matrix = YuvMatrix::BT601);

// Rows [firstRow, endRow) of a width-pixel-wide picture with planes `y`,
// `u`, `v` (chroma of half the width and height, rounded up) into the
// B_RGB32 rows at `dst`, `dstStride` bytes apart (dst is row 0).
void yuv420_to_rgb32_rows(const uint8* y, int yStride, const uint8* u, int uStride,
	const uint8* v, int vStride, int32 width, int32 firstRow, int32 endRow, uint8* dst,
	int dstStride, YuvMatrix matrix = YuvMatrix::BT601);
