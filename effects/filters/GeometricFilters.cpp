#include <algorithm>
#include <cstring>

#include "effects/filters/GeometricFilters.h"
#include "effects/filters/FilterPictures.h"
#include "effects/common/Pixels.h"
#include "effects/common/PixelDispatch.h"

using namespace pixels;

namespace {

// (value * size / 1000) mod size as a shift in 0..size-1; a negative value
// moves the other way.
uint32 offset_shift(int32 value, uint32 size)
{
	const int64 shift = (int64(size) * value / 1000) % int64(size);
	return uint32(shift < 0 ? shift + size : shift);
}

}  // namespace

namespace {

// The mirror's work that belongs to lines first .. end - 1: their own
// reversal, the exchange of a top row with its bottom partner, or the
// exchange of each word with its partner from the end.
void mirror_lines(const filter_frame& frame, int32 mode, uint32 first, uint32 end)
{
	uint32* p = frame.pixels;
	const uint32 width = frame.width;
	const uint32 rows = whole_rows(frame);
	switch (mode) {
		case 0:  // left and right exchanged
			for (uint32 y = first; y < std::min(end, rows); y++)
				std::reverse(p + size_t(y) * width, p + size_t(y + 1) * width);
			break;
		case 1:  // top and bottom exchanged
			for (uint32 y = first; y < std::min(end, rows / 2); y++)
				std::swap_ranges(p + size_t(y) * width, p + size_t(y + 1) * width,
					p + size_t(rows - 1 - y) * width);
			break;
		case 2: {  // every word of the buffer reversed
			const size_t half = frame.count / 2;
			const size_t stop = std::min(half, size_t(end) * width);
			for (size_t i = size_t(first) * width; i < stop; i++)
				std::swap(p[i], p[frame.count - 1 - i]);
			break;
		}
		default:
			break;
	}
}

}  // namespace

PIXEL_STEP(mirror_picture, (const filter_frame& frame, int32 mode, [[maybe_unused]] filter_scratch& scratch),
	(frame, mode, scratch))
{
	if (frame.width == 0) {
		if (mode == 2)
			std::reverse(frame.pixels, frame.pixels + frame.count);
		return;
	}
	mirror_lines(frame, mode, 0, uint32(std::min<size_t>(
		(frame.count + frame.width - 1) / frame.width, UINT32_MAX)));
}

namespace {

// The shifts of the offset kind for the frame, none when dx and dy are 0.
bool offset_shifts(const filter_frame& frame, int32 x_offset, int32 y_offset, uint32* dx, uint32* dy)
{
	const uint32 rows = whole_rows(frame);
	if (rows == 0)
		return false;
	*dx = offset_shift(x_offset, frame.width);
	// The vertical shift comes from the format's height; rows wrap within
	// the whole rows that the buffer holds.
	*dy = uint32((uint64(offset_shift(y_offset, frame.height))) % rows);
	return *dx != 0 || *dy != 0;
}

// Lines first .. end - 1 of the frame from its unchanged copy `s`.
void offset_lines(const filter_frame& frame, const uint32* s, uint32 dx, uint32 dy, uint32 first,
	uint32 end)
{
	const uint32 width = frame.width;
	const uint32 rows = whole_rows(frame);
	const size_t stop = std::min(frame.count, size_t(end) * width);
	for (size_t start = size_t(first) * width; start < stop; start += width) {
		const size_t y = start / width;
		const size_t length = std::min<size_t>(width, frame.count - start);
		const uint32* src = s + ((y + dy) % rows) * width;
		uint32* dst = frame.pixels + start;
		const size_t head = std::min<size_t>(length, width - dx);
		memcpy(dst, src + dx, head * sizeof(uint32));
		if (length > head)
			memcpy(dst + head, src, (length - head) * sizeof(uint32));
	}
}

}  // namespace

PIXEL_STEP(offset_picture, (const filter_frame& frame, int32 x_offset, int32 y_offset,
	filter_scratch& scratch),
	(frame, x_offset, y_offset, scratch))
{
	uint32 dx, dy;
	if (!offset_shifts(frame, x_offset, y_offset, &dx, &dy))
		return;
	uint32* s = scratch.copy_space(frame.count);
	memcpy(s, frame.pixels, frame.count * sizeof(uint32));
	offset_lines(frame, s, dx, dy, 0, uint32(std::min<size_t>(
		(frame.count + frame.width - 1) / frame.width, UINT32_MAX)));
}

PIXEL_STEP(mozaic_picture, (const filter_frame& frame, int32 square_size),
	(frame, square_size))
{
	const uint32 width = frame.width;
	if (square_size < 1 || width == 0)
		return;
	const uint64 s = uint64(square_size);
	const size_t limit = std::min(size_t(width) * frame.height, frame.count);
	uint32* p = frame.pixels;
	for (size_t start = 0; start < limit; start += width) {
		const uint64 y = start / width;
		const uint32* src = p + size_t((y / s) * s) * width;
		uint32* dst = p + start;
		const size_t length = std::min<size_t>(width, limit - start);
		for (uint64 x0 = 0; x0 < length; x0 += s) {
			const uint32 value = src[x0];
			const size_t end = size_t(std::min<uint64>(x0 + s, length));
			std::fill(dst + x0, dst + end, value);
		}
	}
}

PIXEL_STEP(trame_picture, (const filter_frame& frame, uint32 red, uint32 green, uint32 blue,
	uint32 thickness),
	(frame, red, green, blue, thickness))
{
	const uint32 width = frame.width;
	if (thickness == 0 || width == 0)
		return;
	const uint32 band = red * 65536u + green * 256u + blue;
	const uint64 period = 2 * uint64(thickness);
	for (size_t start = 0; start < frame.count; start += width) {
		const uint64 y = start / width;
		if (y % period < thickness) {
			const size_t length = std::min<size_t>(width, frame.count - start);
			std::fill(frame.pixels + start, frame.pixels + start + length, band);
		}
	}
}

// Descriptions

namespace {

const effect_parameter_item kMirrorModes[] = {{0, "Horizontal"}, {1, "Vertical"}, {2, "Both"}};
// The parameters by id, which is also where a step finds each value.
enum mirror_id : int32 { MIRROR_MODE = 0 };
const parameter_description kMirrorParameters[] = {
	discrete_description(MIRROR_MODE, "Mirror mode", "Mirror", kMirrorModes, 0),
};

enum offset_id : int32 { X_OFFSET = 0, Y_OFFSET = 1 };
const parameter_description kOffsetParameters[] = {
	continuous_description(X_OFFSET, "X Offset", "OffSetBalance", 0, 1000, 0),
	continuous_description(Y_OFFSET, "Y Offset", "OffSetBalance", 0, 1000, 0),
};

enum mozaic_id : int32 { SQUARE_SIZE = 0 };
const parameter_description kMozaicParameters[] = {
	continuous_description(SQUARE_SIZE, "Square Size", "MozaicBalance", 1, 100, 1),
};

enum trame_id : int32 { TRAME_RED = 0, TRAME_GREEN = 1, TRAME_BLUE = 2, TRAME_THICKNESS = 3 };
const parameter_description kTrameParameters[] = {
	continuous_description(TRAME_RED, "BackGround Red", "ColorBalance", 0, 255, 0, UNSIGNED_VALUE),
	continuous_description(TRAME_GREEN, "BackGround Green", "ColorBalance", 0, 255, 0, UNSIGNED_VALUE),
	continuous_description(TRAME_BLUE, "BackGround Blue", "ColorBalance", 0, 255, 0, UNSIGNED_VALUE),
	continuous_description(TRAME_THICKNESS, "Thickness", "ColorBalance", 1, 100, 1, UNSIGNED_VALUE),
};

// Bands: the mirror's lines as above; the offset copies the frame once,
// then each band fills its lines from the copy; the mosaic's bands start at
// a square's first row and the frame's bands at a period's first row.
void mirror_band(const filter_frame& frame, const filter_band& band, const int32* v, filter_state&)
{
	mirror_lines(frame, v[MIRROR_MODE], band.first_line, band.end_line);
}

void offset_copy(const filter_frame& frame, int32* v, filter_state& s)
{
	uint32 dx, dy;
	if (offset_shifts(frame, v[X_OFFSET], v[Y_OFFSET], &dx, &dy))
		memcpy(s.scratch.copy_space(frame.count), frame.pixels, frame.count * sizeof(uint32));
}

void offset_band(const filter_frame& frame, const filter_band& band, const int32* v, filter_state& s)
{
	uint32 dx, dy;
	if (offset_shifts(frame, v[X_OFFSET], v[Y_OFFSET], &dx, &dy))
		offset_lines(frame, s.scratch.pixels.data() + filter_scratch::kCopyOffset, dx, dy,
			band.first_line, band.end_line);
}

uint32 mozaic_alignment(const int32* v)
{
	return v[SQUARE_SIZE] < 1 ? 1 : uint32(v[SQUARE_SIZE]);
}

uint32 trame_alignment(const int32* v)
{
	const uint64 period = 2 * uint64(uint32(v[TRAME_THICKNESS]));
	return uint32(std::clamp<uint64>(period, 1, UINT32_MAX));
}

}  // namespace

const filter_description mirror_filter = {describe_effect("HVMirroringFilter", kMirrorParameters),
	[](const filter_frame& f, int32* v, filter_state& s) {
		mirror_picture(f, v[MIRROR_MODE], s.scratch);
	}, REACH_PIXEL, {BANDS_CUSTOM, nullptr, nullptr, nullptr, mirror_band}, true};

const filter_description offset_filter = {describe_effect("OffsetFilter", kOffsetParameters),
	[](const filter_frame& f, int32* v, filter_state& s) {
		offset_picture(f, v[X_OFFSET], v[Y_OFFSET], s.scratch);
	}, REACH_PIXEL, {BANDS_CUSTOM, nullptr, nullptr, offset_copy, offset_band}, true};

const filter_description mozaic_filter = {describe_effect("MozaicFilter", kMozaicParameters),
	[](const filter_frame& f, int32* v, filter_state&) { mozaic_picture(f, v[SQUARE_SIZE]); }, REACH_PIXEL,
	{BANDS_PIXELS, mozaic_alignment}};

const filter_description trame_filter = {describe_effect("TrameFilter", kTrameParameters),
	[](const filter_frame& f, int32* v, filter_state&) {
		trame_picture(f, uint32(v[TRAME_RED]), uint32(v[TRAME_GREEN]), uint32(v[TRAME_BLUE]),
			uint32(v[TRAME_THICKNESS]));
	}, REACH_PIXEL, {BANDS_PIXELS, trame_alignment}, true};
