// Slides the picture out to the left while the other slides in, then both slide home.
#pragma once

#include "effects/transitions/TransitionNode.h"

class SwapTransition : public TransitionNode {
public:
	static const char* const s_nodeName;

	explicit SwapTransition(BMediaAddOn* addOn);
	~SwapTransition() override;

protected:
	void drawPicture(const transition_frames& frames) override;
};
