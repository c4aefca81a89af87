// The timeline window "TimeLinE BoX": the header with the band labels and the
// zoom slider, and the scrolling timeline canvas.
#pragma once

#include <memory>

#include "platform/interface/Window.h"

class EditDocument;
class TimeControlView;
class TimeView;

class TimeWin : public BWindow {
public:
	// The window shows `document`, or one of its own when null.
	explicit TimeWin(std::shared_ptr<EditDocument> document = nullptr);
	~TimeWin() override;

	void MessageReceived(BMessage* message) override;

	TimeView* time_view;
	TimeControlView* control_view;

private:
	int32 observer;
};
