// Bands that fill with the other picture, like a blind turning.
#pragma once

#include "effects/transitions/TransitionNode.h"

class VenetianStripesTransition : public TransitionNode {
public:
	static const char* const s_nodeName;

	explicit VenetianStripesTransition(BMediaAddOn* addOn);
	~VenetianStripesTransition() override;

protected:
	void drawPicture(const transition_frames& frames) override;

private:
	uint32 mode;
	uint32 stripes;
};
