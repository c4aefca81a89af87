// The timeline window's header: the band labels, each track's mute button
// and the zoom slider.
#pragma once

#include <functional>

#include "platform/interface/View.h"

class BSlider;

class TimeControlView : public BView {
public:
	explicit TimeControlView(BRect frame);

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	// A click on a mute button posts MSG_TRACK_MUTE to the window.
	void MouseDown(BPoint where) override;

	// Whether a track is muted, as its button shows it.
	std::function<bool(int32 track)> track_muted;

	BSlider* slider;
};
