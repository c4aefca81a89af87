// A label and a one-line text field. The message is sent when the user
// presses Enter or leaves the field after changing it.
#pragma once

#include <string>

#include "platform/interface/Control.h"

class QLabel;
class QLineEdit;

class BTextControl : public BControl {
public:
	BTextControl(BRect frame, const char* name, const char* label, const char* text,
		BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BTextControl() override;

	void SetText(const char* text);
	// The current text; valid until the next change.
	const char* Text() const;
	void SetLabel(const char* label) override;
	void SetDivider(float position);
	float Divider() const { return fDivider; }
	void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const { return fModification; }
	void NativeResized() override;
	void GetPreferredSize(float* width, float* height) override;
	void MakeFocus(bool focus = true) override;

	// What the user does: typing replaces the text; committing is Enter;
	// leaving moves the keyboard focus elsewhere.
	void TypeText(const char* text);
	void Commit();
	void LeaveField();

protected:
	void EnabledChanged() override;

private:
	void Layout();
	QLabel* fLabelWidget;
	QLineEdit* fEdit;
	float fDivider;
	BMessage* fModification;
	mutable std::string fText;
	bool fChanged;
};
