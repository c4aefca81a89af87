/*
 * Describes a transition that needs no value but the progress, which its step passes on to
 * swap_picture.
 */
#include "effects/transitions/SwapTransition.h"

namespace {

const parameter_description kParameters[] = {
	kTransitionStateParameter,
};

}  // namespace

const transition_description swap_transition = {
	describe_effect("SwapTransition", kParameters),
	[](const transition_frames& f, uint32 s, const int32*, transition_state&) {
		swap_picture(f, s);
	}};
