#include <algorithm>
#include <cstring>

#include "effects/filters/NeighbourhoodFilters.h"
#include "effects/filters/FilterPictures.h"
#include "effects/filters/FilterPixels.h"

using namespace filter_pixels;

namespace {

constexpr int32 kMaxBlurRange = 100;

// Sums of the red and blue channels kept in the two 16-bit halves of one
// 32-bit word (pixel & 0x00ff00ff) and of green in another: a window sum is
// below 255 * 201 < 2^16, so a half never carries into the other, and the
// sum of a whole window never borrows either.
inline uint32 red_blue(uint32 p) { return p & 0x00ff00ffu; }
inline uint32 green(uint32 p) { return (p >> 8) & 0xffu; }

// v / n for v up to 255 * n and n up to 2 * kMaxBlurRange + 1: (v * m) >> 24
// with m rounded up, exact because 255 * n * (n - 1) < 2^24, and v * m < 2^32.
struct blur_divider {
	uint32 factor;
	explicit blur_divider(uint32 n) : factor(uint32(((uint64(1) << 24) + n - 1) / n)) {}
	uint32 operator()(uint32 v) const { return (v * factor) >> 24; }
	uint32 average(uint32 rb, uint32 g) const
	{
		return compose((*this)(rb >> 16), (*this)(g), (*this)(rb & 0xffffu));
	}
};

// The window sums of 2r + 1 positions centred on 0 along a line of `length`
// values, the ends repeated outward: r copies of value 0, values
// 0..min(r, length - 1), and the copies of the last value that the window
// reaches past the end.
template <typename Get>
auto window_start_sum(Get get, uint32 length, uint32 r)
{
	const uint32 last = length - 1;
	decltype(get(0)) sum = r * get(0);
	const uint32 inside = std::min(r, last);
	for (uint32 i = 0; i <= inside; i++)
		sum += get(i);
	if (r > last)
		sum += (r - last) * get(last);
	return sum;
}

// Red and blue sums in the low word, green in the high word of one 64-bit
// value, so that the serial part of the row pass is one add and one
// subtract per pixel.
inline uint64 widen(uint32 p) { return uint64(red_blue(p)) | (uint64(green(p)) << 32); }

// One row of the row pass: the pixels widened (vectorised), the window sums
// (a short serial loop), then the averages (vectorised).
FILTER_HOT void blur_row(const uint32* src, uint32* dst, uint64* wide, uint64* sums, uint32 width,
	uint32 r, const blur_divider& divide)
{
	for (uint32 x = 0; x < width; x++)
		wide[x] = widen(src[x]);
	const uint32 last = width - 1;
	// sums[x] first holds the change of the window sum from x - 1 to x,
	// then a running total turns the changes into the sums: the only serial
	// part, one add per pixel.
	auto change = [&](uint32 x) {
		return wide[std::min<uint64>(uint64(x) + r, last)] - wide[x > r + 1 ? x - r - 1 : 0];
	};
	sums[0] = window_start_sum([&](uint32 i) { return wide[i]; }, width, r);
	// Between middle_begin and middle_end no index is clamped (vectorised).
	const uint32 middle_begin = uint32(std::clamp<uint64>(uint64(r) + 1, 1, width));
	const uint32 middle_end = last >= r ? std::max(middle_begin, last - r + 1) : middle_begin;
	for (uint32 x = 1; x < middle_begin; x++)
		sums[x] = change(x);
	for (uint32 x = middle_begin; x < middle_end; x++)
		sums[x] = wide[x + r] - wide[x - r - 1];
	for (uint32 x = middle_end; x < width; x++)
		sums[x] = change(x);
	uint64 sum = 0;
	for (uint32 x = 0; x < width; x++) {
		sum += sums[x];
		sums[x] = sum;
	}
	for (uint32 x = 0; x < width; x++)
		dst[x] = divide.average(uint32(sums[x]), uint32(sums[x] >> 32));
}

}  // namespace

FILTER_HOT void blur_picture(const filter_frame& frame, int32 range, filter_scratch& scratch)
{
	const uint32 width = frame.width;
	const uint32 rows = whole_rows(frame);
	if (rows == 0)
		return;
	const uint32 r = uint32(std::clamp(range, int32(0), kMaxBlurRange));
	const blur_divider divide(2 * r + 1);
	const size_t pixels = size_t(width) * rows;

	// Scratch: the row pass result and the column sums (red and blue,
	// green); one row of widened pixels and row sums.
	scratch.pixels.resize(pixels + 2 * size_t(width));
	uint32* s = scratch.pixels.data();
	uint32* column_rb = s + pixels;
	uint32* column_g = column_rb + width;

	scratch.sums.resize(2 * size_t(width));
	for (uint32 y = 0; y < rows; y++)
		blur_row(frame.pixels + size_t(y) * width, s + size_t(y) * width, scratch.sums.data(),
			scratch.sums.data() + width, width, r, divide);

	// Column pass, one row at a time so that memory is read in order.
	const uint32 last = rows - 1;
	const uint32 inside = std::min(r, last);
	const uint32 beyond = r > last ? r - last : 0;
	for (uint32 x = 0; x < width; x++) {
		const uint32 first = s[x];
		const uint32 end = s[size_t(last) * width + x];
		column_rb[x] = r * red_blue(first) + beyond * red_blue(end);
		column_g[x] = r * green(first) + beyond * green(end);
	}
	for (uint32 y = 0; y <= inside; y++) {
		const uint32* row = s + size_t(y) * width;
		for (uint32 x = 0; x < width; x++) {
			column_rb[x] += red_blue(row[x]);
			column_g[x] += green(row[x]);
		}
	}
	for (uint32 y = 0; y < rows; y++) {
		uint32* dst = frame.pixels + size_t(y) * width;
		if (y > 0) {
			const uint32* in = s + size_t(std::min<uint64>(uint64(y) + r, last)) * width;
			const uint32* out = s + size_t(y > r + 1 ? y - r - 1 : 0) * width;
			for (uint32 x = 0; x < width; x++) {
				const uint32 rb = column_rb[x] + red_blue(in[x]) - red_blue(out[x]);
				const uint32 g = column_g[x] + green(in[x]) - green(out[x]);
				column_rb[x] = rb;
				column_g[x] = g;
				dst[x] = divide.average(rb, g);
			}
		} else {
			for (uint32 x = 0; x < width; x++)
				dst[x] = divide.average(column_rb[x], column_g[x]);
		}
	}
}

FILTER_HOT void emboss_picture(const filter_frame& frame, int32 range, int32 intensity, int32 bias,
	filter_scratch& scratch)
{
	const uint32 width = frame.width;
	const uint32 rows = whole_rows(frame);
	if (rows == 0)
		return;
	const size_t pixels = size_t(width) * rows;

	// The result of b + k * d, limited to 0..255, for every channel
	// difference d from -255 to 255; exact for every int32 range and bias.
	uint8 table[511];
	for (int64 d = -255; d <= 255; d++)
		table[d + 255] = uint8(clamp_channel(int64(bias) + int64(intensity) * d));

	// Scratch: the unchanged frame, then the clamped column of P and of Q
	// for every column.
	uint32* s = scratch.copy_space(pixels + 2 * size_t(width));
	memcpy(s, frame.pixels, pixels * sizeof(uint32));
	uint32* p_column = s + pixels;
	uint32* q_column = p_column + width;
	const int64 r = range;
	for (uint32 x = 0; x < width; x++) {
		p_column[x] = uint32(clamp64(int64(x) - r, 0, width - 1));
		q_column[x] = uint32(clamp64(int64(x) + r, 0, width - 1));
	}

	// Columns whose P and Q both lie inside the row without clamping, where
	// the step reads two plain runs of pixels.
	const int64 reach = r < 0 ? -r : r;
	const uint32 inner_begin = uint32(std::min<int64>(reach, width));
	const uint32 inner_end = uint32(std::max<int64>(int64(width) - reach, inner_begin));
	// With the web's intensities and biases the arithmetic fits 32 bits.
	const bool arithmetic = intensity >= -256 && intensity <= 256 && bias >= -65536 && bias <= 65536;
	const int32 k = intensity;
	const int32 b = bias;
	auto channel = [=](uint32 p, uint32 q) {
		return uint32(std::clamp(b + k * (int32(p) - int32(q)), 0, 255));
	};
	auto from_table = [&](uint32 p, uint32 q) {
		return compose(table[255 + red_of(p) - red_of(q)], table[255 + green_of(p) - green_of(q)],
			table[255 + blue_of(p) - blue_of(q)]);
	};

	for (uint32 y = 0; y < rows; y++) {
		const uint32* p_row = s + size_t(clamp64(int64(y) - r, 0, rows - 1)) * width;
		const uint32* q_row = s + size_t(clamp64(int64(y) + r, 0, rows - 1)) * width;
		uint32* dst = frame.pixels + size_t(y) * width;
		for (uint32 x = 0; x < inner_begin; x++)
			dst[x] = from_table(p_row[p_column[x]], q_row[q_column[x]]);
		if (arithmetic) {
			const uint32* p_run = p_row + (int64(inner_begin) - r);
			const uint32* q_run = q_row + (int64(inner_begin) + r);
			uint32* d = dst + inner_begin;
			const uint32 n = inner_end - inner_begin;
			for (uint32 i = 0; i < n; i++) {
				const uint32 p = p_run[i];
				const uint32 q = q_run[i];
				d[i] = compose(channel(red_of(p), red_of(q)), channel(green_of(p), green_of(q)),
					channel(blue_of(p), blue_of(q)));
			}
		} else {
			for (uint32 x = inner_begin; x < inner_end; x++)
				dst[x] = from_table(p_row[p_column[x]], q_row[q_column[x]]);
		}
		for (uint32 x = inner_end; x < width; x++)
			dst[x] = from_table(p_row[p_column[x]], q_row[q_column[x]]);
	}
}

BlurFilter::BlurFilter(BMediaAddOn* addOn)
	: BMediaNode("BlurFilter"), FilterNode(addOn), range(2)
{
	parameters = {continuous_parameter(0, "Range", "BlurBalance", 1, 100, &range)};
	registerEffect();
}

BlurFilter::~BlurFilter() { unregisterEffect(); }

void BlurFilter::filterPicture(const filter_frame& frame) { blur_picture(frame, range, scratch); }

EmbossFilter::EmbossFilter(BMediaAddOn* addOn)
	: BMediaNode("EmbossFilter"), FilterNode(addOn), range(1), intensity(1), bias(128)
{
	parameters = {
		continuous_parameter(0, "Range", "EmbossBalance", 1, 10, &range),
		continuous_parameter(1, "Intensity", "EmbossBalance", 1, 10, &intensity),
		continuous_parameter(2, "Bias", "EmbossBalance", -255, 255, &bias),
	};
	registerEffect();
}

EmbossFilter::~EmbossFilter() { unregisterEffect(); }

void EmbossFilter::filterPicture(const filter_frame& frame)
{
	emboss_picture(frame, range, intensity, bias, scratch);
}
