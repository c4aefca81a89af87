/*
 * Shows a BAlert in a Qt message box, or answers it on standard error when there is no display.
 * Both Go methods start with headless_answer, which also tells the observer; a headless alert ends
 * there with button 0. Otherwise make_box builds the box and lists its buttons in label order, so
 * that a clicked pointer can be turned back into an index. One Go waits in the box's own event
 * loop; the other returns and leaves the answer to signal handlers. The alert is deleted either
 * way, so it must come from new.
 */
#include "platform/interface/Alert.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/app/Message.h"
#include "platform/interface/AlertObserver.h"
#include "platform/interface/Invoker.h"
#include "platform/interface/QtGlue.h"
#include "platform/interface/WindowPlacement.h"

namespace {
AlertObserver& observer()
{
	static AlertObserver o;
	return o;
}

QMessageBox::Icon icon_for(alert_type type)
{
	switch (type) {
		case B_INFO_ALERT: return QMessageBox::Information;
		case B_IDEA_ALERT: return QMessageBox::Information;
		case B_WARNING_ALERT: return QMessageBox::Warning;
		case B_STOP_ALERT: return QMessageBox::Critical;
		default: return QMessageBox::NoIcon;
	}
}

QMessageBox* make_box(const BAlert* alert, std::vector<QAbstractButton*>* buttons)
{
	QMessageBox* box = new QMessageBox(icon_for(alert->Type()), QString::fromUtf8(alert->Title()),
		QString::fromUtf8(alert->Text()));
	// The buttons share one role, so only their position in `buttons` tells them apart.
	for (int32 i = 0; i < alert->CountButtons(); i++)
		buttons->push_back(
			box->addButton(QString::fromUtf8(alert->ButtonLabel(i)), QMessageBox::AcceptRole));
	// DefaultButton gives 0 even when there are no buttons, so an empty list must not be indexed.
	if (!buttons->empty())
		box->setDefaultButton(static_cast<QPushButton*>((*buttons)[alert->DefaultButton()]));
	// Beside the windows already shown, never over the main menu window.
	box->adjustSize();
	BRect frame = place_new_window(float(box->width()), float(box->height()), false);
	box->move(int(frame.left), int(frame.top));
	return box;
}
}  // namespace

AlertObserver set_alert_observer(AlertObserver o)
{
	AlertObserver previous = observer();
	observer() = std::move(o);
	return previous;
}

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width, alert_type type)
	: fTitle(title ? title : ""), fText(text ? text : ""), fType(type)
{
	fButtons[0] = button0 ? button0 : "";
	fButtons[1] = button1 ? button1 : "";
	fButtons[2] = button2 ? button2 : "";
}

BAlert::~BAlert() = default;

const char* BAlert::ButtonLabel(int32 index) const
{
	return index >= 0 && index < CountButtons() ? fButtons[index].c_str() : nullptr;
}

// With three buttons, the unset -1 and an out-of-range 5 both give 2; with no buttons the result
// is 0.
int32 BAlert::DefaultButton() const
{
	int32 count = CountButtons();
	return fDefault >= 0 && fDefault < count ? fDefault : std::max(count - 1, int32(0));
}

// Counting stops at the first empty label: "Yes", "", "No" counts as one button, and "No" is not
// shown.
int32 BAlert::CountButtons() const
{
	int32 count = 0;
	while (count < 3 && !fButtons[count].empty())
		count++;
	return count;
}

// With no display the alert speaks on standard error and takes its first button.
static bool headless_answer(const BAlert* alert)
{
	if (observer())
		observer()(*alert);
	if (!gui_is_headless())
		return false;
	std::fputs((std::string(alert->Title()) + ": " + alert->Text() + "\n").c_str(), stderr);
	return true;
}

int32 BAlert::Go()
{
	if (headless_answer(this)) {
		delete this;
		return 0;
	}
	std::vector<QAbstractButton*> buttons;
	QMessageBox* box = make_box(this, &buttons);
	box->setWindowModality(Qt::ApplicationModal);
	box->exec();
	// Stays 0 when the box closes with no listed button clicked.
	int32 index = 0;
	for (size_t i = 0; i < buttons.size(); i++)
		if (box->clickedButton() == buttons[i])
			index = int32(i);
	delete box;
	delete this;
	return index;
}

status_t BAlert::Go(BInvoker* invoker)
{
	if (headless_answer(this)) {
		if (invoker != nullptr) {
			// Works on a copy, so "which" is not added to the invoker's own message.
			BMessage message(invoker->Message() ? *invoker->Message() : BMessage());
			message.AddInt32("which", 0);
			invoker->Invoke(&message);
			delete invoker;
		}
		delete this;
		return B_OK;
	}
	if (!on_gui_thread()) {
		// Nodes and the renderer report errors from their own threads; the
		// box itself must be made on the GUI thread.
		run_on_gui_thread([this, invoker]() { Go(invoker); });
		// The alert and the invoker now belong to the call on the GUI thread, so neither is
		// deleted here.
		return B_OK;
	}
	// Shared with the click handler, which runs after this function has returned.
	auto buttons = std::make_shared<std::vector<QAbstractButton*>>();
	QMessageBox* box = make_box(this, buttons.get());
	box->setAttribute(Qt::WA_DeleteOnClose);
	box->setModal(false);
	QObject::connect(box, &QMessageBox::buttonClicked, box,
		[buttons, invoker](QAbstractButton* clicked) {
			if (invoker == nullptr)
				return;
			int32 index = 0;
			for (size_t i = 0; i < buttons->size(); i++)
				if ((*buttons)[i] == clicked)
					index = int32(i);
			BMessage message(invoker->Message() ? *invoker->Message() : BMessage());
			message.AddInt32("which", index);
			invoker->Invoke(&message);
		});
	// Closing destroys the box, and that frees the invoker even if no button was clicked.
	QObject::connect(box, &QObject::destroyed, [invoker]() { delete invoker; });
	box->show();
	// The handlers hold the invoker and the buttons but not the alert, so it can go while the box
	// is still open.
	delete this;
	return B_OK;
}
