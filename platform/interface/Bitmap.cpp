/*
 * Keeps an image as one block of zero-initialised bytes and copies pixel data into it without
 * converting colours. The constructor fixes the size and row stride that the copying methods rely
 * on; for a rectangle or colour space it cannot hold, the bitmap stays empty and imports return
 * the stored error.
 */
#include "platform/interface/Bitmap.h"

#include <cmath>
#include <cstring>

int32 bytes_per_pixel(color_space space)
{
	switch (space) {
		case B_RGB32:
		case B_RGBA32:
		case B_RGB32_BIG:
			return 4;
		case B_RGB24:
			return 3;
		case B_RGB16:
		case B_RGB15:
		case B_RGBA15:
			return 2;
		case B_CMAP8:
		case B_GRAY8:
			return 1;
		default:
			return 0;
	}
}

BBitmap::BBitmap(BRect bounds, color_space space, bool, bool)
	: fBounds(bounds), fSpace(space)
{
	int32 pixel = bytes_per_pixel(space);
	if (!bounds.IsValid() || pixel == 0) {
		fStatus = B_BAD_VALUE;
		return;
	}
	// A B_RGB24 row of 5 pixels has 15 bytes and is padded to 16.
	fWidth = int32(std::lround(bounds.Width())) + 1;
	fHeight = int32(std::lround(bounds.Height())) + 1;
	// Rows are padded to whole 32-bit words; a 32-bit row needs no padding.
	fBytesPerRow = (fWidth * pixel + 3) & ~3;
	fBits.assign(size_t(fBytesPerRow) * size_t(fHeight), 0);
	fStatus = B_OK;
}

BBitmap::BBitmap(const BBitmap& source)
	: fBounds(source.fBounds), fSpace(source.fSpace), fWidth(source.fWidth),
	  fHeight(source.fHeight), fBytesPerRow(source.fBytesPerRow), fStatus(source.fStatus),
	  fBits(source.fBits)
{
}

BBitmap::~BBitmap() = default;

status_t BBitmap::ImportBits(const void* data, int32 length, int32 bytesPerRow, int32 offset,
	color_space space)
{
	if (fStatus != B_OK)
		return fStatus;
	if (data == nullptr || length < 0 || offset < 0 || space != fSpace)
		return B_BAD_VALUE;
	// With equal strides one block copy does. An offset beyond the end leaves no room, so nothing
	// is copied and the result is still B_OK.
	if (bytesPerRow <= 0 || bytesPerRow == fBytesPerRow) {
		size_t room = fBits.size() - std::min(fBits.size(), size_t(offset));
		std::memcpy(fBits.data() + std::min(fBits.size(), size_t(offset)), data,
			std::min(room, size_t(length)));
		return B_OK;
	}
	// Rows of a different stride: copy row by row, as much of each as fits.
	const uint8* from = static_cast<const uint8*>(data);
	int32 rowBytes = std::min(bytesPerRow, fBytesPerRow);
	// Only rows that lie wholly within `length` are copied: with 100 bytes at 40 per row, two
	// rows. The 64-bit product cannot overflow.
	for (int32 row = 0; row < fHeight && int64(row + 1) * bytesPerRow <= length; row++) {
		size_t at = size_t(offset) + size_t(row) * fBytesPerRow;
		if (at >= fBits.size())
			break;
		std::memcpy(fBits.data() + at, from + size_t(row) * bytesPerRow,
			std::min(size_t(rowBytes), fBits.size() - at));
	}
	return B_OK;
}

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space space)
{
	ImportBits(data, length, fBytesPerRow, offset, space);
}
