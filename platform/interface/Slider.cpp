/*
 * Combines a Qt slider with a line of label and value text above it, and turns its movements into
 * messages. A user's move arrives through valueChanged, which stores the value, refreshes the text
 * and sends the modification message; the main message follows on release, or at once if the thumb
 * is not held. Values set from code go through SetValue, which raises fSetting so that this
 * handler ignores them. UpdateTextChanged keeps the shown text and asks Layout to share out the
 * space again when needed.
 */
#include "platform/interface/Slider.h"

#include <QLabel>
#include <QSlider>

#include "platform/app/Message.h"
#include "platform/interface/QtGlue.h"
#include "platform/interface/Window.h"

BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
	int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags), fSlider(nullptr),
	  fLabelWidget(nullptr), fValueWidget(nullptr), fModification(nullptr), fMin(minValue), fMax(maxValue),
	  fStyle(thumbType), fSetting(false)
{
	QWidget* box = new QWidget;
	QLabel* labelWidget = new QLabel(QString::fromUtf8(Label()), box);
	fLabelWidget = labelWidget;
	QLabel* valueWidget = new QLabel(box);
	valueWidget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
	fValueWidget = valueWidget;
	fSlider = new QSlider(Qt::Horizontal, box);
	fSlider->setRange(minValue, maxValue);
	// Set before the signals are connected, so construction sends no message.
	fSlider->setValue(minValue);
	SetValueNoUpdate(minValue);
	// The window is looked up at each call, since the slider can be attached later; without one
	// the work runs unlocked.
	auto locked = [this](auto work) {
		BWindow* window = Window();
		if (window != nullptr)
			window->Lock();
		work();
		if (window != nullptr)
			window->Unlock();
	};
	QObject::connect(fSlider, &QSlider::valueChanged, fSlider, [this, locked](int value) {
		if (fSetting)
			return;
		locked([&]() {
			// The Qt slider already has this value, so only the stored one has to follow.
			SetValueNoUpdate(value);
			UpdateTextChanged();
			if (fModification != nullptr)
				Invoke(fModification);
			// A click or a key moves the value at once: that is a whole invocation.
			if (!fSlider->isSliderDown())
				Invoke();
		});
	});
	QObject::connect(fSlider, &QSlider::sliderReleased, fSlider,
		[this, locked]() { locked([&]() { Invoke(); }); });
	SetNativeContent(box);
	// UpdateText is not asked here, because a subclass's override cannot be reached from this
	// constructor. The value text stays empty until the first change or call of UpdateTextChanged.
	Layout();
}

BSlider::~BSlider()
{
	delete fModification;
}

void BSlider::Layout()
{
	// Bounds include both edges, so a width of 199 means 200 pixels.
	int w = int(Bounds().Width()) + 1, h = int(Bounds().Height()) + 1;
	QLabel* label = static_cast<QLabel*>(fLabelWidget);
	QLabel* value = static_cast<QLabel*>(fValueWidget);
	bool hasValue = !fShownText.empty();
	bool hasLabel = !std::string(Label()).empty() || hasValue;
	// The text line gets at most half the height: with 30 pixels and a wish for 20 it gets 15, and
	// the slider keeps the other 15.
	int labelH = hasLabel ? std::min(h / 2, label->sizeHint().height()) : 0;
	int valueW = hasValue ? std::min(w / 2, value->sizeHint().width() + 2) : 0;
	label->setVisible(hasLabel);
	label->setGeometry(0, 0, w - valueW, labelH);
	value->setVisible(hasValue);
	value->setGeometry(w - valueW, 0, valueW, labelH);
	fSlider->setGeometry(0, labelH, w, std::max(1, h - labelH));
}

void BSlider::GetPreferredSize(float* width, float* height)
{
	QLabel* label = static_cast<QLabel*>(fLabelWidget);
	bool hasLabel = !std::string(Label()).empty() || !fShownText.empty();
	int labelH = hasLabel ? label->sizeHint().height() : 0;
	int labelW = hasLabel ? label->sizeHint().width() : 0;
	*width = float(std::max({int(Bounds().Width()) + 1, labelW, fSlider->sizeHint().width()}) - 1);
	*height = float(labelH + fSlider->sizeHint().height() - 1);
}

void BSlider::SetValue(int32 value)
{
	// Limited first, so that the Qt slider and the stored value agree.
	value = std::clamp(value, fMin, fMax);
	fSetting = true;
	fSlider->setValue(value);
	fSetting = false;
	BControl::SetValue(value);
	UpdateTextChanged();
}

void BSlider::UpdateTextChanged()
{
	const char* text = UpdateText();
	std::string shown = text != nullptr ? text : "";
	if (shown == fShownText)
		return;
	// New text of the same length keeps the layout: "10" to "11" only replaces the text, while "9"
	// to "10" also calls Layout.
	bool relayout = shown.empty() != fShownText.empty() || shown.size() != fShownText.size();
	fShownText = shown;
	static_cast<QLabel*>(fValueWidget)->setText(QString::fromUtf8(fShownText.c_str()));
	if (relayout)
		Layout();
}

void BSlider::SetModificationMessage(BMessage* message)
{
	// The slider owns this message and deletes the one it replaces. Passing the current message
	// again keeps it, and null stops modification messages.
	if (message != fModification)
		delete fModification;
	fModification = message;
}

void BSlider::SetLimits(int32 minValue, int32 maxValue)
{
	fMin = minValue;
	fMax = std::max(minValue, maxValue);
	// Qt may move the value to fit the new range; the flag keeps that from sending messages.
	fSetting = true;
	fSlider->setRange(fMin, fMax);
	fSetting = false;
	// Brings the stored value within the new limits: 80 with limits 0 to 50 becomes 50.
	SetValue(Value());
}

void BSlider::GetLimits(int32* minValue, int32* maxValue) const
{
	if (minValue)
		*minValue = fMin;
	if (maxValue)
		*maxValue = fMax;
}

void BSlider::SetHashMarks(hash_mark_location where)
{
	fSlider->setTickPosition(where == B_HASH_MARKS_NONE ? QSlider::NoTicks
			: where == B_HASH_MARKS_BOTH         ? QSlider::TicksBothSides
			: where == B_HASH_MARKS_TOP          ? QSlider::TicksAbove
												 : QSlider::TicksBelow);
}

void BSlider::SetHashMarkCount(int32 count)
{
	// The count includes the marks at both ends, so 11 marks over 0 to 100 are 10 apart. A count
	// below 2 changes nothing.
	if (count > 1)
		fSlider->setTickInterval(std::max(1, (fMax - fMin) / (count - 1)));
}

void BSlider::SetLimitLabels(const char*, const char*) {}

void BSlider::SetLabel(const char* label)
{
	BControl::SetLabel(label);
	static_cast<QLabel*>(fLabelWidget)->setText(QString::fromUtf8(Label()));
	Layout();
}

void BSlider::NativeResized()
{
	Layout();
}

void BSlider::DragThumbTo(int32 value)
{
	// With the thumb marked as held, a changed value sends only the modification message; the main
	// one waits for ReleaseThumb.
	fSlider->setSliderDown(true);
	fSlider->setSliderPosition(std::clamp(value, fMin, fMax));
}

void BSlider::ReleaseThumb()
{
	// Qt emits sliderReleased only if the thumb was held, and that signal sends the main message.
	fSlider->setSliderDown(false);
}

void BSlider::EnabledChanged()
{
	fSlider->setEnabled(IsEnabled());
}
