/*
 * Converts limited-range 4:2:0 pictures to 32-bit RGB in 16.16 fixed point. For each row, an AVX2
 * routine takes as many blocks of sixteen pixels as fit and the portable loop finishes from the
 * column it returns, or does the whole row when AVX2 is off. Both use the same constants and the
 * same order of rounding and clamping, so a change to one must be made in the other. The choice
 * between them is held in one process-wide atomic, settled on first use.
 */
#include "platform/mediafile/YuvToRgb.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KESTREL_VECTOR_CONVERSIONS 1
#endif

namespace {

// Luma 16..235 and chroma 16..240, in 16.16 fixed point.
constexpr int32 kLuma = 76309;     // 255 / 219
// Half of 1 << 16. Added once to the luma term, it makes the later shift by 16 round to nearest
// instead of down.
constexpr int32 kHalf = 1 << 15;

// The chroma terms of a matrix, each x 255 / 224.
struct ChromaTerms {
	// The green factors are stored positive, and the code that uses them subtracts them.
	int32 redV, greenU, greenV, blueU;
};
// For example 1.402 x 255 / 224 x 65536 is 104597.
constexpr ChromaTerms kBT601 = {104597, 25675, 53279, 132201};  // 1.402, 0.344136, 0.714136, 1.772
constexpr ChromaTerms kBT709 = {117489, 13975, 34925, 138438};  // 1.5748, 0.187324, 0.468124, 1.8556

const ChromaTerms& terms_of(YuvMatrix matrix)
{
	return matrix == YuvMatrix::BT709 ? kBT709 : kBT601;
}

// Takes a sum that already holds kHalf. The shift keeps the sign, so a value below black comes out
// negative and is clamped to 0 rather than wrapping to a bright one.
inline uint32 clamp_channel(int32 value)
{
	value >>= 16;
	return uint32(value < 0 ? 0 : value > 255 ? 255 : value);
}

inline uint32 pixel(int32 luma, int32 red, int32 green, int32 blue)
{
	return 0xFF000000u | clamp_channel(luma + red) << 16 | clamp_channel(luma + green) << 8
		| clamp_channel(luma + blue);
}

// -1 until the first call asks the processor and the environment.
std::atomic<int32> sVector{-1};

// Pixels [x, width) of one row.
void row_portable(const uint8* lumaRow, const uint8* uRow, const uint8* vRow, int32 x, int32 width,
	uint32* out, const ChromaTerms& k)
{
	// x must start even, since each step covers the two pixels that share a chroma sample. With
	// width 5 the last step has x = 4, uses chroma sample 2 and writes one pixel.
	for (; x < width; x += 2) {
		const int32 cu = int32(uRow[x >> 1]) - 128, cv = int32(vRow[x >> 1]) - 128;
		const int32 red = k.redV * cv, green = -k.greenU * cu - k.greenV * cv, blue = k.blueU * cu;
		// With neutral chroma, luma 16 gives 32768 >> 16 = 0, and luma 235 gives (219 x 76309 +
		// 32768) >> 16 = 255.
		out[x] = pixel((int32(lumaRow[x]) - 16) * kLuma + kHalf, red, green, blue);
		if (x + 1 < width)
			out[x + 1] = pixel((int32(lumaRow[x + 1]) - 16) * kLuma + kHalf, red, green, blue);
	}
}

#if KESTREL_VECTOR_CONVERSIONS
__attribute__((target("avx2"))) inline __m256i channels(__m256i luma, __m256i term)
{
	// The arithmetic shift keeps negative sums negative for the clamp. Without the clamp, a
	// channel's extra bits would spill into its neighbours when pixels() combines them.
	const __m256i value = _mm256_srai_epi32(_mm256_add_epi32(luma, term), 16);
	return _mm256_min_epi32(_mm256_max_epi32(value, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

__attribute__((target("avx2"))) inline __m256i pixels(__m256i luma, __m256i red, __m256i green,
	__m256i blue)
{
	const __m256i r = _mm256_slli_epi32(channels(luma, red), 16);
	const __m256i g = _mm256_slli_epi32(channels(luma, green), 8);
	return _mm256_or_si256(_mm256_or_si256(r, g),
		_mm256_or_si256(channels(luma, blue), _mm256_set1_epi32(int32(0xFF000000u))));
}

// Sixteen pixels at a time, the same arithmetic as the portable code; the
// pixels it leaves are the portable code's. Returns the first one left.
__attribute__((target("avx2"))) int32 row_avx2(const uint8* lumaRow, const uint8* uRow,
	const uint8* vRow, int32 width, uint32* out, const ChromaTerms& k)
{
	// Eight chroma samples serve sixteen pixels, so these index lists repeat each one twice:
	// samples 0 to 3 for the first eight pixels, 4 to 7 for the rest.
	const __m256i firstHalf = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
	const __m256i secondHalf = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
	const __m256i bias = _mm256_set1_epi32(128), black = _mm256_set1_epi32(16);
	int32 x = 0;
	// A pass reads 16 luma bytes and 8 from each chroma row, so the bound keeps the loads inside
	// the rows. Width 20 gets one pass and returns 16, leaving four pixels.
	for (; x + 16 <= width; x += 16) {
		const __m256i cu = _mm256_sub_epi32(_mm256_cvtepu8_epi32(
			_mm_loadl_epi64(reinterpret_cast<const __m128i*>(uRow + (x >> 1)))), bias);
		const __m256i cv = _mm256_sub_epi32(_mm256_cvtepu8_epi32(
			_mm_loadl_epi64(reinterpret_cast<const __m128i*>(vRow + (x >> 1)))), bias);
		const __m256i red = _mm256_mullo_epi32(cv, _mm256_set1_epi32(k.redV));
		const __m256i green = _mm256_sub_epi32(
			_mm256_mullo_epi32(cu, _mm256_set1_epi32(-k.greenU)),
			_mm256_mullo_epi32(cv, _mm256_set1_epi32(k.greenV)));
		const __m256i blue = _mm256_mullo_epi32(cu, _mm256_set1_epi32(k.blueU));
		const __m128i y16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lumaRow + x));
		const __m256i scale = _mm256_set1_epi32(kLuma), half = _mm256_set1_epi32(kHalf);
		const __m256i y0 = _mm256_add_epi32(_mm256_mullo_epi32(
			_mm256_sub_epi32(_mm256_cvtepu8_epi32(y16), black), scale), half);
		// The widening takes the low eight bytes, so the upper eight luma samples are shifted down
		// first.
		const __m256i y1 = _mm256_add_epi32(_mm256_mullo_epi32(
			_mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_srli_si128(y16, 8)), black), scale), half);
		_mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
			pixels(y0, _mm256_permutevar8x32_epi32(red, firstHalf),
				_mm256_permutevar8x32_epi32(green, firstHalf),
				_mm256_permutevar8x32_epi32(blue, firstHalf)));
		_mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8),
			pixels(y1, _mm256_permutevar8x32_epi32(red, secondHalf),
				_mm256_permutevar8x32_epi32(green, secondHalf),
				_mm256_permutevar8x32_epi32(blue, secondHalf)));
	}
	return x;
}
#endif

}  // namespace

// Threads that race on the first call each work out the answer from the same processor and
// environment and store it, so relaxed ordering is enough. Later changes to the environment
// variable have no effect until the choice is reset.
bool vector_conversions()
{
	int32 chosen = sVector.load(std::memory_order_relaxed);
	if (chosen < 0) {
		const char* portable = getenv("KESTREL_PORTABLE");
		chosen = 0;
#if KESTREL_VECTOR_CONVERSIONS
		// Just the exact value "1" turns AVX2 off; "0" or "yes" leaves it to the processor check.
		chosen = (portable == nullptr || strcmp(portable, "1") != 0)
			&& __builtin_cpu_supports("avx2");
#endif
		sVector.store(chosen, std::memory_order_relaxed);
	}
	return chosen != 0;
}

// Going back to -1 makes vector_conversions() decide afresh. Passing true therefore cannot force
// AVX2 onto a processor without it or override the environment, while false always ends with 0
// stored.
void use_vector_conversions(bool vector)
{
	sVector.store(-1, std::memory_order_relaxed);
	if (!vector || !vector_conversions())
		sVector.store(0, std::memory_order_relaxed);
}

// The portable row's arithmetic for a single pixel; y = 235 with u = v = 128 gives 0xFFFFFFFF.
uint32 yuv_to_rgb32(uint8 y, uint8 u, uint8 v, YuvMatrix matrix)
{
	const ChromaTerms& k = terms_of(matrix);
	const int32 cu = int32(u) - 128, cv = int32(v) - 128;
	return pixel((int32(y) - 16) * kLuma + kHalf, k.redV * cv, -k.greenU * cu - k.greenV * cv,
		k.blueU * cu);
}

// The plane and destination pointers stand for row 0 even when firstRow is not 0. A range may
// begin on an odd row, because row >> 1 finds the chroma row: rows 6 and 7 both use chroma row 3.
void yuv420_to_rgb32_rows(const uint8* y, int yStride, const uint8* u, int uStride,
	const uint8* v, int vStride, int32 width, int32 firstRow, int32 endRow, uint8* dst,
	int dstStride, YuvMatrix matrix)
{
	const ChromaTerms& k = terms_of(matrix);
	const bool vector = vector_conversions();
	for (int32 row = firstRow; row < endRow; row++) {
		// Widened before multiplying, so the offset of a far row does not overflow 32 bits.
		const uint8* lumaRow = y + intptr_t(yStride) * row;
		const uint8* uRow = u + intptr_t(uStride) * (row >> 1);
		const uint8* vRow = v + intptr_t(vStride) * (row >> 1);
		uint32* out = reinterpret_cast<uint32*>(dst + intptr_t(dstStride) * row);
		int32 x = 0;
#if KESTREL_VECTOR_CONVERSIONS
		if (vector)
			x = row_avx2(lumaRow, uRow, vRow, width, out, k);
#endif
		row_portable(lumaRow, uRow, vRow, x, width, out, k);
	}
	(void)vector;
}
