// A transition kind's description: its parameters ("State (%)" first, as
// every kind has it) and its picture step, which reads the values by their
// parameters' ids.
#pragma once

#include "effects/common/EffectDescription.h"
#include "effects/transitions/TransitionPictures.h"

// The progress every kind has, id 0.
inline constexpr parameter_description kTransitionStateParameter =
	continuous_description(0, "State (%)", "", 0, kTransitionStateMax, 0, UNSIGNED_VALUE);

// What a transition keeps from one frame step to the next.
struct transition_state {
	uint32 random_state = 1;
};

// The picture step: `state` is the progress, `values` the kind's values by
// id (value_count of them; the progress is taken from `state`). It fills
// the rows that `frames` gives and changes `kept` the same way whatever
// those rows are.
using transition_step = void (*)(const transition_frames& frames, uint32 state,
	const int32* values, transition_state& kept);

struct transition_description {
	effect_description effect;
	transition_step step;
};

// Runs the kind's step on `frames`, in bands of rows on the shared slice
// pool unless the frame is small; the pixels and the kept state are those
// of `kind.step` on the whole frame.
void run_transition_step(const transition_description& kind, const transition_frames& frames,
	uint32 state, const int32* values, transition_state& kept);
