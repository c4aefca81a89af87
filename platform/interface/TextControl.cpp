/*
 * Puts a label beside a Qt line edit and sends messages for what the user does there. An edit
 * raises fChanged and sends the modification message; Return sends the main message and lowers the
 * flag, and leaving the field sends it only if the flag is still up. SetText lowers the flag,
 * while TypeText, Commit and LeaveField take the user's steps from code.
 */
#include "platform/interface/TextControl.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/app/Message.h"
#include "platform/interface/QtGlue.h"
#include "platform/interface/Window.h"

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
	BMessage* message, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags), fLabelWidget(nullptr),
	  fEdit(nullptr), fDivider(0), fModification(nullptr), fChanged(false)
{
	QWidget* box = new QWidget;
	fLabelWidget = new QLabel(QString::fromUtf8(Label()), box);
	fEdit = new QLineEdit(QString::fromUtf8(text ? text : ""), box);
	// The edit starts 5 units after the label's text, or at the left edge when there is no label.
	fDivider = label && *label ? StringWidth(label) + 5 : 0;
	auto invoke = [this]() {
		BWindow* window = Window();
		if (window != nullptr)
			window->Lock();
		// Lowered before the message goes out: Qt follows returnPressed with editingFinished,
		// which would otherwise send it a second time.
		fChanged = false;
		Invoke();
		if (window != nullptr)
			window->Unlock();
	};
	QObject::connect(fEdit, &QLineEdit::returnPressed, fEdit, invoke);
	// Leaving the field sends the message only when the text was changed.
	QObject::connect(fEdit, &QLineEdit::editingFinished, fEdit, [this, invoke]() {
		if (fChanged)
			invoke();
	});
	// Qt emits textEdited for the user's edits but not for setText, so SetText sends nothing.
	QObject::connect(fEdit, &QLineEdit::textEdited, fEdit, [this]() {
		fChanged = true;
		if (fModification != nullptr)
			Invoke(fModification);
	});
	SetNativeContent(box);
	Layout();
}

BTextControl::~BTextControl()
{
	delete fModification;
}

void BTextControl::Layout()
{
	int w = int(Bounds().Width()) + 1, h = int(Bounds().Height()) + 1;
	int divider = int(fDivider);
	fLabelWidget->setGeometry(0, 0, divider, h);
	fLabelWidget->setVisible(divider > 0);
	// The edit keeps its preferred height even in a lower view and is centred: height 20 with a
	// wish for 24 puts it at -2.
	int editH = std::max(h, fEdit->sizeHint().height());
	fEdit->setGeometry(divider, (h - editH) / 2, std::max(10, w - divider), editH);
}

void BTextControl::SetText(const char* text)
{
	fEdit->setText(QString::fromUtf8(text ? text : ""));
	fChanged = false;
}

const char* BTextControl::Text() const
{
	// The returned pointer refers to this stored copy, so it holds only until the next call of
	// Text.
	fText = fEdit->text().toStdString();
	return fText.c_str();
}

void BTextControl::SetLabel(const char* label)
{
	BControl::SetLabel(label);
	// The divider stays where it is, however long the new label is.
	fLabelWidget->setText(QString::fromUtf8(Label()));
}

void BTextControl::SetDivider(float position)
{
	fDivider = std::max(0.0f, position);
	Layout();
}

void BTextControl::SetModificationMessage(BMessage* message)
{
	// The control owns the message: a different one replaces and deletes it, and null turns
	// modification messages off.
	if (message != fModification)
		delete fModification;
	fModification = message;
}

void BTextControl::NativeResized()
{
	Layout();
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	*width = Bounds().Width();
	*height = float(std::max(fEdit->sizeHint().height(), fLabelWidget->sizeHint().height()) - 1);
}

void BTextControl::MakeFocus(bool focus)
{
	if (focus)
		fEdit->setFocus(Qt::OtherFocusReason);
	else
		fEdit->clearFocus();
}

void BTextControl::TypeText(const char* text)
{
	fEdit->setText(QString::fromUtf8(text ? text : ""));
	// setText does not emit textEdited, so the flag and the message are handled here by hand.
	fChanged = true;
	if (fModification != nullptr)
		Invoke(fModification);
}

void BTextControl::Commit()
{
	// Sends the main message even when the text is unchanged, as Return does.
	emit fEdit->returnPressed();
}

void BTextControl::LeaveField()
{
	// Sends the main message only if the text was changed since the last one or since SetText.
	emit fEdit->editingFinished();
}

void BTextControl::EnabledChanged()
{
	fEdit->setEnabled(IsEnabled());
	fLabelWidget->setEnabled(IsEnabled());
}
