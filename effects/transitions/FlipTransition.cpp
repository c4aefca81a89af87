/*
 * Describes the flip to the code shared by the transitions: its parameters, and a step that passes
 * their values on to flip_picture. Progress arrives separately from the other values, and the step
 * leaves the kept state alone.
 */
#include "effects/transitions/FlipTransition.h"

namespace {

const effect_parameter_item kFlipModes[] = {{0, "Horizontal"}, {1, "Vertical"}, {2, "Both"}};
// The parameters by id, which is also where the step finds each value.
enum flip_id : int32 {
	// Ids start at 1 because 0 belongs to the progress parameter.
	FLIP_MODE = 1, X_OFFSET = 2, Y_OFFSET = 3, BACKGROUND_RED = 4, BACKGROUND_GREEN = 5,
	BACKGROUND_BLUE = 6,
};
// List order is free of id order: the mode comes last here yet has id 1.
const parameter_description kParameters[] = {
	kTransitionStateParameter,
	continuous_description(X_OFFSET, "X offset (%)", "", 0, kFlipOffsetMax, 50, UNSIGNED_VALUE),
	continuous_description(Y_OFFSET, "Y offset (%)", "", 0, kFlipOffsetMax, 50, UNSIGNED_VALUE),
	continuous_description(BACKGROUND_RED, "Background Redness", "", 0, kFlipColourMax, 0,
		UNSIGNED_VALUE),
	continuous_description(BACKGROUND_GREEN, "Background Greeness", "", 0, kFlipColourMax, 0,
		UNSIGNED_VALUE),
	continuous_description(BACKGROUND_BLUE, "Background Blueness", "", 0, kFlipColourMax, 0,
		UNSIGNED_VALUE),
	discrete_description(FLIP_MODE, "Mode", "", kFlipModes, FLIP_HORIZONTAL),
};

}  // namespace

const transition_description flip_transition = {
	describe_effect("FlipTransition", kParameters),
	[](const transition_frames& f, uint32 s, const int32* v, transition_state&) {
		// The braces fill the settings by position, so their order matters.
		flip_picture(f, s, {uint32(v[FLIP_MODE]), uint32(v[X_OFFSET]), uint32(v[Y_OFFSET]),
			uint32(v[BACKGROUND_RED]), uint32(v[BACKGROUND_GREEN]), uint32(v[BACKGROUND_BLUE])});
	}};
