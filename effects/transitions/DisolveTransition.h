// Changes the picture over pixel by pixel at random, faster towards the end.
#pragma once

#include "effects/transitions/TransitionNode.h"

class DisolveTransition : public TransitionNode {
public:
	static const char* const s_nodeName;

	explicit DisolveTransition(BMediaAddOn* addOn);
	~DisolveTransition() override;

protected:
	void drawPicture(const transition_frames& frames) override;

private:
	uint32 random_state = 1;
};
