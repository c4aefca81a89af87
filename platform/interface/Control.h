// A view that the user works with to give a value; it sends its message to
// its target (its window when no target was set) when invoked.
#pragma once

#include <string>

#include "platform/interface/Invoker.h"
#include "platform/interface/View.h"

enum { B_CONTROL_OFF = 0, B_CONTROL_ON = 1 };

class BControl : public BView, public BInvoker {
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	~BControl() override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	virtual void SetValue(int32 value);
	int32 Value() const { return fValue; }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }

	status_t Invoke(BMessage* message = nullptr) override;
	void AttachedToWindow() override;

protected:
	void* InvokeSource() override { return static_cast<BView*>(this); }
	BMessenger DefaultTarget() const override;
	void SetValueNoUpdate(int32 value) { fValue = value; }
	virtual void EnabledChanged() {}

private:
	std::string fLabel;
	int32 fValue;
	bool fEnabled;
};
