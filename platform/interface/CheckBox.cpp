/*
 * Keeps a QCheckBox and the control's value in step. A user's click goes from Qt's signal to the
 * value and then to Invoke, under the window's lock if there is a window; SetValue goes from the
 * value to the box.
 */
#include "platform/interface/CheckBox.h"

#include <QCheckBox>

#include "platform/interface/QtGlue.h"
#include "platform/interface/Window.h"

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags), fBox(nullptr)
{
	fBox = new QCheckBox(QString::fromUtf8(Label()));
	QObject::connect(fBox, &QCheckBox::clicked, fBox, [this](bool checked) {
		if (Window() != nullptr)
			Window()->Lock();
		// The box already shows its new state, so only the stored value has to follow.
		SetValueNoUpdate(checked ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
		if (Window() != nullptr)
			Window()->Unlock();
	});
	SetNativeContent(fBox);
}

BCheckBox::~BCheckBox() = default;

void BCheckBox::SetLabel(const char* label)
{
	BControl::SetLabel(label);
	fBox->setText(QString::fromUtf8(Label()));
}

void BCheckBox::SetValue(int32 value)
{
	BControl::SetValue(value != B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
	// setChecked does not emit clicked, so a value set by code sends no message.
	fBox->setChecked(Value() == B_CONTROL_ON);
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
	QSize hint = fBox->sizeHint();
	*width = float(hint.width() - 1);
	*height = float(hint.height() - 1);
}

void BCheckBox::Click()
{
	if (IsEnabled())
		fBox->click();
}

void BCheckBox::EnabledChanged()
{
	fBox->setEnabled(IsEnabled());
}
