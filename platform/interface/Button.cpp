/*
 * Wraps a QPushButton in a control: a Qt click becomes Invoke under the window's lock, while
 * label, enabled state and default state are passed on to the Qt button.
 */
#include "platform/interface/Button.h"

#include <QPushButton>

#include "platform/interface/QtGlue.h"
#include "platform/interface/Window.h"

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags), fButton(nullptr), fDefault(false)
{
	fButton = new QPushButton(QString::fromUtf8(Label()));
	QObject::connect(fButton, &QPushButton::clicked, fButton, [this]() {
		if (Window() != nullptr)
			Window()->Lock();
		Invoke();
		if (Window() != nullptr)
			Window()->Unlock();
	});
	SetNativeContent(fButton);
}

BButton::~BButton() = default;

void BButton::SetLabel(const char* label)
{
	BControl::SetLabel(label);
	fButton->setText(QString::fromUtf8(Label()));
}

void BButton::MakeDefault(bool isDefault)
{
	// Together with setting fDefault before the window is told, this ends the recursion if the
	// window calls back.
	if (fDefault == isDefault)
		return;
	fDefault = isDefault;
	fButton->setDefault(isDefault);
	if (Window() != nullptr) {
		if (isDefault && Window()->DefaultButton() != this)
			Window()->SetDefaultButton(this);
		else if (!isDefault && Window()->DefaultButton() == this)
			Window()->SetDefaultButton(nullptr);
	}
}

void BButton::GetPreferredSize(float* width, float* height)
{
	// Sizes are distances between edge pixels, hence the 1 taken off: a hint of 60 x 25 gives 74 x
	// 24, as the width is at least 75 pixels.
	QSize hint = fButton->sizeHint();
	*width = float(std::max(hint.width(), 75) - 1);
	*height = float(hint.height() - 1);
}

void BButton::Click()
{
	if (IsEnabled())
		fButton->click();
}

void BButton::EnabledChanged()
{
	fButton->setEnabled(IsEnabled());
}
