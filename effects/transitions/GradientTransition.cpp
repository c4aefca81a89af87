/*
 * Describes a transition with a feather beside the progress; the feather is second in the table,
 * so the step reads it from v[1].
 */
#include "effects/transitions/GradientTransition.h"

namespace {

const parameter_description kParameters[] = {
	kTransitionStateParameter,
	continuous_description(1, "Feather", "", 0, kGradientFeatherMax, 0, UNSIGNED_VALUE),
};

}  // namespace

const transition_description gradient_transition = {
	describe_effect("GradientTransition", kParameters),
	[](const transition_frames& f, uint32 s, const int32* v, transition_state&) {
		gradient_picture(f, s, uint32(v[1]));
	}};
