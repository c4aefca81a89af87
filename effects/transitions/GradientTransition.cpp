#include "effects/transitions/GradientTransition.h"

const char* const GradientTransition::s_nodeName = "GradientTransition";

GradientTransition::GradientTransition(BMediaAddOn* addOn)
	: BMediaNode(s_nodeName), TransitionNode(addOn)
{
	feather = 0;
	registerTransition({
		continuous_parameter(1, "Feather", "", 0, 100, &feather)
	});
}

GradientTransition::~GradientTransition()
{
	unregisterEffect();
}

void GradientTransition::drawPicture(const transition_frames& frames)
{
	gradient_picture(frames, state, feather);
}
