#include "effects/transitions/GradientTransition.h"

namespace {

// The parameters by id, which is also where the step finds each value.
enum gradient_id : int32 { FEATHER = 1 };
const parameter_description kParameters[] = {
	kTransitionStateParameter,
	continuous_description(FEATHER, "Feather", "", 0, kGradientFeatherMax, 0, UNSIGNED_VALUE),
};

}  // namespace

const transition_description gradient_transition = {
	describe_effect("GradientTransition", kParameters),
	[](const transition_frames& f, uint32 s, const int32* v, transition_state&) {
		gradient_picture(f, s, uint32(v[FEATHER]));
	}};
