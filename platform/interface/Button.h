// A push button.
#pragma once

#include "platform/interface/Control.h"

class QPushButton;

class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BButton() override;

	// Stores the text in BControl first; the Qt button then shows what Label() returns, so null
	// appears as an empty label.
	void SetLabel(const char* label) override;
	virtual void MakeDefault(bool isDefault);
	bool IsDefault() const { return fDefault; }
	void GetPreferredSize(float* width, float* height) override;

	// Presses the button as a click would.
	void Click();

protected:
	void EnabledChanged() override;

private:
	// Created in the constructor and handed to SetNativeContent there.
	QPushButton* fButton;
	bool fDefault;
};
