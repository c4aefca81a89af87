// Scales B_RGB32 frames from any size to any size, keeping the picture's
// aspect ratio (pixel aspect included) and filling the rest with black.
#pragma once

#include <memory>

#include "platform/support/SupportDefs.h"

struct FrameScalerData;

class FrameScaler {
public:
	FrameScaler();
	~FrameScaler();

	// Scales `src` (srcW x srcH pixels, rows of 4 x srcW bytes, `srcBytes`
	// bytes available) into `dst` (dstW x dstH, rows of 4 x dstW bytes).
	// `srcPixelAspect` is the width of a source pixel over its height.
	// The conversion context is kept while the sizes stay the same.
	// B_BAD_VALUE for bad sizes or a source smaller than srcW x srcH.
	status_t Scale(const void* src, int32 srcW, int32 srcH, size_t srcBytes,
		void* dst, int32 dstW, int32 dstH, float srcPixelAspect = 1.0f);

private:
	FrameScaler(const FrameScaler&) = delete;
	FrameScaler& operator=(const FrameScaler&) = delete;

	std::unique_ptr<FrameScalerData> fData;
};

// One-off form of FrameScaler::Scale.
status_t scale_frame_rgb32(const void* src, int32 srcW, int32 srcH, size_t srcBytes,
	void* dst, int32 dstW, int32 dstH, float srcPixelAspect = 1.0f);
