/*
 * Describes a transition whose only parameter is the progress, which the step hands to
 * cross_fader_picture without using kept state.
 */
#include "effects/transitions/CrossFaderTransition.h"

namespace {

const parameter_description kParameters[] = {
	kTransitionStateParameter,
};

}  // namespace

const transition_description cross_fader_transition = {
	describe_effect("CrossFaderTransition", kParameters),
	[](const transition_frames& f, uint32 s, const int32*, transition_state&) {
		cross_fader_picture(f, s);
	}};
