#include "effects/transitions/WipeTransition.h"

namespace {

const effect_parameter_item kWipeModes[] = {
	{0, "Right => Left"}, {1, "Left => Right"}, {2, "Top => Bottom"}, {3, "Bottom => Top"}};
// The parameters by id, which is also where the step finds each value.
enum wipe_id : int32 { WIPE_MODE = 1 };
const parameter_description kParameters[] = {
	kTransitionStateParameter,
	discrete_description(WIPE_MODE, "Mode", "", kWipeModes, WIPE_RIGHT_TO_LEFT),
};

}  // namespace

const transition_description wipe_transition = {
	describe_effect("WipeTransition", kParameters),
	[](const transition_frames& f, uint32 s, const int32* v, transition_state&) {
		wipe_picture(f, s, uint32(v[WIPE_MODE]));
	}};
