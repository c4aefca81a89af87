// A frame around a target view with scroll bars beside it. The scroll view
// takes the target's frame, grown by the bars and the border.
#pragma once

#include "platform/interface/View.h"

class BScrollBar;

class BScrollView : public BView {
public:
	BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = 0, bool horizontal = false, bool vertical = false,
		border_style border = B_FANCY_BORDER);
	~BScrollView() override;

	BScrollBar* ScrollBar(orientation direction) const;
	BView* Target() const { return fTarget; }
	border_style Border() const { return fBorder; }
	void Draw(BRect updateRect) override;
	void NativeResized() override;

private:
	void Layout();
	BView* fTarget;
	BScrollBar* fHorizontal;
	BScrollBar* fVertical;
	border_style fBorder;
};
