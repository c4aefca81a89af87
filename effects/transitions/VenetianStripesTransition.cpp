/*
 * Pairs a parameter table with a step function that passes the frames and the current mode and
 * stripe count to venetian_stripes_picture.
 */
#include "effects/transitions/VenetianStripesTransition.h"

namespace {

const effect_parameter_item kStripesModes[] = {{0, "Horizontal"}, {1, "Vertical"}};
// The parameters by id, which is also where the step finds each value.
enum venetian_stripes_id : int32 { STRIPES_MODE = 1, STRIPES_NUMBER = 2 };
const parameter_description kParameters[] = {
	kTransitionStateParameter,
	continuous_description(STRIPES_NUMBER, "Stripes Number", "", kStripesMin, kStripesMax, 10,
		UNSIGNED_VALUE),
	discrete_description(STRIPES_MODE, "Mode H/V", "", kStripesModes, STRIPES_HORIZONTAL),
};

}  // namespace

const transition_description venetian_stripes_transition = {
	describe_effect("VenetianStripesTransition", kParameters),
	[](const transition_frames& f, uint32 s, const int32* v, transition_state&) {
		// Values are found by id, not by place in kParameters: the stripe count is listed before
		// the mode, yet it is read from v[2].
		venetian_stripes_picture(f, s, uint32(v[STRIPES_MODE]), uint32(v[STRIPES_NUMBER]));
	}};
