// An image in plain memory. Rows run top to bottom; a B_RGB32 row is exactly
// 4 * width bytes, each pixel a little-endian word 0xAARRGGBB.
#pragma once

#include <vector>

#include "platform/interface/Rect.h"
#include "platform/support/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

class BBitmap {
public:
	// `bounds` covers the pixels with its edges included: BRect(0, 0, 399, 68)
	// is 400 x 69 pixels. `acceptsViews` is accepted for source compatibility.
	BBitmap(BRect bounds, color_space space, bool acceptsViews = false, bool needsContiguous = false);
	BBitmap(const BBitmap& source);
	BBitmap& operator=(const BBitmap&) = delete;
	virtual ~BBitmap();

	// B_OK, or B_BAD_VALUE for an empty rectangle or a colour space we do not hold.
	status_t InitCheck() const { return fStatus; }
	bool IsValid() const { return fStatus == B_OK; }

	BRect Bounds() const { return fBounds; }
	void* Bits() { return fBits.data(); }
	const void* Bits() const { return fBits.data(); }
	int32 BitsLength() const { return int32(fBits.size()); }
	int32 BytesPerRow() const { return fBytesPerRow; }
	color_space ColorSpace() const { return fSpace; }

	// Copies `length` bytes of `data` in colour space `space` into the bits at
	// byte `offset`. Only data in the bitmap's own colour space is accepted.
	status_t ImportBits(const void* data, int32 length, int32 bytesPerRow, int32 offset,
		color_space space);
	void SetBits(const void* data, int32 length, int32 offset, color_space space);

	// Width and height in pixels.
	int32 PixelWidth() const { return fWidth; }
	int32 PixelHeight() const { return fHeight; }

private:
	BRect fBounds;
	color_space fSpace;
	int32 fWidth = 0;
	int32 fHeight = 0;
	int32 fBytesPerRow = 0;
	status_t fStatus = B_NO_INIT;
	std::vector<uint8> fBits;
};

// Bytes per pixel of a colour space, or 0 for spaces that are not a whole
// number of bytes per pixel (or not known).
int32 bytes_per_pixel(color_space space);
