// A scroll bar that scrolls its target view. The proportion is the visible
// part of the content (0 to 1); the range is the scroll position's limits.
#pragma once

#include "platform/interface/View.h"

class QScrollBar;

class BScrollBar : public BView {
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
		orientation direction);
	~BScrollBar() override;

	virtual void ValueChanged(float newValue);

	void SetValue(float value);
	float Value() const { return fValue; }
	void SetProportion(float proportion);
	float Proportion() const { return fProportion; }
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;
	void SetTarget(BView* target);
	BView* Target() const { return fTarget; }
	orientation Orientation() const { return fOrientation; }

	// What the user does: a click on an arrow (small step) or beside the thumb (large step).
	void StepBy(int32 steps, bool large);

private:
	void UpdateNative();
	QScrollBar* fBar;
	BView* fTarget;
	float fMin, fMax, fValue, fProportion, fSmallStep, fLargeStep;
	orientation fOrientation;
	bool fUpdating;
};
