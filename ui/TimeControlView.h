// The timeline window's header: the band labels and the zoom slider.
#pragma once

#include "platform/interface/View.h"

class BSlider;

class TimeControlView : public BView {
public:
	explicit TimeControlView(BRect frame);

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;

	BSlider* slider;
};
