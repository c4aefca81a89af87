// The timeline window "TimeLinE BoX": the header with the band labels and the
// zoom slider, and the scrolling timeline canvas.
#pragma once

#include "platform/interface/Window.h"

class TimeControlView;
class TimeView;

class TimeWin : public BWindow {
public:
	TimeWin();

	void MessageReceived(BMessage* message) override;

	TimeView* time_view;
	TimeControlView* control_view;
};
