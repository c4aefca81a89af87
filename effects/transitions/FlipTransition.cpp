#include "effects/transitions/FlipTransition.h"

namespace {

const effect_parameter_item kFlipModes[] = {{0, "Horizontal"}, {1, "Vertical"}, {2, "Both"}};

}  // namespace

const char* const FlipTransition::s_nodeName = "FlipTransition";

FlipTransition::FlipTransition(BMediaAddOn* addOn)
	: BMediaNode(s_nodeName), TransitionNode(addOn)
{
	mode = FLIP_HORIZONTAL;
	background_red = 0;
	background_green = 0;
	background_blue = 0;
	x_offset = 50;
	y_offset = 50;
	registerTransition({
		continuous_parameter(2, "X offset (%)", "", 0, 100, &x_offset),
		continuous_parameter(3, "Y offset (%)", "", 0, 100, &y_offset),
		continuous_parameter(4, "Background Redness", "", 0, 255, &background_red),
		continuous_parameter(5, "Background Greeness", "", 0, 255, &background_green),
		continuous_parameter(6, "Background Blueness", "", 0, 255, &background_blue),
		discrete_parameter(1, "Mode", "", kFlipModes, &mode)
	});
}

FlipTransition::~FlipTransition()
{
	unregisterEffect();
}

void FlipTransition::drawPicture(const transition_frames& frames)
{
	flip_picture(frames, state,
		{mode, x_offset, y_offset, background_red, background_green, background_blue});
}
