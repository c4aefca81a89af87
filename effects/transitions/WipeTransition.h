// Pushes the picture out through one edge while the other follows it in.
#pragma once

#include "effects/transitions/TransitionNode.h"

class WipeTransition : public TransitionNode {
public:
	static const char* const s_nodeName;

	explicit WipeTransition(BMediaAddOn* addOn);
	~WipeTransition() override;

protected:
	void drawPicture(const transition_frames& frames) override;

private:
	uint32 mode;
};
