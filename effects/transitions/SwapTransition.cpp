#include "effects/transitions/SwapTransition.h"

const char* const SwapTransition::s_nodeName = "SwapTransition";

SwapTransition::SwapTransition(BMediaAddOn* addOn)
	: BMediaNode(s_nodeName), TransitionNode(addOn)
{
	registerTransition({});
}

SwapTransition::~SwapTransition()
{
	unregisterEffect();
}

void SwapTransition::drawPicture(const transition_frames& frames)
{
	swap_picture(frames, state);
}
