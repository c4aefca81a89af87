// The one way the picture steps choose their instructions. Each hot step is
// built twice, for AVX2 and portable (any x86-64 has SSE2, which the
// transitions' lanes use), and every call takes the path chosen once per
// process: the best the processor runs, or the portable code alone when
// the environment has KESTREL_PORTABLE=1 or force_portable_pixels(true)
// was called. Both paths give the same pixels.
#pragma once

#include "platform/support/SupportDefs.h"

enum pixel_isa : int32 {
	PIXELS_PORTABLE = 0,  // plain C++ only
	PIXELS_SSE2 = 1,
	PIXELS_AVX2 = 2,
};

// The path from the environment variable's value (null when unset) and what
// the processor runs: "1" forces the portable path.
pixel_isa choose_pixel_isa(const char* portable, bool has_sse2, bool has_avx2);

// The path in use.
pixel_isa pixel_isa_in_use();
// For tests and benchmarks: force the portable path, or go back to the
// processor's best.
void force_portable_pixels(bool portable);

inline bool pixels_use(pixel_isa isa) { return pixel_isa_in_use() >= isa; }

// PIXEL_STEP(name, (parameters), (arguments)) { body } defines the step
// `name` with the body built twice, everything it calls built in, and the
// call dispatched between them.
#if defined(__x86_64__) && defined(__GNUC__)
#define PIXEL_STEP(name, parameters, arguments) \
	static inline __attribute__((always_inline)) void name##_body parameters; \
	__attribute__((target("avx2"), flatten)) static void name##_avx2 parameters \
	{ \
		name##_body arguments; \
	} \
	__attribute__((flatten)) static void name##_portable parameters { name##_body arguments; } \
	void name parameters \
	{ \
		if (pixels_use(PIXELS_AVX2)) \
			name##_avx2 arguments; \
		else \
			name##_portable arguments; \
	} \
	static inline __attribute__((always_inline)) void name##_body parameters
#else
#define PIXEL_STEP(name, parameters, arguments) void name parameters
#endif
