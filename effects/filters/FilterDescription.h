// A filter kind's description: its parameters and its picture step, which
// reads the values in the description's table order. The node, the tests
// and the benchmarks run a kind only through it.
#pragma once

#include <random>

#include "effects/common/EffectDescription.h"
#include "effects/filters/FilterPictures.h"

// What a filter keeps from one frame step to the next.
struct filter_state {
	filter_scratch scratch;
	kept_frame kept;
	uint64 frame_count = 0;
	std::minstd_rand random;  // never seeded: any sequence will do
};

// The picture step on `frame` with the kind's values (table order; a step
// may change them, as the randomize switches do).
using filter_step = void (*)(const filter_frame& frame, int32* values, filter_state& state);

// What a kind's picture step reads besides the pixel it writes.
enum filter_reach {
	REACH_PIXEL,          // the pixel alone, or pixels it moves
	REACH_NEIGHBOURHOOD,  // the pixels around it
	REACH_EARLIER_FRAMES, // a kept earlier frame
};

struct filter_description {
	effect_description effect;
	filter_step step;
	filter_reach reach;
};
