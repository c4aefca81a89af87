/*
 * Describes a transition drawn by venetian_stripes_picture, with a stripe count that starts at 10
 * and a direction that starts horizontal; the lambda hands on the frames, s and two values, and
 * leaves its transition_state argument unused.
 */
#include "effects/transitions/VenetianStripesTransition.h"

namespace {

const effect_parameter_item kStripesModes[] = {{0, "Horizontal"}, {1, "Vertical"}};
const parameter_description kParameters[] = {
	kTransitionStateParameter,
	continuous_description(2, "Stripes Number", "", kStripesMin, kStripesMax, 10, UNSIGNED_VALUE),
	discrete_description(1, "Mode H/V", "", kStripesModes, STRIPES_HORIZONTAL),
};

}  // namespace

const transition_description venetian_stripes_transition = {
	describe_effect("VenetianStripesTransition", kParameters),
	[](const transition_frames& f, uint32 s, const int32* v, transition_state&) {
		venetian_stripes_picture(f, s, uint32(v[2]), uint32(v[1]));
	}};
