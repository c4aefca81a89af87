#include "effects/transitions/DisolveTransition.h"

namespace {

const parameter_description kParameters[] = {
	kTransitionStateParameter,
};

}  // namespace

const transition_description disolve_transition = {
	describe_effect("DisolveTransition", kParameters),
	[](const transition_frames& f, uint32 s, const int32*, transition_state& kept) {
		// A new pattern per frame from the node's own generator.
		kept.random_state = kept.random_state * 1664525u + 1013904223u;
		disolve_picture(f, s, kept.random_state);
	}};
