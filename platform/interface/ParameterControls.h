// The controls that the media theme makes for parameters. Each keeps the
// parameter it edits and hands the user's choices to the node. A value the
// node holds outside the parameter's range or items is shown (the slider at
// its nearest end with the true number, the menu as an extra item
// "Other (N)") and never set back by the control until the user changes it.
#pragma once

#include <string>

#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/Slider.h"

class BContinuousParameter;
class BDiscreteParameter;

// Slider positions for a continuous range: 0 .. steps, position p standing
// for min + p·step (the last one for max). A step that is not positive, or
// one that would make more than kMaxSliderSteps positions, is widened.
constexpr int32 kMaxSliderSteps = 100000;
struct slider_scale {
	float minimum;
	float maximum;
	float step;
	int32 steps;
};
slider_scale make_slider_scale(float minimum, float maximum, float step);
// The position nearest to `value`, clamped to the ends.
int32 slider_position_for(const slider_scale& scale, float value);
// The value a position stands for.
float slider_value_at(const slider_scale& scale, int32 position);
// A value as the editor shows it: whole numbers without a fraction, others
// with at most three decimals, then the unit when there is one.
std::string format_parameter_value(float value, const char* unit);

class ParameterSlider : public BSlider {
public:
	ParameterSlider(BRect frame, BContinuousParameter* parameter);

	BContinuousParameter* Parameter() const { return fParameter; }
	// The value the slider stands for now (the node's own while it lies
	// outside the range and the user has not moved the slider).
	float ShownValue() const;
	const char* UpdateText() const override;
	// The user moved or let go of the thumb: a let-go sets the value.
	status_t Invoke(BMessage* message = nullptr) override;

private:
	BContinuousParameter* fParameter;
	slider_scale fScale;
	float fStored;       // what the node held when the slider was made
	bool fKeepStored;    // the user has not touched the slider yet
	mutable std::string fText;
};

class ParameterMenuItem : public BMenuItem {
public:
	ParameterMenuItem(const char* label, BDiscreteParameter* parameter, int32 value);
	int32 ItemValue() const { return fValue; }
	// Chosen by the user: sets the value.
	status_t Invoke(BMessage* message = nullptr) override;

private:
	BDiscreteParameter* fParameter;
	int32 fValue;
};

class ParameterMenuField : public BMenuField {
public:
	ParameterMenuField(BRect frame, BDiscreteParameter* parameter);
	BDiscreteParameter* Parameter() const { return fParameter; }
	// The value of the marked item.
	int32 ShownValue() const;

private:
	BDiscreteParameter* fParameter;
};
