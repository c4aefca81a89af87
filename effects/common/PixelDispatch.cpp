/*
 * Picks the pixel code path on first use and keeps it in one atomic, which later calls read and
 * force_portable_pixels overwrites.
 */
#include "effects/common/PixelDispatch.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// -1 until the first call chooses.
std::atomic<int32> sChosen{-1};

pixel_isa processor_best(bool portable)
{
	bool sse2 = false, avx2 = false;
#if defined(__x86_64__) && defined(__GNUC__)
	sse2 = __builtin_cpu_supports("sse2");
	avx2 = __builtin_cpu_supports("avx2");
#endif
	// A forced choice goes in as the variable's own "1", so both take the same route.
	return choose_pixel_isa(portable ? "1" : getenv("KESTREL_PORTABLE"), sse2, avx2);
}

}  // namespace

pixel_isa choose_pixel_isa(const char* portable, bool has_sse2, bool has_avx2)
{
	if (portable != nullptr && strcmp(portable, "1") == 0)
		return PIXELS_PORTABLE;
	if (has_avx2)
		return PIXELS_AVX2;
	return has_sse2 ? PIXELS_SSE2 : PIXELS_PORTABLE;
}

pixel_isa pixel_isa_in_use()
{
	// Relaxed order is enough, since no other data is published along with this number.
	int32 chosen = sChosen.load(std::memory_order_relaxed);
	if (chosen < 0) {
		chosen = processor_best(false);
		sChosen.store(chosen, std::memory_order_relaxed);
	}
	return pixel_isa(chosen);
}

void force_portable_pixels(bool portable)
{
	sChosen.store(processor_best(portable), std::memory_order_relaxed);
}
