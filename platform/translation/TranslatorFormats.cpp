/*
 * Converts between bitmaps and their big-endian byte form. Both directions go through the small
 * helpers at the top, so the result does not depend on the host's byte order. Reading checks the
 * header before it allocates, and the row sizes once the bitmap exists.
 */
#include "platform/translation/TranslatorFormats.h"

#include <cmath>
#include <cstring>

#include "platform/interface/Bitmap.h"

namespace {
// Puts the first byte highest: 00 00 01 02 gives 258.
uint32 read_be32(const uint8* p)
{
	return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | uint32(p[3]);
}

float read_be_float(const uint8* p)
{
	uint32 bits = read_be32(p);
	float value;
	// Copies the bit pattern; a cast between the pointer types would break the aliasing rules.
	std::memcpy(&value, &bits, sizeof(value));
	return value;
}

void write_be32(std::string* out, uint32 v)
{
	out->push_back(char(v >> 24));
	out->push_back(char(v >> 16));
	out->push_back(char(v >> 8));
	out->push_back(char(v));
}

void write_be_float(std::string* out, float value)
{
	uint32 bits;
	std::memcpy(&bits, &value, sizeof(bits));
	write_be32(out, bits);
}
}  // namespace

BBitmap* bitmap_from_translator_form(const void* data, size_t size)
{
	if (data == nullptr || size < kTranslatorBitmapHeaderSize)
		return nullptr;
	const uint8* p = static_cast<const uint8*>(data);
	if (read_be32(p) != B_TRANSLATOR_BITMAP)
		return nullptr;
	BRect bounds(read_be_float(p + 4), read_be_float(p + 8), read_be_float(p + 12),
		read_be_float(p + 16));
	uint32 rowBytes = read_be32(p + 20);
	color_space space = color_space(read_be32(p + 24));
	uint32 dataSize = read_be32(p + 28);
	// Refuse what does not add up: odd sizes, huge pictures, short data.
	if (!std::isfinite(bounds.left) || !std::isfinite(bounds.top) || !std::isfinite(bounds.right)
		|| !std::isfinite(bounds.bottom) || !bounds.IsValid() || bounds.Width() > 16383
		|| bounds.Height() > 16383)
		return nullptr;
	// The subtraction cannot wrap, as size was checked against the header length above.
	if (dataSize > size - kTranslatorBitmapHeaderSize)
		return nullptr;
	BBitmap* bitmap = new BBitmap(bounds, space);
	// At four bytes a pixel, a row of 100 pixels needs a rowBytes of at least 400. Padding is
	// allowed. The product is 64-bit so that a large rowBytes cannot wrap past the test.
	if (!bitmap->IsValid() || rowBytes < uint32(bitmap->PixelWidth() * bytes_per_pixel(space))
		|| uint64(rowBytes) * uint64(bitmap->PixelHeight()) > dataSize) {
		delete bitmap;
		return nullptr;
	}
	bitmap->ImportBits(p + kTranslatorBitmapHeaderSize, int32(dataSize), int32(rowBytes), 0, space);
	return bitmap;
}

std::string translator_form_of(const BBitmap& bitmap)
{
	std::string out;
	BRect bounds = bitmap.Bounds();
	// The fields must keep this order, since the reader finds them at fixed offsets: bounds at 4
	// to 19, row bytes at 20, colour space at 24, data size at 28.
	write_be32(&out, B_TRANSLATOR_BITMAP);
	write_be_float(&out, bounds.left);
	write_be_float(&out, bounds.top);
	write_be_float(&out, bounds.right);
	write_be_float(&out, bounds.bottom);
	write_be32(&out, uint32(bitmap.BytesPerRow()));
	write_be32(&out, uint32(bitmap.ColorSpace()));
	write_be32(&out, uint32(bitmap.BitsLength()));
	out.append(static_cast<const char*>(bitmap.Bits()), size_t(bitmap.BitsLength()));
	return out;
}
