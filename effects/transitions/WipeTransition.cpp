/*
 * Describes a transition drawn by wipe_picture, with one choice among four directions that starts
 * at right to left; the lambda leaves its transition_state argument unused.
 */
#include "effects/transitions/WipeTransition.h"

namespace {

const effect_parameter_item kWipeModes[] = {
	{0, "Right => Left"}, {1, "Left => Right"}, {2, "Top => Bottom"}, {3, "Bottom => Top"}};
const parameter_description kParameters[] = {
	kTransitionStateParameter,
	discrete_description(1, "Mode", "", kWipeModes, WIPE_RIGHT_TO_LEFT),
};

}  // namespace

const transition_description wipe_transition = {
	describe_effect("WipeTransition", kParameters),
	[](const transition_frames& f, uint32 s, const int32* v, transition_state&) {
		wipe_picture(f, s, uint32(v[1]));
	}};
