// Slow, literal versions of the seven picture steps, one output pixel at a
// time, with every read checked. The fast steps are compared against them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/transitions/TransitionPictures.h"

namespace transition_reference {

// Gives the output pixel that a transition must produce from two frames of equal size and a
// progress of 0 to 100, and starts the fast step of the same kind. A caller hands one params to
// run_picture() for the whole picture and to expected() for each pixel, then compares the two.
// Kinds that move or scale a picture read through frame::at(), which reports a coordinate outside
// the frame as a test failure.
enum kind { CROSS_FADER, DISOLVE, FLIP, GRADIENT, SWAP, VENETIAN_STRIPES, WIPE, KIND_COUNT };

struct params {
	uint32 state = 0;
	uint32 mode = 0;
	uint32 feather = 0;
	uint32 stripes = 10;
	flip_settings flip{0, 50, 50, 0, 0, 0};
};

struct frame {
	uint32 width = 0;
	uint32 height = 0;
	std::vector<uint32> pixels;
	frame() = default;
	frame(uint32 w, uint32 h, uint32 fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
	uint32 at(int64_t x, int64_t y) const
	{
		// A read outside the frame is a fault of the step under test.
		if (x < 0 || y < 0 || x >= int64_t(width) || y >= int64_t(height)) {
			ADD_FAILURE() << "expected pixel taken from outside the frame: " << x << "," << y;
			return 0xdeadbeef;
		}
		return pixels[size_t(y) * width + size_t(x)];
	}
};

inline uint32 R(uint32 p) { return (p >> 16) & 255; }
inline uint32 G(uint32 p) { return (p >> 8) & 255; }
inline uint32 B(uint32 p) { return p & 255; }
// The top byte comes out zero, so blended and background pixels lose it, while kinds that copy a
// pixel keep the source's top byte.
inline uint32 compose(uint32 r, uint32 g, uint32 b) { return r * 65536 + g * 256 + b; }

// The expected output pixel at (x, y), or `keep` where the step writes nothing.
inline uint32 expected(kind k, const params& p, const frame& a, const frame& b, uint32 x, uint32 y,
	uint32 keep)
{
	const uint32 W = a.width, H = a.height;
	const uint32 s = std::min(p.state, 100u);
	const size_t i = size_t(y) * W + x;
	switch (k) {
		case CROSS_FADER: {
			uint32 A = a.pixels[i], Bp = b.pixels[i];
			return compose((R(A) * (100 - s) + R(Bp) * s) / 100, (G(A) * (100 - s) + G(Bp) * s) / 100,
				(B(A) * (100 - s) + B(Bp) * s) / 100);
		}
		case DISOLVE:
			return keep;  // random; checked apart
		case GRADIENT: {
			uint32 F = std::min(p.feather, 100u);
			uint32 A = a.pixels[i], Bp = b.pixels[i];
			uint32 g = ((F + 100) * s) / 100;
			// Without this a black pixel would switch to b at state 0 when there is no feather,
			// since L, T and F would all be 0.
			if (g == 0)
				return A;
			uint32 T = (g * 255) / 100;
			uint32 L = (R(A) + G(A) + B(A)) / 3;
			if (L > T)
				return A;
			uint32 d = T - L;
			// A feather of 0 always ends here, which keeps the divisions below from dividing by
			// zero. With F = 20 and s = 50, T is 153, so L = 140 gives d = 13 and a blend of 13/20
			// of b.
			if (d >= F)
				return Bp;
			return compose((R(A) * (F - d)) / F + (R(Bp) * d) / F, (G(A) * (F - d)) / F + (G(Bp) * d) / F,
				(B(A) * (F - d)) / F + (B(Bp) * d) / F);
		}
		case SWAP: {
			int64_t e = (int64_t(100 - s) * W) / 100;
			if (s <= 50) {
				if (x < e)
					return a.at(x + W - e, y);
				// An odd width can put e below the middle: W = 5 and s = 50 give e = 2, and x = 2
				// would read column -1 without the clamp.
				return b.at(std::max<int64_t>(int64_t(x) - (W - e), 0), y);
			}
			if (x < e)
				return a.at(x + e, std::max<int64_t>(int64_t(y) - 1, 0));
			return b.at(x - e, std::min<int64_t>(y + 1, H - 1));
		}
		case WIPE: {
			switch (p.mode) {
				case 0: {
					// With W = 320 and s = 25, q is 80: column 239 shows column 319 of a, and
					// column 240 shows column 0 of b.
					uint32 q = s * W / 100;
					return x + q < W ? a.at(x + q, y) : b.at(x + q - W, y);
				}
				case 1: {
					uint32 q = s * W / 100;
					return x >= q ? a.at(x - q, y) : b.at(int64_t(x) - q + W, y);
				}
				case 2: {
					uint32 q = s * H / 100;
					return y + q < H ? a.at(x, y + q) : b.at(x, y + q - H);
				}
				case 3: {
					uint32 q = s * H / 100;
					return y >= q ? a.at(x, y - q) : b.at(x, int64_t(y) - q + H);
				}
				default:
					return a.at(x, y);
			}
		}
		case VENETIAN_STRIPES: {
			uint32 n = std::clamp(p.stripes, 1u, 20u);
			if (p.mode == 0) {
				// At least one row, or the modulo would divide by zero when there are more stripes
				// than rows.
				uint32 h = std::max(H / n, 1u);
				return (y % h) < (h * s) / 100 ? b.at(x, y) : a.at(x, y);
			}
			if (p.mode == 1) {
				uint32 w = std::max(W / n, 1u);
				return (x % w) < (w * s) / 100 ? b.at(x, y) : a.at(x, y);
			}
			return a.at(x, y);
		}
		case FLIP: {
			const flip_settings& f = p.flip;
			uint32 bg = compose(std::min(f.background_red, 255u), std::min(f.background_green, 255u),
				std::min(f.background_blue, 255u));
			const frame& S = s <= 50 ? a : b;
			uint32 k2 = s <= 50 ? 50 - s : s - 50;
			uint32 w2 = k2 * W / 50, h2 = k2 * H / 50;
			uint32 X = ((W - w2) * std::min(f.x_offset, 100u)) / 100;
			uint32 Y = ((H - h2) * std::min(f.y_offset, 100u)) / 100;
			// Maps the first and last shrunken column to the first and last source column: W = 320
			// and w2 = 160 take j = 159 to 319. A width of 1 would divide by zero, so it reads
			// column 0.
			auto mapc = [&](uint32 j) { return w2 > 1 ? (j * (W - 1)) / (w2 - 1) : 0u; };
			auto mapr = [&](uint32 j) { return h2 > 1 ? (j * (H - 1)) / (h2 - 1) : 0u; };
			bool inX = x >= X && x < X + w2;
			bool inY = y >= Y && y < Y + h2;
			switch (f.mode) {
				case 0:
					return inX ? S.at(mapc(x - X), y) : bg;
				case 1:
					return inY ? S.at(x, mapr(y - Y)) : bg;
				case 2:
					return inX && inY ? S.at(mapc(x - X), mapr(y - Y)) : bg;
				default:
					return bg;
			}
		}
		default:
			return keep;
	}
}

inline bool pixel_by_pixel(kind k) { return k == CROSS_FADER || k == DISOLVE || k == GRADIENT; }

// Runs the fast step of kind `k` on full frames; `seed` is used by Disolve only.
inline void run_picture(kind k, const params& p, const transition_frames& f, uint32 seed = 1)
{
	switch (k) {
		case CROSS_FADER: cross_fader_picture(f, p.state); break;
		case DISOLVE: disolve_picture(f, p.state, seed); break;
		case FLIP: flip_picture(f, p.state, p.flip); break;
		case GRADIENT: gradient_picture(f, p.state, p.feather); break;
		case SWAP: swap_picture(f, p.state); break;
		case VENETIAN_STRIPES: venetian_stripes_picture(f, p.state, p.mode, p.stripes); break;
		case WIPE: wipe_picture(f, p.state, p.mode); break;
		default: break;
	}
}

}  // namespace transition_reference
