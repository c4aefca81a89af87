// B_RGB32 to limited-range BT.601 or BT.709 4:2:0 (the encoders' yuv420p): the exact
// inverse of yuv420_to_rgb32_rows, so a clip that passes a render untouched
// reaches the encoder as it was decoded (the scaler's path gives back noise
// that costs the encoder bits and time). Each chroma sample is the mean of
// its 2 x 2 pixels.
#pragma once

#include "platform/mediafile/YuvToRgb.h"

// Rows [firstRow, endRow) of a width-pixel-wide B_RGB32 picture at `src`
// (row 0, `srcStride` bytes apart) into the planes `y`, `u`, `v` (chroma of
// half the width and height, rounded up). firstRow is even; endRow is even
// or the picture's last row.
void rgb32_to_yuv420_rows(const uint8* src, int srcStride, int32 width, int32 firstRow,
	int32 endRow, uint8* y, int yStride, uint8* u, int uStride, uint8* v, int vStride,
	YuvMatrix matrix = YuvMatrix::BT601);
