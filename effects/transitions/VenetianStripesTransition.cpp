#include "effects/transitions/VenetianStripesTransition.h"

namespace {

const effect_parameter_item kStripesModes[] = {{0, "Horizontal"}, {1, "Vertical"}};

}  // namespace

const char* const VenetianStripesTransition::s_nodeName = "VenetianStripesTransition";

VenetianStripesTransition::VenetianStripesTransition(BMediaAddOn* addOn)
	: BMediaNode(s_nodeName), TransitionNode(addOn)
{
	mode = STRIPES_HORIZONTAL;
	stripes = 10;
	registerTransition({
		continuous_parameter(2, "Stripes Number", "", 1, 20, &stripes),
		discrete_parameter(1, "Mode H/V", "", kStripesModes, &mode)
	});
}

VenetianStripesTransition::~VenetianStripesTransition()
{
	unregisterEffect();
}

void VenetianStripesTransition::drawPicture(const transition_frames& frames)
{
	venetian_stripes_picture(frames, state, mode, stripes);
}
