/*
 * Hands back the caller's own pixels when a frame is whole and of the right size, and otherwise
 * builds the frame in a buffer that later calls reuse. A pointer into that buffer holds only until
 * the next Prepare or copying Fit.
 */
#include "effects/transitions/FrameFitter.h"

#include "effects/transitions/TransitionPictures.h"
#include "platform/mediafile/FrameScaler.h"

FrameFitter::FrameFitter() : fScaler(std::make_unique<FrameScaler>()) {}

// Defined here because the unique_ptr needs the complete FrameScaler, which the header only
// declares.
FrameFitter::~FrameFitter() = default;

void FrameFitter::Prepare(uint32 width, uint32 height)
{
	const size_t pixels = size_t(width) * height;
	if (fFrame.size() < pixels)
		fFrame.resize(pixels);
}

const uint32* FrameFitter::Fit(const void* data, size_t bytes, uint32 srcWidth, uint32 srcHeight,
	uint32 width, uint32 height)
{
	if (srcWidth == 0 || srcHeight == 0) {
		srcWidth = width;
		srcHeight = height;
	}
	const bool whole = bytes >= size_t(srcWidth) * srcHeight * 4;
	fLastCopied = false;
	if (whole && srcWidth == width && srcHeight == height)
		return static_cast<const uint32*>(data);

	Prepare(width, height);
	fLastCopied = true;
	uint32* frame = fFrame.data();
	if (whole && fScaler->Scale(data, int32(srcWidth), int32(srcHeight), bytes, frame, int32(width),
			int32(height)) == B_OK)
		return frame;
	// A short frame, or one the scaler refuses: what exists of it, the rest black.
	copy_frame_overlap(static_cast<const uint32*>(data), bytes / 4, srcWidth, srcHeight, frame, width,
		height);
	return frame;
}
