#include "effects/transitions/CrossFaderTransition.h"

const char* const CrossFaderTransition::s_nodeName = "CrossFaderTransition";

CrossFaderTransition::CrossFaderTransition(BMediaAddOn* addOn)
	: BMediaNode(s_nodeName), TransitionNode(addOn)
{
	registerTransition({});
}

CrossFaderTransition::~CrossFaderTransition()
{
	unregisterEffect();
}

void CrossFaderTransition::drawPicture(const transition_frames& frames)
{
	cross_fader_picture(frames, state);
}
