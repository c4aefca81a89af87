// A check box: its value is B_CONTROL_ON when checked. The message is sent
// whenever the user checks or clears it.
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
	// Checks or clears it without sending the message.
	void SetValue(int32 value) override;
	void GetPreferredSize(float* width, float* height) override;

	// Checks or clears it as a click would (the message is sent).
	void Click();

protected:
	void EnabledChanged() override;

private:
	QCheckBox* fBox;
	bool fSetting;
};
