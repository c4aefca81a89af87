#include "platform/mediafile/RgbToYuv.h"

#include "platform/mediafile/YuvToRgb.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Left undefined on other targets, where #if reads it as 0 and the portable loop converts whole
// rows.
#define KESTREL_VECTOR_CONVERSIONS 1
#endif

namespace {

// Luma 16..235 and chroma 16..240, in 16.16 fixed point (the luma terms
// sum to 219 / 255, each chroma row's negative terms to its positive one,
// 224 / 510, so that grey has no chroma).
struct MatrixTerms {
	int32 yr, yg, yb;
	int32 ur, ug, ub;
	int32 vr, vg, vb;
};
constexpr MatrixTerms kBT601 = {16829, 33039, 6416, 9714, 19070, 28784, 28784, 24103, 4681};
constexpr MatrixTerms kBT709 = {11966, 40254, 4064, 6596, 22188, 28784, 28784, 26145, 2639};
constexpr int32 kOne = 1 << 16;
// The half added to each offset makes the truncating shift round to nearest.
constexpr int32 kLumaBias = 16 * kOne + kOne / 2;
constexpr int32 kChromaBias = 128 * kOne + kOne / 2;

inline int32 red(uint32 p) { return int32(p >> 16 & 0xFF); }
inline int32 green(uint32 p) { return int32(p >> 8 & 0xFF); }
inline int32 blue(uint32 p) { return int32(p & 0xFF); }

inline uint8 luma(uint32 p, const MatrixTerms& k)
{
	return uint8((k.yr * red(p) + k.yg * green(p) + k.yb * blue(p) + kLumaBias) >> 16);
}

// A chroma sample from the sums of `n` pixels' channels (n is 1, 2 or 4);
// the value is positive before the division, so it rounds to nearest.
inline uint8 chroma(int32 r, int32 g, int32 b, int32 kr, int32 kg, int32 kb, int32 n)
{
	// The bias is scaled by n because the channels are sums, not means. Four pure blue pixels give
	// 28784 * 1020 + 4 * kChromaBias = 63045184, well inside int32, and >> 18 (16 fraction bits
	// plus 2 for the four pixels) makes 240.
	const int32 value = kr * r + kg * g + kb * b + kChromaBias * n;
	return uint8(n == 4 ? value >> 18 : value / (kOne * n));
}

// Pixels [x, width) of a row and the one below it (`bottom` null for a last
// row of its own).
void rows_portable(const uint32* top, const uint32* bottom, int32 x, int32 width, uint8* yTop,
	uint8* yBottom, uint8* uRow, uint8* vRow, const MatrixTerms& k)
{
	for (; x < width; x += 2) {
		const int32 columns = x + 1 < width ? 2 : 1;
		int32 r = 0, g = 0, b = 0;
		for (int32 i = 0; i < columns; i++) {
			yTop[x + i] = luma(top[x + i], k);
			r += red(top[x + i]);
			g += green(top[x + i]);
			b += blue(top[x + i]);
			if (bottom != nullptr) {
				yBottom[x + i] = luma(bottom[x + i], k);
				r += red(bottom[x + i]);
				g += green(bottom[x + i]);
				b += blue(bottom[x + i]);
			}
		}
		const int32 n = (bottom != nullptr ? 2 : 1) * columns;
		uRow[x >> 1] = chroma(r, g, b, -k.ur, -k.ug, k.ub, n);
		vRow[x >> 1] = chroma(r, g, b, k.vr, -k.vg, -k.vb, n);
	}
}

#if KESTREL_VECTOR_CONVERSIONS
struct Channels {
	__m256i r, g, b;
};

__attribute__((target("avx2"))) inline Channels channels_of(const uint32* p)
{
	const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
	const __m256i mask = _mm256_set1_epi32(0xFF);
	return {_mm256_and_si256(_mm256_srli_epi32(v, 16), mask),
		_mm256_and_si256(_mm256_srli_epi32(v, 8), mask), _mm256_and_si256(v, mask)};
}

__attribute__((target("avx2"))) inline __m256i weigh(const Channels& c, int32 kr, int32 kg,
	int32 kb, int32 bias)
{
	return _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(c.r, _mm256_set1_epi32(kr)),
		_mm256_mullo_epi32(c.g, _mm256_set1_epi32(kg))),
		_mm256_add_epi32(_mm256_mullo_epi32(c.b, _mm256_set1_epi32(kb)), _mm256_set1_epi32(bias)));
}

// Eight 32-bit values (each 0..255) to eight bytes.
__attribute__((target("avx2"))) inline void store8(__m256i v, uint8* out)
{
	// The packs work within each 128-bit half, so the halves are joined again at the end.
	const __m256i words = _mm256_packus_epi32(v, v);  // 0-3 0-3 | 4-7 4-7
	const __m256i bytes = _mm256_packus_epi16(words, words);
	const __m128i low = _mm256_castsi256_si128(bytes), high = _mm256_extracti128_si256(bytes, 1);
	_mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(low, high));
}

// Four 32-bit values in lanes 0, 1, 4, 5 (each 0..255) to four bytes.
__attribute__((target("avx2"))) inline void store4(__m256i v, uint8* out)
{
	const __m256i packed = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 1, 4, 5, 0, 1, 4, 5));
	const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(packed),
		_mm256_castsi256_si128(packed));
	const int32 bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
	__builtin_memcpy(out, &bytes, 4);
}

// Eight columns of two rows at a time, the same arithmetic as the portable
// code. Returns the first column left.
__attribute__((target("avx2"))) int32 rows_avx2(const uint32* top, const uint32* bottom,
	int32 width, uint8* yTop, uint8* yBottom, uint8* uRow, uint8* vRow, const MatrixTerms& k)
{
	int32 x = 0;
	for (; x + 8 <= width; x += 8) {
		const Channels a = channels_of(top + x), b = channels_of(bottom + x);
		store8(_mm256_srli_epi32(weigh(a, k.yr, k.yg, k.yb, kLumaBias), 16), yTop + x);
		store8(_mm256_srli_epi32(weigh(b, k.yr, k.yg, k.yb, kLumaBias), 16), yBottom + x);
		// Sums of each 2 x 2 block in lanes 0, 1, 4, 5.
		const Channels sum = {_mm256_hadd_epi32(_mm256_add_epi32(a.r, b.r), a.r),
			_mm256_hadd_epi32(_mm256_add_epi32(a.g, b.g), a.g),
			_mm256_hadd_epi32(_mm256_add_epi32(a.b, b.b), a.b)};
		store4(_mm256_srli_epi32(weigh(sum, -k.ur, -k.ug, k.ub, 4 * kChromaBias), 18), uRow + (x >> 1));
		store4(_mm256_srli_epi32(weigh(sum, k.vr, -k.vg, -k.vb, 4 * kChromaBias), 18), vRow + (x >> 1));
	}
	return x;
}
#endif

}  // namespace

void rgb32_to_yuv420_rows(const uint8* src, int srcStride, int32 width, int32 firstRow,
	int32 endRow, uint8* y, int yStride, uint8* u, int uStride, uint8* v, int vStride,
	YuvMatrix matrix)
{
	const MatrixTerms& k = matrix == YuvMatrix::BT709 ? kBT709 : kBT601;
	const bool vector = vector_conversions();
	for (int32 row = firstRow; row < endRow; row += 2) {
		const bool pair = row + 1 < endRow;
		const uint32* top = reinterpret_cast<const uint32*>(src + intptr_t(srcStride) * row);
		const uint32* bottom = pair
			? reinterpret_cast<const uint32*>(src + intptr_t(srcStride) * (row + 1)) : nullptr;
		uint8* yTop = y + intptr_t(yStride) * row;
		uint8* yBottom = pair ? y + intptr_t(yStride) * (row + 1) : nullptr;
		uint8* uRow = u + intptr_t(uStride) * (row >> 1);
		uint8* vRow = v + intptr_t(vStride) * (row >> 1);
		int32 x = 0;
#if KESTREL_VECTOR_CONVERSIONS
		if (vector && pair)
			x = rows_avx2(top, bottom, width, yTop, yBottom, uRow, vRow, k);
#endif
		rows_portable(top, bottom, x, width, yTop, yBottom, uRow, vRow, k);
	}
	(void)vector;
}
