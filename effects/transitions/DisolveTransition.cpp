#include "effects/transitions/DisolveTransition.h"

const char* const DisolveTransition::s_nodeName = "DisolveTransition";

DisolveTransition::DisolveTransition(BMediaAddOn* addOn)
	: BMediaNode(s_nodeName), TransitionNode(addOn)
{
	registerTransition({});
}

DisolveTransition::~DisolveTransition()
{
	unregisterEffect();
}

void DisolveTransition::drawPicture(const transition_frames& frames)
{
	// A new pattern per frame from the node's own generator.
	random_state = random_state * 1664525u + 1013904223u;
	disolve_picture(frames, state, random_state);
}
