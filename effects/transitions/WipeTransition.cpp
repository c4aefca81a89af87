#include "effects/transitions/WipeTransition.h"

namespace {

const effect_parameter_item kWipeModes[] = {
	{0, "Right => Left"}, {1, "Left => Right"}, {2, "Top => Bottom"}, {3, "Bottom => Top"}};

}  // namespace

const char* const WipeTransition::s_nodeName = "WipeTransition";

WipeTransition::WipeTransition(BMediaAddOn* addOn)
	: BMediaNode(s_nodeName), TransitionNode(addOn)
{
	mode = WIPE_RIGHT_TO_LEFT;
	registerTransition({
		discrete_parameter(1, "Mode", "", kWipeModes, &mode)
	});
}

WipeTransition::~WipeTransition()
{
	unregisterEffect();
}

void WipeTransition::drawPicture(const transition_frames& frames)
{
	wipe_picture(frames, state, mode);
}
