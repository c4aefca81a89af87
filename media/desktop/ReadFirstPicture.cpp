/*
 * Converts between clip_picture, whose rows are packed without gaps, and B_RGB32 bitmaps, whose
 * rows may be padded. ReadFirstPicture decodes through read_first_picture and hands the caller a
 * new bitmap to own.
 */
#include "media/desktop/ReadFirstPicture.h"

#include <cstring>

#include "media/ClipProbe.h"
#include "platform/interface/Bitmap.h"
#include "platform/mediafile/MediaFile.h"

BBitmap* bitmap_of_picture(const clip_picture& picture)
{
	if (picture.width <= 0 || picture.height <= 0
		|| picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
		return nullptr;
	// BRect edges are inclusive, so a 320 pixel wide picture needs a right edge of 319.
	BBitmap* bitmap = new BBitmap(BRect(0, 0, float(picture.width) - 1, float(picture.height) - 1),
		B_RGB32);
	if (bitmap->InitCheck() != B_OK) {
		delete bitmap;
		return nullptr;
	}
	auto* bits = static_cast<uint8*>(bitmap->Bits());
	// Rows are copied one at a time because BytesPerRow can exceed width * 4; a single block copy
	// would slant the picture.
	for (int32 y = 0; y < picture.height; y++)
		memcpy(bits + size_t(y) * size_t(bitmap->BytesPerRow()),
			picture.pixels.data() + size_t(y) * size_t(picture.width), size_t(picture.width) * 4);
	return bitmap;
}

clip_picture picture_of_bitmap(const BBitmap* bitmap)
{
	clip_picture picture;
	if (bitmap == nullptr || bitmap->ColorSpace() != B_RGB32)
		return picture;
	picture.width = bitmap->PixelWidth();
	picture.height = bitmap->PixelHeight();
	picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
	const auto* bits = static_cast<const uint8*>(bitmap->Bits());
	for (int32 y = 0; y < picture.height; y++)
		memcpy(picture.pixels.data() + size_t(y) * size_t(picture.width),
			bits + size_t(y) * size_t(bitmap->BytesPerRow()), size_t(picture.width) * 4);
	return picture;
}

int32 ReadFirstPicture(const entry_ref* ref, BBitmap** bitmap)
{
	if (ref == nullptr || bitmap == nullptr)
		return 2;
	BMediaFile file(ref);
	clip_picture picture;
	// A non-zero code goes back unchanged, and *bitmap is written only on success.
	int32 result = read_first_picture(file, &picture);
	if (result != 0)
		return result;
	BBitmap* made = bitmap_of_picture(picture);
	if (made == nullptr)
		return 2;
	*bitmap = made;
	return 0;
}
