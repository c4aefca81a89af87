#include "effects/transitions/TransitionPictures.h"

#include <algorithm>
#include <cstring>

#include "effects/common/PixelDispatch.h"
#include "effects/common/Pixels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define TRANSITIONS_SSE2 1
#endif

namespace {

using pixels::blue_of;
using pixels::compose;
using pixels::div100;
using pixels::green_of;
using pixels::red_of;
using pixels::small_divider;

inline uint32 clamp_state(uint32 state) { return std::min(state, kTransitionStateMax); }

#if TRANSITIONS_SSE2
inline __m128i load4(const uint32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store4(uint32* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Exact v / d in 16-bit lanes for 1 < d <= 100 and v <= 255 * d:
// (v * multiplier) >> (16 + shift), with the multiplier rounded up and the
// shift large enough that the rounding never reaches the next integer.
struct lane_divider {
	__m128i multiplier;
	__m128i shift;
	explicit lane_divider(uint32 d)
	{
		uint32 k = 16;
		while ((uint64(255) * d * (d - 1)) >= (uint64(1) << k))
			k++;
		const uint32 m = uint32(((uint64(1) << k) + d - 1) / d);
		multiplier = _mm_set1_epi16(int16(uint16(m)));
		shift = _mm_cvtsi32_si128(int(k - 16));
	}
	__m128i operator()(__m128i v) const { return _mm_srl_epi16(_mm_mulhi_epu16(v, multiplier), shift); }
};

// Red and blue of four pixels as 16-bit lanes, and green and alpha.
inline __m128i low_channels(__m128i p) { return _mm_and_si128(p, _mm_set1_epi16(0x00ff)); }
inline __m128i high_channels(__m128i p) { return _mm_srli_epi16(p, 8); }
inline __m128i join_channels(__m128i low, __m128i high) { return _mm_or_si128(low, _mm_slli_epi16(high, 8)); }
inline __m128i select(__m128i mask, __m128i yes, __m128i no)
{
	return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The gradient's per-pixel tests and blend for four pixels at a time, for a
// threshold T and a feather F other than 1. The tests compare the channel
// sum with the threshold: L = sum / 3 > T exactly when sum > 3T + 2, and
// L <= T - F exactly when sum <= 3(T - F) + 2.
class gradient_lanes {
public:
	gradient_lanes(uint32 threshold, uint32 feather)
		: fThreshold(_mm_set1_epi32(int32(threshold))),
		  fKeepAbove(_mm_set1_epi32(int32(3 * threshold + 2))),
		  fBandAbove(_mm_set1_epi32(3 * (int32(threshold) - int32(feather)) + 2)),
		  fFeather16(_mm_set1_epi16(int16(feather))),
		  fFeather32(_mm_set1_epi32(int32(feather))),
		  fByF(feather > 1 ? feather : 2)
	{
	}

	// red + green + blue in each 32-bit lane.
	static __m128i Sum(__m128i x)
	{
		return _mm_add_epi32(_mm_madd_epi16(low_channels(x), _mm_set1_epi16(1)),
			_mm_madd_epi16(high_channels(x), _mm_set1_epi32(1)));
	}
	// Brighter than the threshold: the pixel stays a.
	__m128i KeepA(__m128i sum) const { return _mm_cmpgt_epi32(sum, fKeepAbove); }
	// Less than F below the threshold (or above it): the pixel is not b.
	__m128i NotB(__m128i sum) const { return _mm_cmpgt_epi32(sum, fBandAbove); }
	// The band's blend, right only where 0 <= T - L < F.
	__m128i Blend(__m128i x, __m128i y, __m128i sum) const
	{
		// (x * 21846) >> 16 = x / 3 for x <= 765.
		const __m128i L = _mm_mulhi_epu16(sum, _mm_set1_epi16(int16(uint16(21846))));
		const __m128i d = _mm_sub_epi32(fThreshold, L);
		const __m128i d16 = _mm_or_si128(d, _mm_slli_epi32(d, 16));
		const __m128i keep16 = _mm_sub_epi16(fFeather16, d16);
		const __m128i keepG = _mm_sub_epi32(fFeather32, d);  // the alpha lanes weigh 0
		const __m128i lo = _mm_add_epi16(fByF(_mm_mullo_epi16(low_channels(x), keep16)),
			fByF(_mm_mullo_epi16(low_channels(y), d16)));
		const __m128i hi = _mm_add_epi16(fByF(_mm_mullo_epi16(high_channels(x), keepG)),
			fByF(_mm_mullo_epi16(high_channels(y), d)));
		// The alpha lanes weigh 0 on both sides, so the blend's alpha is 0.
		return join_channels(lo, hi);
	}
	// The four output pixels.
	__m128i Pixels(__m128i x, __m128i y, __m128i sum) const
	{
		return select(KeepA(sum), x, select(NotB(sum), Blend(x, y, sum), y));
	}

private:
	__m128i fThreshold;
	__m128i fKeepAbove;
	__m128i fBandAbove;
	__m128i fFeather16;
	__m128i fFeather32;
	lane_divider fByF;
};
#endif

// A well mixed 32-bit hash; used as the random draw of one pixel.
inline uint32 mix32(uint32 x)
{
	x ^= x >> 16;
	x *= 0x7feb352du;
	x ^= x >> 15;
	x *= 0x846ca68bu;
	x ^= x >> 16;
	return x;
}

// The dissolve's generator (xorshift 13, 17, 5) as a matrix over bits:
// column j is the step applied to bit j alone.
struct bit_matrix {
	uint32 column[32];
};

inline uint32 apply(const bit_matrix& m, uint32 x)
{
	uint32 result = 0;
	for (uint32 j = 0; x != 0; j++, x >>= 1)
		if (x & 1)
			result ^= m.column[j];
	return result;
}

// `x` after `steps` steps of the generator, in log2(steps) matrix products.
uint32 xorshift_ahead(uint32 x, uint64 steps)
{
	static const struct powers {
		bit_matrix of[64];  // the step to the power 2^k
		powers()
		{
			for (uint32 j = 0; j < 32; j++) {
				uint32 r = uint32(1) << j;
				r ^= r << 13;
				r ^= r >> 17;
				r ^= r << 5;
				of[0].column[j] = r;
			}
			for (uint32 k = 1; k < 64; k++)
				for (uint32 j = 0; j < 32; j++)
					of[k].column[j] = apply(of[k - 1], of[k - 1].column[j]);
		}
	} kPowers;
	for (uint32 k = 0; steps != 0; k++, steps >>= 1)
		if (steps & 1)
			x = apply(kPowers.of[k], x);
	return x;
}

inline void copy_pixels(uint32* dst, const uint32* src, size_t count)
{
	if (count > 0)
		std::memcpy(dst, src, count * sizeof(uint32));
}

inline void fill_pixels(uint32* dst, uint32 value, size_t count) { std::fill(dst, dst + count, value); }

inline size_t frame_pixels(const transition_frames& f) { return size_t(f.width) * f.height; }

// The rows of the frames a call fills.
inline uint32 first_row(const transition_frames& f) { return std::min(f.first_row, f.height); }
inline uint32 end_row(const transition_frames& f) { return std::min(f.end_row, f.height); }

// Rows first_row .. end_row - 1 of `src` into `out`.
inline void copy_rows(uint32* out, const uint32* src, const transition_frames& f)
{
	const size_t first = size_t(first_row(f)) * f.width;
	const size_t end = size_t(end_row(f)) * f.width;
	if (end > first)
		copy_pixels(out + first, src + first, end - first);
}

// The pixels of the rows a call fills, as frames of their own (the last
// rows run to `count`).
transition_frames pixel_part(const transition_frames& f)
{
	const size_t first = std::min(size_t(f.first_row) * f.width, f.count);
	const size_t end = f.end_row >= f.height ? f.count : std::min(size_t(f.end_row) * f.width, f.count);
	return {f.a + first, f.b + first, f.out + first, f.width, f.height, end - first};
}

inline const uint32* row(const uint32* frame, uint32 width, uint32 y) { return frame + size_t(y) * width; }
inline uint32* row(uint32* frame, uint32 width, uint32 y) { return frame + size_t(y) * width; }

// Nearest-neighbour index map i -> (i * (from - 1)) / (to - 1) without a
// division per step; both end pixels are kept. A size of one maps to 0.
class scale_walker {
public:
	scale_walker(uint32 from, uint32 to)
	{
		uint32 span = from > 0 ? from - 1 : 0;
		fDivisor = to > 1 ? to - 1 : 0;
		if (fDivisor > 0) {
			fWhole = span / fDivisor;
			fPart = span % fDivisor;
		}
	}
	uint32 Value() const { return fValue; }
	// As `steps` calls of Next.
	void Skip(uint32 steps)
	{
		if (fDivisor == 0)
			return;
		const uint64 rest = uint64(fRest) + uint64(fPart) * steps;
		fValue += uint32(uint64(fWhole) * steps + rest / fDivisor);
		fRest = uint32(rest % fDivisor);
	}
	void Next()
	{
		if (fDivisor == 0)
			return;
		fValue += fWhole;
		fRest += fPart;
		if (fRest >= fDivisor) {
			fRest -= fDivisor;
			fValue++;
		}
	}

private:
	uint32 fDivisor = 0;
	uint32 fWhole = 0;
	uint32 fPart = 0;
	uint32 fValue = 0;
	uint32 fRest = 0;
};

// Fills to[0..toCount) from from[0..fromCount) by nearest neighbour, both end
// pixels kept: to[j] = from[(j * (fromCount - 1)) / (toCount - 1)].
void scale_row(uint32* to, uint32 toCount, const uint32* from, uint32 fromCount)
{
	if (toCount == 0)
		return;
	if (toCount == 1 || fromCount <= 1) {
		fill_pixels(to, from[0], toCount);
		return;
	}
	if (fromCount < 65536) {
		// A 32.32 step rounded up: below 2^16 columns the rounding error stays
		// under 1 / (toCount - 1), so every index is the exact quotient.
		const uint64 step = ((uint64(fromCount - 1) << 32) + (toCount - 2)) / (toCount - 1);
		uint64 position = 0;
		for (uint32 j = 0; j < toCount; j++, position += step)
			to[j] = from[position >> 32];
		return;
	}
	scale_walker column(fromCount, toCount);
	for (uint32 j = 0; j < toCount; j++, column.Next())
		to[j] = from[column.Value()];
}

}  // namespace

void cross_fader_picture(const transition_frames& frames, uint32 state)
{
	const transition_frames f = pixel_part(frames);
	const uint32 s = clamp_state(state);
	const uint32 t = 100 - s;
	const uint32* __restrict a = f.a;
	const uint32* __restrict b = f.b;
	uint32* __restrict out = f.out;
	const size_t n = f.count;
	size_t i = 0;
#if TRANSITIONS_SSE2
	if (pixels_use(PIXELS_SSE2)) {
		// Channels in 16-bit lanes: the weighted sums stay below 25501 and the
		// division by 100 is a multiply by 41944 / 2^22, exact in that range.
		const __m128i ta = _mm_set1_epi16(int16(t));
		const __m128i sb = _mm_set1_epi16(int16(s));
		// Green gets the weights, alpha gets 0.
		const __m128i tg = _mm_set1_epi32(int32(t));
		const __m128i sg = _mm_set1_epi32(int32(s));
		const __m128i magic = _mm_set1_epi16(int16(uint16(41944)));
		for (; i + 4 <= n; i += 4) {
			const __m128i x = load4(a + i);
			const __m128i y = load4(b + i);
			__m128i lo = _mm_add_epi16(_mm_mullo_epi16(low_channels(x), ta), _mm_mullo_epi16(low_channels(y), sb));
			__m128i hi = _mm_add_epi16(_mm_mullo_epi16(high_channels(x), tg), _mm_mullo_epi16(high_channels(y), sg));
			lo = _mm_srli_epi16(_mm_mulhi_epu16(lo, magic), 6);
			hi = _mm_srli_epi16(_mm_mulhi_epu16(hi, magic), 6);
			store4(out + i, join_channels(lo, hi));
		}
	}
#endif
	for (; i < n; i++) {
		const uint32 x = a[i];
		const uint32 y = b[i];
		const uint32 r = div100(red_of(x) * t + red_of(y) * s);
		const uint32 g = div100(green_of(x) * t + green_of(y) * s);
		const uint32 bl = div100(blue_of(x) * t + blue_of(y) * s);
		out[i] = compose(r, g, bl);
	}
}

void disolve_picture(const transition_frames& f, uint32 state, uint32 seed)
{
	const uint32 s = clamp_state(state);
	const transition_frames part = pixel_part(f);
	if (s == 0) {
		copy_pixels(part.out, part.a, part.count);
		return;
	}
	if (s >= 99) {
		// One chance in one (s = 99) or the end state: all of b.
		copy_pixels(part.out, part.b, part.count);
		return;
	}
	// A draw r, uniform over 32 bits, shows b when r < 2^32 / (100 - s): a
	// chance of 1 / (100 - s), the same as r mod ((100 - s) * 100) <= 99.
	const uint32 limit = uint32((uint64(1) << 32) / (100 - s));
	const uint32* __restrict a = f.a;
	const uint32* __restrict b = f.b;
	uint32* __restrict out = f.out;
	// Pixel i draws from stream i mod 4; the rows filled are pixels
	// first .. n - 1.
	const size_t first = size_t(part.a - f.a);
	const size_t n = first + part.count;
	// Four xorshift streams, one per lane, started from the frame's seed and
	// moved on past the draws of the pixels before the first one.
	uint32 lanes[4];
	for (uint32 l = 0; l < 4; l++)
		lanes[l] = xorshift_ahead(mix32(seed + l * 0x9e3779b9u) | 1, (first + 3 - l) / 4);
	size_t i = first;
	for (; (i & 3) != 0 && i < n; i++) {
		uint32& r = lanes[i & 3];
		r ^= r << 13;
		r ^= r >> 17;
		r ^= r << 5;
		out[i] = r < limit ? b[i] : a[i];
	}
#if TRANSITIONS_SSE2
	if (pixels_use(PIXELS_SSE2)) {
		__m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
		// Unsigned compare through the sign bit.
		const __m128i flip = _mm_set1_epi32(int32(0x80000000u));
		const __m128i bound = _mm_xor_si128(_mm_set1_epi32(int32(limit)), flip);
		for (; i + 4 <= n; i += 4) {
			r = _mm_xor_si128(r, _mm_slli_epi32(r, 13));
			r = _mm_xor_si128(r, _mm_srli_epi32(r, 17));
			r = _mm_xor_si128(r, _mm_slli_epi32(r, 5));
			const __m128i showB = _mm_cmplt_epi32(_mm_xor_si128(r, flip), bound);
			store4(out + i, select(showB, load4(b + i), load4(a + i)));
		}
		_mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), r);
	}
#endif
	for (; i < n; i++) {
		uint32& r = lanes[i & 3];
		r ^= r << 13;
		r ^= r >> 17;
		r ^= r << 5;
		out[i] = r < limit ? b[i] : a[i];
	}
}

void gradient_picture(const transition_frames& frames, uint32 state, uint32 feather)
{
	const transition_frames f = pixel_part(frames);
	const uint32 s = clamp_state(state);
	const uint32 F = std::min(feather, kGradientFeatherMax);
	const uint32 g = ((F + 100) * s) / 100;
	if (g == 0) {
		copy_pixels(f.out, f.a, f.count);
		return;
	}
	const uint32 T = (g * 255) / 100;
	const uint32* a = f.a;
	const uint32* b = f.b;
	uint32* out = f.out;
	const size_t n = f.count;
	size_t i = 0;
#if TRANSITIONS_SSE2
	if (F != 1 && pixels_use(PIXELS_SSE2)) {
		const gradient_lanes lanes(T, F);
		if (F == 0) {
			for (; i + 4 <= n; i += 4) {
				const __m128i x = load4(a + i);
				store4(out + i, select(lanes.KeepA(gradient_lanes::Sum(x)), x, load4(b + i)));
			}
		} else {
			// Blocks of 8 pixels: the band is narrow and most blocks lie
			// wholly outside it, so the blend is worked out only for the few
			// that do not, with one branch per block.
			for (; i + 8 <= n; i += 8) {
				__m128i x[2], y[2], sum[2];
				__m128i inside = _mm_setzero_si128();
				for (int k = 0; k < 2; k++) {
					x[k] = load4(a + i + 4 * k);
					y[k] = load4(b + i + 4 * k);
					sum[k] = gradient_lanes::Sum(x[k]);
					inside = _mm_or_si128(inside, _mm_andnot_si128(lanes.KeepA(sum[k]), lanes.NotB(sum[k])));
				}
				if (_mm_movemask_epi8(inside) == 0) {
					for (int k = 0; k < 2; k++)
						store4(out + i + 4 * k, select(lanes.KeepA(sum[k]), x[k], y[k]));
				} else {
					for (int k = 0; k < 2; k++)
						store4(out + i + 4 * k, lanes.Pixels(x[k], y[k], sum[k]));
				}
			}
			for (; i + 4 <= n; i += 4) {
				const __m128i x = load4(a + i);
				store4(out + i, lanes.Pixels(x, load4(b + i), gradient_lanes::Sum(x)));
			}
		}
	}
#endif
	if (F == 0) {
		for (; i < n; i++) {
			const uint32 x = a[i];
			const uint32 L = (red_of(x) + green_of(x) + blue_of(x)) / 3;
			out[i] = L > T ? x : b[i];
		}
		return;
	}
	const small_divider byF(F);
	for (; i < n; i++) {
		const uint32 x = a[i];
		const uint32 L = (red_of(x) + green_of(x) + blue_of(x)) / 3;
		if (L > T) {
			out[i] = x;
			continue;
		}
		const uint32 d = T - L;
		const uint32 y = b[i];
		if (d >= F) {
			out[i] = y;
			continue;
		}
		const uint32 keep = F - d;
		out[i] = compose(byF(red_of(x) * keep) + byF(red_of(y) * d),
			byF(green_of(x) * keep) + byF(green_of(y) * d),
			byF(blue_of(x) * keep) + byF(blue_of(y) * d));
	}
}

void swap_picture(const transition_frames& f, uint32 state)
{
	const uint32 s = clamp_state(state);
	const uint32 W = f.width;
	const uint32 H = f.height;
	if (W == 0 || H == 0)
		return;
	const uint32 e = uint32((uint64(100 - s) * W) / 100);
	for (uint32 y = first_row(f); y < end_row(f); y++) {
		uint32* out = row(f.out, W, y);
		if (s <= 50) {
			// Columns 0..e-1 from a's columns W-e.., the rest from b's
			// columns from 2e-W on. With an odd width 2e-W can be -1: that
			// one pixel takes b's first column.
			copy_pixels(out, row(f.a, W, y) + (W - e), e);
			const uint32* brow = row(f.b, W, y);
			uint32 x = e;
			if (x < W && 2 * e < W)
				out[x++] = brow[0];
			copy_pixels(out + x, brow + (x + e - W), W - x);
		} else {
			// The a part from the row above, the b part from the row below;
			// the top and bottom rows take their own row where that one is missing.
			const uint32 above = y > 0 ? y - 1 : 0;
			const uint32 below = y + 1 < H ? y + 1 : H - 1;
			copy_pixels(out, row(f.a, W, above) + e, e);
			copy_pixels(out + e, row(f.b, W, below), W - e);
		}
	}
}

void wipe_picture(const transition_frames& f, uint32 state, uint32 mode)
{
	const uint32 s = clamp_state(state);
	const uint32 W = f.width;
	const uint32 H = f.height;
	switch (mode) {
		case WIPE_RIGHT_TO_LEFT: {
			const uint32 p = uint32((uint64(s) * W) / 100);
			for (uint32 y = first_row(f); y < end_row(f); y++) {
				uint32* out = row(f.out, W, y);
				copy_pixels(out, row(f.a, W, y) + p, W - p);
				copy_pixels(out + (W - p), row(f.b, W, y), p);
			}
			break;
		}
		case WIPE_LEFT_TO_RIGHT: {
			const uint32 p = uint32((uint64(s) * W) / 100);
			for (uint32 y = first_row(f); y < end_row(f); y++) {
				uint32* out = row(f.out, W, y);
				copy_pixels(out, row(f.b, W, y) + (W - p), p);
				copy_pixels(out + p, row(f.a, W, y), W - p);
			}
			break;
		}
		case WIPE_TOP_TO_BOTTOM: {
			const uint32 p = uint32((uint64(s) * H) / 100);
			for (uint32 y = first_row(f); y < end_row(f); y++) {
				const uint32 from = y + p;
				copy_pixels(row(f.out, W, y), from < H ? row(f.a, W, from) : row(f.b, W, from - H), W);
			}
			break;
		}
		case WIPE_BOTTOM_TO_TOP: {
			const uint32 p = uint32((uint64(s) * H) / 100);
			for (uint32 y = first_row(f); y < end_row(f); y++)
				copy_pixels(row(f.out, W, y), y >= p ? row(f.a, W, y - p) : row(f.b, W, y - p + H), W);
			break;
		}
		default:
			// No such mode: show a rather than whatever the buffer held.
			copy_rows(f.out, f.a, f);
			break;
	}
}

void venetian_stripes_picture(const transition_frames& f, uint32 state, uint32 mode, uint32 stripes)
{
	const uint32 s = clamp_state(state);
	const uint32 n = std::clamp(stripes, kStripesMin, kStripesMax);
	const uint32 W = f.width;
	const uint32 H = f.height;
	switch (mode) {
		case STRIPES_HORIZONTAL: {
			// More stripes than rows: every row is a band of its own.
			const uint32 h = std::max(H / n, 1u);
			const uint32 filled = (h * s) / 100;
			for (uint32 y = first_row(f); y < end_row(f); y++)
				copy_pixels(row(f.out, W, y), (y % h) < filled ? row(f.b, W, y) : row(f.a, W, y), W);
			break;
		}
		case STRIPES_VERTICAL: {
			const uint32 w = std::max(W / n, 1u);
			const uint32 filled = (w * s) / 100;
			for (uint32 y = first_row(f); y < end_row(f); y++) {
				uint32* out = row(f.out, W, y);
				const uint32* arow = row(f.a, W, y);
				const uint32* brow = row(f.b, W, y);
				for (uint32 x = 0; x < W; x += w) {
					const uint32 band = std::min(w, W - x);
					const uint32 fromB = std::min(filled, band);
					copy_pixels(out + x, brow + x, fromB);
					copy_pixels(out + x + fromB, arow + x + fromB, band - fromB);
				}
			}
			break;
		}
		default:
			copy_rows(f.out, f.a, f);
			break;
	}
}

void flip_picture(const transition_frames& f, uint32 state, const flip_settings& settings)
{
	const uint32 s = clamp_state(state);
	const uint32 W = f.width;
	const uint32 H = f.height;
	const uint32 background = compose(std::min(settings.background_red, kFlipColourMax),
		std::min(settings.background_green, kFlipColourMax),
		std::min(settings.background_blue, kFlipColourMax));

	const uint32* source = s <= 50 ? f.a : f.b;
	const uint32 k = s <= 50 ? 50 - s : s - 50;
	const uint32 xOffset = std::min(settings.x_offset, kFlipOffsetMax);
	const uint32 yOffset = std::min(settings.y_offset, kFlipOffsetMax);
	const bool scaleX = settings.mode == FLIP_HORIZONTAL || settings.mode == FLIP_BOTH;
	const bool scaleY = settings.mode == FLIP_VERTICAL || settings.mode == FLIP_BOTH;
	// The drawn rectangle; an unknown mode draws nothing.
	uint32 drawnW = scaleX ? uint32((uint64(k) * W) / 50) : W;
	uint32 drawnH = scaleY ? uint32((uint64(k) * H) / 50) : H;
	if (!scaleX && !scaleY)
		drawnW = drawnH = 0;
	const uint32 left = uint32((uint64(W - drawnW) * xOffset) / 100);
	const uint32 top = uint32((uint64(H - drawnH) * yOffset) / 100);

	const bool wholeFrame = f.count >= frame_pixels(f);
	if (!wholeFrame) {
		// Only the covered pixels get the background.
		const transition_frames part = pixel_part(f);
		fill_pixels(part.out, background, part.count);
	}

	scale_walker line(H, drawnH);
	// The drawn rows above the first row filled.
	if (first_row(f) > top)
		line.Skip(std::min(first_row(f) - top, drawnH));
	for (uint32 y = first_row(f); y < end_row(f); y++) {
		uint32* out = row(f.out, W, y);
		if (y < top || y >= top + drawnH) {
			if (wholeFrame)
				fill_pixels(out, background, W);
			continue;
		}
		const uint32* src = row(source, W, scaleY ? line.Value() : y);
		line.Next();
		if (wholeFrame) {
			fill_pixels(out, background, left);
			fill_pixels(out + left + drawnW, background, W - left - drawnW);
		}
		if (!scaleX) {
			copy_pixels(out, src, W);
			continue;
		}
		scale_row(out + left, drawnW, src, W);
	}
}

void copy_frame_overlap(const uint32* src, size_t src_pixels, uint32 src_width,
	uint32 src_height, uint32* dst, uint32 width, uint32 height)
{
	for (uint32 y = 0; y < height; y++) {
		uint32* out = dst + size_t(y) * width;
		size_t have = 0;
		if (y < src_height && src_width > 0) {
			const size_t start = size_t(y) * src_width;
			if (start < src_pixels)
				have = std::min({size_t(src_width), size_t(width), src_pixels - start});
			copy_pixels(out, src + start, have);
		}
		fill_pixels(out + have, 0, width - have);
	}
}
