/*
 * Holds the label, value and enabled state that controls share, and asks for a redraw when they
 * are set. Invoking goes through BInvoker, with the control's window as the default target.
 */
#include "platform/interface/Control.h"

#include "platform/interface/Window.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags), BInvoker(message, nullptr),
	  fLabel(label ? label : ""), fValue(0), fEnabled(true)
{
}

BControl::~BControl() = default;

void BControl::SetLabel(const char* label)
{
	fLabel = label ? label : "";
	Invalidate();
}

void BControl::SetValue(int32 value)
{
	fValue = value;
	Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	EnabledChanged();
	Invalidate();
}

status_t BControl::Invoke(BMessage* message)
{
	// A disabled control refuses to send its own message, but a message passed in explicitly still
	// goes out.
	if (!fEnabled && message == nullptr)
		return B_ERROR;
	return BInvoker::Invoke(message);
}

void BControl::AttachedToWindow()
{
	if (Parent() != nullptr)
		SetViewColor(Parent()->ViewColor());
	SetLowColor(ViewColor());
}

BMessenger BControl::DefaultTarget() const
{
	return Window() != nullptr ? BMessenger(Window()) : BMessenger();
}
