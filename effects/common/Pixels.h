// Channel access and small arithmetic helpers of the picture steps of the
// filters and the transitions.
#pragma once

#include <cstddef>

#include "platform/support/SupportDefs.h"

namespace pixels {

inline uint32 red_of(uint32 p) { return (p >> 16) & 0xff; }
inline uint32 green_of(uint32 p) { return (p >> 8) & 0xff; }
inline uint32 blue_of(uint32 p) { return p & 0xff; }
// A pixel from three channel values 0..255, fourth byte 0.
inline uint32 compose(uint32 r, uint32 g, uint32 b) { return (r << 16) | (g << 8) | b; }

inline int64 clamp64(int64 v, int64 lo, int64 hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline uint32 clamp_channel(int64 v) { return uint32(clamp64(v, 0, 255)); }
// |a - b| for channel values; as a signed difference, which vectorises to
// fewer steps than a comparison.
inline uint32 absdiff(uint32 a, uint32 b)
{
	const int32 d = int32(a) - int32(b);
	return uint32(d < 0 ? -d : d);
}

// Exact v / d for 1 <= d and v * d < 2^32 / d (all sums of the blur and
// the blends, a channel times a weight of at most 100 divided by 1 to 100),
// as one multiply.
struct small_divider {
	uint64 factor;
	explicit small_divider(uint32 d) : factor((uint64(1) << 32) / d + 1) {}
	uint32 operator()(uint32 v) const { return uint32((uint64(v) * factor) >> 32); }
};

// v / n for v up to 255 * n and n up to 201 (a window sum of the blur) in
// 16-bit steps: h = ((v + bias) * factor) >> 16, a high multiply, then
// h >> shift taken as (h * scale) >> 8 with scale = 2^(8 - shift), whose
// product fits 16 bits because h < 256 * 2^shift. shift = floor(log2 n), so
// factor, 2^(16 + shift) / n, fits 16 bits: rounded up when its error is at
// most 2^shift, otherwise rounded down with v taken one higher (the usual
// pair of methods for division by a constant; one of them is exact for all
// 16-bit v).
struct box_divider {
	uint16 bias;
	uint16 factor;
	uint16 scale;
	explicit box_divider(uint32 n)
	{
		uint32 shift = 0;
		while ((2u << shift) <= n)
			shift++;
		const uint64 one = uint64(1) << (16 + shift);
		const uint64 down = (one - 1) / n;
		const uint64 up = down + 1;
		const bool round_up = up < 65536 && up * n - one <= (uint64(1) << shift);
		bias = round_up ? 0 : 1;
		factor = uint16(round_up ? up : down);
		scale = uint16(256u >> shift);
	}
	uint32 operator()(uint32 v) const
	{
		const uint16 high = uint16(((v + bias) * factor) >> 16);
		return uint16(high * scale) >> 8;
	}
};

// v / 100 for v up to 25500 (a channel times a weight of at most 100).
inline uint32 div100(uint32 v) { return (v * 5243u) >> 19; }

// Applies a per-channel table to every pixel: red through `r`, green
// through `g`, blue through `b`; the fourth byte becomes 0.
inline void apply_channel_tables(uint32* p, size_t count, const uint8* r, const uint8* g,
	const uint8* b)
{
	for (size_t i = 0; i < count; i++) {
		const uint32 v = p[i];
		p[i] = compose(r[red_of(v)], g[green_of(v)], b[blue_of(v)]);
	}
}

}  // namespace pixels
