/*
 * Keeps a scroll position and mirrors it into a Qt scroll bar that takes the user's input. A
 * user's move arrives through valueChanged, goes to SetValue under the window's lock, and from
 * there to ValueChanged, which scrolls the target. UpdateNative pushes state the other way, with
 * fUpdating raised so that the signals it causes are not taken for user moves.
 */
#include "platform/interface/ScrollBar.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "platform/interface/QtGlue.h"
#include "platform/interface/Window.h"

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	orientation direction)
	: BView(frame, name, direction == B_VERTICAL ? B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM
												 : B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
		  B_WILL_DRAW | B_FRAME_EVENTS),
	  fBar(nullptr), fTarget(nullptr), fMin(min), fMax(std::max(min, max)), fValue(min),
	  fProportion(0), fSmallStep(1), fLargeStep(10), fOrientation(direction), fUpdating(false)
{
	fBar = new QScrollBar(direction == B_VERTICAL ? Qt::Vertical : Qt::Horizontal);
	QObject::connect(fBar, &QScrollBar::valueChanged, fBar, [this](int value) {
		if (fUpdating)
			return;
		BWindow* window = Window();
		if (window != nullptr)
			window->Lock();
		SetValue(float(value));
		if (window != nullptr)
			window->Unlock();
	});
	// Paging uses our large step, not the thumb's length.
	QObject::connect(fBar, &QScrollBar::actionTriggered, fBar, [this](int action) {
		// Qt emits this signal before it turns the slider position into the value, so a position
		// set here replaces Qt's own page step. At value 50 with a maximum of 55, a large step of
		// 10 lands on 55.
		if (action == QAbstractSlider::SliderPageStepAdd)
			fBar->setSliderPosition(int(std::lround(std::min(fMax, fValue + fLargeStep))));
		else if (action == QAbstractSlider::SliderPageStepSub)
			fBar->setSliderPosition(int(std::lround(std::max(fMin, fValue - fLargeStep))));
	});
	SetNativeContent(fBar);
	SetTarget(target);
	UpdateNative();
}

BScrollBar::~BScrollBar()
{
	// Clears the pointer to this bar that the target's private data holds.
	SetTarget(nullptr);
}

void BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == nullptr)
		return;
	// Starting from the current left top keeps the other axis where it is.
	BPoint origin = fTarget->Bounds().LeftTop();
	if (fOrientation == B_HORIZONTAL)
		origin.x = newValue;
	else
		origin.y = newValue;
	fTarget->ScrollTo(origin);
}

void BScrollBar::SetValue(float value)
{
	// The Qt bar holds whole numbers, so the value is rounded before it is limited: 3.6 becomes 4.
	value = std::clamp(std::round(value), fMin, fMax);
	if (value == fValue)
		return;
	fValue = value;
	UpdateNative();
	ValueChanged(value);
}

void BScrollBar::SetProportion(float proportion)
{
	fProportion = std::clamp(proportion, 0.0f, 1.0f);
	UpdateNative();
}

void BScrollBar::SetRange(float min, float max)
{
	fMin = min;
	// A maximum below the minimum collapses the range to the minimum; std::clamp needs its limits
	// in order.
	fMax = std::max(min, max);
	UpdateNative();
	// Shrinking the range can move the position: value 80 with a new range of 0 to 50 becomes 50,
	// and the target is scrolled there.
	float clamped = std::clamp(fValue, fMin, fMax);
	if (clamped != fValue) {
		fValue = clamped;
		UpdateNative();
		ValueChanged(clamped);
	}
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min)
		*min = fMin;
	if (max)
		*max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	fSmallStep = smallStep;
	fLargeStep = largeStep;
	UpdateNative();
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep)
		*smallStep = fSmallStep;
	if (largeStep)
		*largeStep = fLargeStep;
}

void BScrollBar::SetTarget(BView* target)
{
	if (fTarget != nullptr) {
		ViewPrivate* p = fTarget->Private();
		// The slot is cleared only while it still names this bar, because another bar may have
		// taken it since.
		if (fOrientation == B_HORIZONTAL && p->hbar == this)
			p->hbar = nullptr;
		if (fOrientation == B_VERTICAL && p->vbar == this)
			p->vbar = nullptr;
	}
	fTarget = target;
	if (target != nullptr) {
		if (fOrientation == B_HORIZONTAL)
			target->Private()->hbar = this;
		else
			target->Private()->vbar = this;
	}
}

void BScrollBar::StepBy(int32 steps, bool large)
{
	SetValue(fValue + float(steps) * (large ? fLargeStep : fSmallStep));
}

void BScrollBar::UpdateNative()
{
	fUpdating = true;
	// Solved for the page, this is proportion * range / (1 - proportion): 0.25 with range 300
	// gives 100, and 100 / 400 is 0.25 again. A proportion of 1 would divide by zero, so it takes
	// a page 1000 times the range instead.
	float range = fMax - fMin;
	// The thumb shows the proportion: page / (range + page) = proportion.
	float page = fProportion >= 1.0f ? std::max(range, 1.0f) * 1000
		: fProportion <= 0.0f        ? fLargeStep
									 : fProportion * range / (1.0f - fProportion);
	fBar->setRange(int(std::lround(fMin)), int(std::lround(fMax)));
	// The cap keeps the rounded page within an int when the proportion is close to 1.
	fBar->setPageStep(std::max(1, int(std::lround(std::min(page, 1e8f)))));
	fBar->setSingleStep(std::max(1, int(std::lround(fSmallStep))));
	fBar->setValue(int(std::lround(fValue)));
	fBar->setEnabled(range > 0);
	fUpdating = false;
}
