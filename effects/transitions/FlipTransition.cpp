/*
 * Describes a transition with a mode, two offsets and a background colour, gathered by the step
 * into one argument for flip_picture.
 */
#include "effects/transitions/FlipTransition.h"

namespace {

const effect_parameter_item kFlipModes[] = {{0, "Horizontal"}, {1, "Vertical"}, {2, "Both"}};
const parameter_description kParameters[] = {
	kTransitionStateParameter,
	continuous_description(2, "X offset (%)", "", 0, kFlipOffsetMax, 50, UNSIGNED_VALUE),
	continuous_description(3, "Y offset (%)", "", 0, kFlipOffsetMax, 50, UNSIGNED_VALUE),
	continuous_description(4, "Background Redness", "", 0, kFlipColourMax, 0, UNSIGNED_VALUE),
	continuous_description(5, "Background Greeness", "", 0, kFlipColourMax, 0, UNSIGNED_VALUE),
	continuous_description(6, "Background Blueness", "", 0, kFlipColourMax, 0, UNSIGNED_VALUE),
	discrete_description(1, "Mode", "", kFlipModes, FLIP_HORIZONTAL),
};

}  // namespace

const transition_description flip_transition = {
	describe_effect("FlipTransition", kParameters),
	[](const transition_frames& f, uint32 s, const int32* v, transition_state&) {
		// Values are indexed by table position, not by id: Mode has id 1 but stands last, so it is
		// v[6], while v[1] is the X offset with id 2.
		flip_picture(f, s, {uint32(v[6]), uint32(v[1]), uint32(v[2]), uint32(v[3]), uint32(v[4]), uint32(v[5])});
	}};
