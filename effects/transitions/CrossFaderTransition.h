// Fades the second input's picture into the first's, channel by channel.
#pragma once

#include "effects/transitions/TransitionNode.h"

class CrossFaderTransition : public TransitionNode {
public:
	static const char* const s_nodeName;

	explicit CrossFaderTransition(BMediaAddOn* addOn);
	~CrossFaderTransition() override;

protected:
	void drawPicture(const transition_frames& frames) override;
};
