/*
 * Fits one 32-bit picture into a frame of another size: Scale checks the sizes, gets the placed
 * rectangle from fit_frame_rect, copies or scales the picture straight into it, and blackens the
 * rest last. The SlicedScale in fData lives from call to call.
 */
#include "platform/mediafile/FrameScaler.h"

#include <cstring>

#include "platform/mediafile/FFmpegSupport.h"
#include "platform/mediafile/MediaFile.h"
#include "platform/mediafile/SlicedScale.h"

using namespace mediafile;

struct FrameScalerData {
	SlicedScale scale;
};

FrameScaler::FrameScaler()
	: fData(std::make_unique<FrameScalerData>())
{
}

FrameScaler::~FrameScaler() = default;

static bool size_ok(int32 w, int32 h)
{
	// The product is taken in 64 bits, as each side may pass its own limit while the area
	// overflows 32.
	return w > 0 && h > 0 && w <= kMaxMediaFrameWidth && h <= kMaxMediaFrameHeight
		&& int64(w) * h <= kMaxMediaFramePixels;
}

status_t FrameScaler::Scale(const void* src, int32 srcW, int32 srcH, size_t srcBytes,
	void* dst, int32 dstW, int32 dstH, float srcPixelAspect)
{
	if (src == nullptr || dst == nullptr || !size_ok(srcW, srcH) || !size_ok(dstW, dstH))
		return B_BAD_VALUE;
	size_t srcRow = size_t(srcW) * 4;
	if (srcBytes < srcRow * srcH)
		return B_BAD_VALUE;

	int32 x, y, w, h;
	fit_frame_rect(srcW, srcH, srcPixelAspect, dstW, dstH, &x, &y, &w, &h);
	uint8* out = static_cast<uint8*>(dst);
	size_t dstRow = size_t(dstW) * 4;
	// The frame itself may still be larger: 640 x 480 in 800 x 480 is copied to x = 80.
	if (w == srcW && h == srcH) {
		// Same size: a plain copy, row by row into the placed rectangle.
		const uint8* in = static_cast<const uint8*>(src);
		if (x == 0 && w == dstW)
			memcpy(out + dstRow * y, in, srcRow * srcH);
		else
			for (int32 row = 0; row < h; row++)
				memcpy(out + dstRow * (y + row) + size_t(x) * 4, in + srcRow * row, srcRow);
	} else {
		// AVFrame has no read-only pixel pointers, hence the cast.
		AVFrame* source = wrap_packed_frame(static_cast<uint8*>(const_cast<void*>(src)), int(srcRow),
			srcW, srcH, AV_PIX_FMT_BGRA);
		if (source == nullptr)
			return B_NO_MEMORY;
		// The output starts at the rectangle's corner but steps by the whole frame's row.
		const status_t status = fData->scale.Scale(source, out + dstRow * y + size_t(x) * 4,
			int(dstRow), w, h, AV_PIX_FMT_BGRA);
		av_frame_free(&source);
		if (status != B_OK)
			return status == B_BAD_DATA ? B_ERROR : status;
	}
	fill_black_outside(out, dstW, dstH, x, y, w, h);
	return B_OK;
}

status_t scale_frame_rgb32(const void* src, int32 srcW, int32 srcH, size_t srcBytes,
	void* dst, int32 dstW, int32 dstH, float srcPixelAspect)
{
	// The scaler goes away on return; a run of frames is better served by one FrameScaler.
	FrameScaler scaler;
	return scaler.Scale(src, srcW, srcH, srcBytes, dst, dstW, dstH, srcPixelAspect);
}
