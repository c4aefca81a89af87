// A luminance wipe: the darkest parts of the picture change first, with a soft edge.
#pragma once

#include "effects/transitions/TransitionNode.h"

class GradientTransition : public TransitionNode {
public:
	static const char* const s_nodeName;

	explicit GradientTransition(BMediaAddOn* addOn);
	~GradientTransition() override;

protected:
	void drawPicture(const transition_frames& frames) override;

private:
	uint32 feather;
};
