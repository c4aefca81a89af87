// A check box: its value is B_CONTROL_ON or B_CONTROL_OFF, and a click
// turns it over and sends its message.
#pragma once

#include "platform/interface/Control.h"

class QCheckBox;

class BCheckBox : public BControl {
public:
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BCheckBox() override;

	void SetLabel(const char* label) override;
	void SetValue(int32 value) override;
	void GetPreferredSize(float* width, float* height) override;

	// Clicks the box as the user would.
	void Click();

protected:
	void EnabledChanged() override;

private:
	QCheckBox* fBox;
};
