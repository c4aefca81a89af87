// A small window with a text and up to three buttons. With no display the
// alert prints "Title: text" on standard error and answers with its first
// button.
#pragma once

#include <string>

#include "platform/interface/InterfaceDefs.h"

class BInvoker;

class BAlert {
public:
	BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
		const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
		alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	// Shows the alert, waits for a button and returns its index (0 to 2).
	// The alert deletes itself.
	int32 Go();
	// Shows the alert without waiting; the invoker (if any) gets a message
	// with "which" set to the button's index. The alert deletes itself.
	status_t Go(BInvoker* invoker);

	void SetShortcut(int32 index, char key) { (void)index, (void)key; }
	const char* Title() const { return fTitle.c_str(); }
	const char* Text() const { return fText.c_str(); }
	const char* ButtonLabel(int32 index) const;
	int32 CountButtons() const;
	alert_type Type() const { return fType; }
	// The button that Return presses: the last one unless set.
	void SetDefaultButton(int32 index) { fDefault = index; }
	int32 DefaultButton() const;

private:
	int32 fDefault = -1;
	std::string fTitle;
	std::string fText;
	std::string fButtons[3];
	alert_type fType;
};
