// A filter kind's description: its parameters and its picture step, which
// reads the values by their parameters' ids. The node, the tests
// and the benchmarks run a kind only through it.
#pragma once

#include <memory>
#include <random>
#include <vector>

#include "effects/common/EffectDescription.h"
#include "effects/filters/FilterPictures.h"

struct filter_band_space;

// What a filter keeps from one frame step to the next.
struct filter_state {
	filter_scratch scratch;
	kept_frame kept;
	uint64 frame_count = 0;
	std::minstd_rand random;  // never seeded: any sequence will do
	// Memory of each band, for the kinds whose bands work on copies.
	std::vector<std::unique_ptr<filter_band_space>> bands;

	filter_state();
	~filter_state();
	filter_state(filter_state&&);
	filter_state& operator=(filter_state&&);
};

// The picture step on `frame` with the kind's values (by id; a step
// may change them, as the randomize switches do).
using filter_step = void (*)(const filter_frame& frame, int32* values, filter_state& state);

// What a kind's picture step reads besides the pixel it writes.
enum filter_reach {
	REACH_PIXEL,          // the pixel alone, or pixels it moves
	REACH_NEIGHBOURHOOD,  // the pixels around it
	REACH_EARLIER_FRAMES, // a kept earlier frame
};

// One horizontal band of a frame: lines first_line .. end_line - 1 (lines
// of `width` words, the last band running to the frame's last word), as a
// frame of its own that starts at word `first_word` of the whole.
struct filter_band {
	filter_frame frame;
	size_t first_word;
	uint32 first_line;
	uint32 end_line;
};

// How a kind's step runs in bands on several threads at once, giving the
// pixels of the whole step.
enum band_kind {
	BANDS_WHOLE,   // the step runs whole
	BANDS_PIXELS,  // the step on each band's own frame
	BANDS_HALO,    // the step on a copy of each band's rows with the rows around it
	BANDS_CUSTOM,  // `before`, `band` on each band, `after`
};

struct filter_bands {
	band_kind kind = BANDS_WHOLE;
	// Lines a band starts at a multiple of (null: any line).
	uint32 (*alignment)(const int32* values) = nullptr;
	// BANDS_HALO: rows above and below a band that its rows read.
	uint64 (*halo)(const int32* values) = nullptr;
	// BANDS_CUSTOM: once before the bands (values the step changes, kept
	// frames), each band (touching nothing of the state but its own band's
	// words), once after them. Null: nothing.
	void (*before)(const filter_frame& frame, int32* values, filter_state& state) = nullptr;
	void (*band)(const filter_frame& frame, const filter_band& band, const int32* values,
		filter_state& state) = nullptr;
	void (*after)(filter_state& state) = nullptr;
};

struct filter_description {
	effect_description effect;
	filter_step step;
	filter_reach reach;
	filter_bands bands = {};
	// A step of a few operations a pixel, bound by memory: whole on its
	// caller's thread it is faster than in bands, which only move the
	// frame between the cores' caches.
	bool memory_bound = false;
};

// Runs the kind's step on `frame`, in bands on the shared slice pool where
// the kind allows it and the frame is large enough; the pixels, values and
// state are those of `kind.step` on the whole frame.
void run_filter_step(const filter_description& kind, const filter_frame& frame, int32* values,
	filter_state& state);
