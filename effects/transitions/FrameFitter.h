// Makes an input frame usable by a picture step: a frame of the node's size
// is used where it lies; a frame of another size is scaled to the node's
// size (aspect kept, the rest black) and a frame shorter than its size is
// completed with black, both into a frame of the fitter's own.
#pragma once

#include <memory>
#include <vector>

#include "platform/support/SupportDefs.h"

class FrameScaler;

class FrameFitter {
public:
	FrameFitter();
	~FrameFitter();

	// Sets aside room for one frame of width x height, so that fitting a
	// frame allocates nothing.
	void Prepare(uint32 width, uint32 height);

	// The frame as width * height pixels. `data` holds `bytes` bytes of a
	// srcWidth x srcHeight frame (0 x 0: the node's size). Never reads past `bytes`.
	const uint32* Fit(const void* data, size_t bytes, uint32 srcWidth, uint32 srcHeight,
		uint32 width, uint32 height);

	// Whether the last Fit went through the fitter's own frame.
	bool LastWasCopied() const { return fLastCopied; }

private:
	std::vector<uint32> fFrame;
	std::unique_ptr<FrameScaler> fScaler;
	bool fLastCopied = false;
};
