// Turns the picture over like a card: it shrinks to nothing and the other grows.
#pragma once

#include "effects/transitions/TransitionNode.h"

class FlipTransition : public TransitionNode {
public:
	static const char* const s_nodeName;

	explicit FlipTransition(BMediaAddOn* addOn);
	~FlipTransition() override;

protected:
	void drawPicture(const transition_frames& frames) override;

private:
	uint32 mode;
	uint32 background_red;
	uint32 background_green;
	uint32 background_blue;
	uint32 x_offset;
	uint32 y_offset;
};
