#include <algorithm>
#include <cstring>

#include "effects/filters/NeighbourhoodFilters.h"
#include "effects/filters/FilterPictures.h"
#include "effects/common/Pixels.h"
#include "effects/common/PixelDispatch.h"

using namespace pixels;

namespace {

constexpr int32 kMaxBlurRange = 100;

// The blur sums pixels in groups of 8: the 32 channel bytes of a group, the
// fourth bytes included, each summed in a 16-bit lane (a window sum plus the
// divider's bias is at most 255 * 201 + 1 < 2^16).
constexpr uint32 kGroup = 8;
constexpr uint32 kLanes = 4 * kGroup;
// Rows that the row pass takes at once.
constexpr uint32 kStripRows = 16;

// A box_divider for the 32 bytes of a group: the factor is 0 for the fourth
// bytes, which the blur sets to 0.
struct group_divider {
	uint16 factor[kLanes];
	uint16 bias;
	uint16 scale;
	explicit group_divider(const box_divider& d) : bias(d.bias), scale(d.scale)
	{
		const uint32 words[kGroup] = {0x00ffffffu, 0x00ffffffu, 0x00ffffffu, 0x00ffffffu,
			0x00ffffffu, 0x00ffffffu, 0x00ffffffu, 0x00ffffffu};
		uint8 channels[kLanes];
		memcpy(channels, words, sizeof channels);
		for (uint32 j = 0; j < kLanes; j++)
			factor[j] = channels[j] != 0 ? d.factor : 0;
	}
};

// One step of a window along a line of groups: adds group `in`, removes
// group `out` and writes the averages of the new sums to `dst`.
inline void box_step(uint16* __restrict sums, const uint32* __restrict in,
	const uint32* __restrict out, uint32* __restrict dst, const group_divider& d)
{
	const uint8* add = reinterpret_cast<const uint8*>(in);
	const uint8* remove = reinterpret_cast<const uint8*>(out);
	uint8* average = reinterpret_cast<uint8*>(dst);
	for (uint32 j = 0; j < kLanes; j++) {
		const uint16 sum = uint16(sums[j] + add[j] - remove[j]);
		sums[j] = sum;
		// As box_divider: a high multiply, then a multiply and a shift by 8.
		const uint16 high = uint16((uint32(sum) * d.factor[j]) >> 16);
		average[j] = uint8(uint16(high * d.scale) >> 8);
	}
}

// Box averages over 2r + 1 lines, the end lines repeated outward: line y of
// `dst` from lines y - r .. y + r of `src`, out of `length` lines of `width`
// pixels. Source lines hold whole groups (width rounded up to 8 words);
// `sums` has room for 32 per group. box_start sets the sums up from lines
// 0 .. r - 1; box_lines then writes lines `begin` to `end` (the first call
// from line 0), each from the sums of the line before, so the cost does not
// depend on r, and needs the source up to line min(end - 1 + r, length - 1).
void box_start(uint16* sums, const uint32* src, size_t src_stride, uint32 width, uint32 length,
	uint32 r, const group_divider& d)
{
	const uint32 groups = (width + kGroup - 1) / kGroup;
	const uint32 last = length - 1;
	// The sums of the window before line 0, lines -r - 1 .. r - 1: r + 1
	// copies of line 0, then lines 0 .. r - 1.
	for (uint32 g = 0; g < groups; g++) {
		uint16* s = sums + g * kLanes;
		const uint8* first = reinterpret_cast<const uint8*>(src + g * kGroup);
		for (uint32 j = 0; j < kLanes; j++)
			s[j] = uint16(d.bias + (r + 1) * first[j]);
		for (uint32 k = 0; k < r; k++) {
			const uint8* line =
				reinterpret_cast<const uint8*>(src + std::min(k, last) * src_stride + g * kGroup);
			for (uint32 j = 0; j < kLanes; j++)
				s[j] = uint16(s[j] + line[j]);
		}
	}
}

PIXEL_STEP(box_lines, (uint16* sums, const uint32* src, size_t src_stride, uint32* dst,
	size_t dst_stride, uint32 width, uint32 length, uint32 r, const group_divider& d, uint32 begin,
	uint32 end),
	(sums, src, src_stride, dst, dst_stride, width, length, r, d, begin, end))
{
	const uint32 full = width / kGroup;
	const uint32 last = length - 1;
	for (uint32 y = begin; y < end; y++) {
		const uint32* in = src + std::min(y + r, last) * src_stride;
		const uint32* out = src + (y > r ? y - r - 1 : 0) * src_stride;
		uint32* line = dst + y * dst_stride;
		for (uint32 g = 0; g < full; g++)
			box_step(sums + g * kLanes, in + g * kGroup, out + g * kGroup, line + g * kGroup, d);
		if (full * kGroup < width) {
			uint32 tail[kGroup];
			box_step(sums + full * kLanes, in + full * kGroup, out + full * kGroup, tail, d);
			memcpy(line + full * kGroup, tail, (width - full * kGroup) * sizeof(uint32));
		}
	}
}

// Eight words read and written in place, at any word boundary.
typedef uint32 words8 __attribute__((vector_size(32), aligned(4), may_alias));

// Transposes the 8 x 8 block of words whose rows start `in_stride` words
// apart into the block whose rows start `out_stride` words apart: word k of
// row j of the output is word j of row k of the input.
inline void transpose8(const uint32* in, size_t in_stride, uint32* out, size_t out_stride)
{
	words8 a[kGroup], b[kGroup];
	for (uint32 k = 0; k < kGroup; k++)
		a[k] = *reinterpret_cast<const words8*>(in + k * in_stride);
	// Interleave words, then pairs of words, then halves.
	for (uint32 k = 0; k < kGroup; k += 2) {
		b[k] = __builtin_shufflevector(a[k], a[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
		b[k + 1] = __builtin_shufflevector(a[k], a[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
	}
	for (uint32 k = 0; k < kGroup; k += 4)
		for (uint32 h = 0; h < 2; h++) {
			a[k + 2 * h] = __builtin_shufflevector(b[k + h], b[k + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
			a[k + 2 * h + 1] = __builtin_shufflevector(b[k + h], b[k + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
		}
	for (uint32 k = 0; k < kGroup / 2; k++) {
		b[k] = __builtin_shufflevector(a[k], a[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
		b[k + 4] = __builtin_shufflevector(a[k], a[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
	}
	for (uint32 k = 0; k < kGroup; k++)
		*reinterpret_cast<words8*>(out + k * out_stride) = b[k];
}

}  // namespace

PIXEL_STEP(blur_picture, (const filter_frame& frame, int32 range, filter_scratch& scratch),
	(frame, range, scratch))
{
	const uint32 width = frame.width;
	const uint32 rows = whole_rows(frame);
	if (rows == 0)
		return;
	const uint32 r = uint32(std::clamp(range, int32(0), kMaxBlurRange));
	const group_divider divide{box_divider(2 * r + 1)};

	// Scratch: the row pass result S, its rows padded to whole groups and to
	// whole strips; then two blocks of strip lines.
	const uint32 padded_width = (width + kGroup - 1) / kGroup * kGroup;
	const uint32 padded_rows = (rows + kStripRows - 1) / kStripRows * kStripRows;
	const size_t line_words = size_t(kStripRows) * padded_width;
	uint32* s = scratch.copy_space(size_t(padded_width) * padded_rows + 2 * line_words);
	uint32* strip_in = s + size_t(padded_width) * padded_rows;
	uint32* strip_out = strip_in + line_words;
	scratch.sums.resize(size_t(padded_width / kGroup) * kLanes);
	uint16 strip_sums[kStripRows / kGroup * kLanes];

	// Row pass, a strip of 16 rows at a time: the strip is transposed so
	// that line x holds pixel x of the 16 rows, box-averaged down its lines
	// (two groups side by side, whose sums do not wait for each other), and
	// transposed back into S. The words that no whole 8 x 8 block covers,
	// and all of a last strip that runs past the last row (repeated in its
	// place), are copied one by one.
	// The column pass, S into the frame a whole row at a time, follows as
	// far as the rows of S are ready, while they are still in the cache; it
	// writes only rows that the row pass has read.
	bool column_started = false;
	uint32 column_rows = 0;
	for (uint32 y0 = 0; y0 < rows; y0 += kStripRows) {
		const uint32 block_end = y0 + kStripRows <= rows ? width / kGroup * kGroup : 0;
		for (uint32 x = 0; x < block_end; x += kGroup)
			for (uint32 b = 0; b < kStripRows; b += kGroup)
				transpose8(frame.pixels + size_t(y0 + b) * width + x, width,
					strip_in + size_t(x) * kStripRows + b, kStripRows);
		for (uint32 x = block_end; x < width; x++)
			for (uint32 k = 0; k < kStripRows; k++)
				strip_in[size_t(x) * kStripRows + k] =
					frame.pixels[size_t(std::min(y0 + k, rows - 1)) * width + x];
		box_start(strip_sums, strip_in, kStripRows, kStripRows, width, r, divide);
		box_lines(strip_sums, strip_in, kStripRows, strip_out, kStripRows, kStripRows, width, r,
			divide, 0, width);
		for (uint32 x = 0; x < padded_width; x += kGroup)
			for (uint32 b = 0; b < kStripRows; b += kGroup)
				transpose8(strip_out + size_t(x) * kStripRows + b, kStripRows,
					s + size_t(y0 + b) * padded_width + x, padded_width);

		// Rows 0 .. ready - 1 of S are done. The column sums start from
		// rows 0 .. min(r, rows) - 1; output row y needs row min(y + r, rows - 1).
		const uint32 ready = std::min(y0 + kStripRows, rows);
		if (ready < std::min(r, rows))
			continue;
		if (!column_started)
			box_start(scratch.sums.data(), s, padded_width, width, rows, r, divide);
		column_started = true;
		const uint32 until = ready == rows ? rows : (ready > r ? ready - r : 0);
		box_lines(scratch.sums.data(), s, padded_width, frame.pixels, width, width, rows, r, divide,
			column_rows, until);
		column_rows = std::max(column_rows, until);
	}
}

PIXEL_STEP(emboss_picture, (const filter_frame& frame, int32 range, int32 intensity, int32 bias,
	filter_scratch& scratch),
	(frame, range, intensity, bias, scratch))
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

// Descriptions

namespace {

// The parameters by id, which is also where a step finds each value.
enum blur_id : int32 { BLUR_RANGE = 0 };
const parameter_description kBlurParameters[] = {
	continuous_description(BLUR_RANGE, "Range", "BlurBalance", 1, 100, 2),
};

enum emboss_id : int32 { EMBOSS_RANGE = 0, EMBOSS_INTENSITY = 1, EMBOSS_BIAS = 2 };
const parameter_description kEmbossParameters[] = {
	continuous_description(EMBOSS_RANGE, "Range", "EmbossBalance", 1, 10, 1),
	continuous_description(EMBOSS_INTENSITY, "Intensity", "EmbossBalance", 1, 10, 1),
	continuous_description(EMBOSS_BIAS, "Bias", "EmbossBalance", -255, 255, 128),
};

// Rows a blurred row reads above and below it.
uint64 blur_halo(const int32* v)
{
	return uint64(std::clamp(v[BLUR_RANGE], int32(0), kMaxBlurRange));
}

// Rows an embossed row reads above and below it.
uint64 emboss_halo(const int32* v)
{
	const int64 range = v[EMBOSS_RANGE];
	return uint64(range < 0 ? -range : range);
}

}  // namespace

const filter_description blur_filter = {describe_effect("BlurFilter", kBlurParameters),
	[](const filter_frame& f, int32* v, filter_state& s) {
		blur_picture(f, v[BLUR_RANGE], s.scratch);
	}, REACH_NEIGHBOURHOOD, {BANDS_HALO, nullptr, blur_halo}};

const filter_description emboss_filter = {describe_effect("EmbossFilter", kEmbossParameters),
	[](const filter_frame& f, int32* v, filter_state& s) {
		emboss_picture(f, v[EMBOSS_RANGE], v[EMBOSS_INTENSITY], v[EMBOSS_BIAS], s.scratch);
	}, REACH_NEIGHBOURHOOD, {BANDS_HALO, nullptr, emboss_halo}};
