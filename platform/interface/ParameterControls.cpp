/*
 * Builds a slider or a pop-up menu from a media parameter and writes the user's choices back with
 * SetValue. The slider works in whole positions, which a slider_scale converts to and from values,
 * and it shows the value read at construction until the first Invoke. The menu field gets one
 * ParameterMenuItem per parameter item, and each writes its own value when invoked.
 */
#include "platform/interface/ParameterControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/app/Message.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/kernel/OS.h"
#include "platform/media/ParameterWeb.h"

slider_scale make_slider_scale(float minimum, float maximum, float step)
{
	if (!std::isfinite(minimum))
		minimum = 0;
	if (!std::isfinite(maximum) || maximum < minimum)
		maximum = minimum;
	double span = double(maximum) - double(minimum);
	double s = step;
	// An unusable step becomes a hundredth of the range: 0 to 50 with step 0 gets 0.5. An empty
	// range takes 1 and ends with no steps.
	if (!(s > 0) || !std::isfinite(s))
		s = span > 0 ? span / 100 : 1;
	// A range of 0 to 1000000 with step 1 gets step 10 and 100000 steps.
	if (span / s > kMaxSliderSteps)
		s = span / kMaxSliderSteps;
	// Rounding up gives a partial last step its own position: 0 to 1 by 0.3 makes 4 steps. The
	// small subtraction absorbs float error: 7 / 0.7f comes out just above 10 and would otherwise
	// make 11.
	int32 steps = int32(std::ceil(span / s - 1e-6));
	return {minimum, maximum, float(s), std::max<int32>(0, steps)};
}

int32 slider_position_for(const slider_scale& scale, float value)
{
	// NaN is tested by name because it fails both range comparisons and cannot be converted to an
	// integer.
	if (std::isnan(value) || value <= scale.minimum)
		return 0;
	if (value >= scale.maximum)
		return scale.steps;
	double position = std::round((double(value) - scale.minimum) / scale.step);
	return std::clamp(int32(position), int32(0), scale.steps);
}

float slider_value_at(const slider_scale& scale, int32 position)
{
	position = std::clamp(position, int32(0), scale.steps);
	// The last step may be shorter than the others: in 0 to 1 by 0.3, position 4 would compute as
	// 1.2, beyond the maximum.
	if (position == scale.steps)
		return scale.maximum;
	return float(double(scale.minimum) + double(position) * scale.step);
}

std::string format_parameter_value(float value, const char* unit)
{
	char text[64];
	double rounded = std::round(double(value));
	// 2.99999 is shown as "3". A tiny negative value rounds to -0, which is replaced so that no
	// "-0" appears.
	if (std::isfinite(value) && std::fabs(double(value) - rounded) < 1e-4) {
		snprintf(text, sizeof(text), "%.0f", rounded == 0 ? 0.0 : rounded);
	} else {
		snprintf(text, sizeof(text), "%.3f", double(value));
		char* end = text + strlen(text) - 1;
		// "2.500" becomes "2.5"; 1.9996 prints as "2.000" and ends as "2" once the point goes too.
		while (end > text && *end == '0')
			*end-- = '\0';
		if (*end == '.')
			*end = '\0';
	}
	std::string shown = text;
	if (unit != nullptr && *unit != '\0')
		shown += std::string(" ") + unit;
	return shown;
}

namespace {
// The node's value of a parameter; false when the node does not answer.
bool read_value(BParameter* parameter, void* value)
{
	size_t size = 4;
	bigtime_t when = 0;
	// Callers pass a float or an int32, both four bytes, so an answer of another size counts as
	// none.
	return parameter->GetValue(value, &size, &when) == B_OK && size == 4;
}
}  // namespace

// ---- ParameterSlider

ParameterSlider::ParameterSlider(BRect frame, BContinuousParameter* parameter)
	: BSlider(frame, parameter->Name(), parameter->Name(), nullptr, 0, 0, B_BLOCK_THUMB,
		  B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP),
	  fParameter(parameter),
	  fScale(make_slider_scale(parameter->MinValue(), parameter->MaxValue(), parameter->ValueStep())),
	  fStored(parameter->MinValue()), fKeepStored(false)
{
	SetLimits(0, fScale.steps);
	// Every move of the thumb is seen (to show the number), the value is set on letting go.
	SetModificationMessage(new BMessage('pmov'));
	// Without a usable answer fStored stays at the minimum and fKeepStored stays false, so the
	// text follows the thumb.
	float value;
	if (read_value(parameter, &value) && !std::isnan(value)) {
		fStored = value;
		fKeepStored = true;
	}
	SetValue(slider_position_for(fScale, fStored));
	UpdateTextChanged();
}

float ParameterSlider::ShownValue() const
{
	if (fKeepStored)
		return fStored;
	return slider_value_at(fScale, Value());
}

const char* ParameterSlider::UpdateText() const
{
	fText = format_parameter_value(ShownValue(), fParameter->Unit());
	return fText.c_str();
}

status_t ParameterSlider::Invoke(BMessage* message)
{
	// From here the number comes from the thumb: with a range of 0 to 10 and a stored 12, "12" is
	// shown until this call.
	fKeepStored = false;
	UpdateTextChanged();
	if (message != nullptr)
		return B_OK;  // a move: only the number follows
	float value = slider_value_at(fScale, Value());
	return fParameter->SetValue(&value, sizeof(value), system_time());
}

// ---- ParameterMenuItem

ParameterMenuItem::ParameterMenuItem(const char* label, BDiscreteParameter* parameter, int32 value)
	: BMenuItem(label, nullptr), fParameter(parameter), fValue(value)
{
}

status_t ParameterMenuItem::Invoke(BMessage*)
{
	return fParameter->SetValue(&fValue, sizeof(fValue), system_time());
}

// ---- ParameterMenuField

namespace {
BPopUpMenu* make_parameter_menu(BDiscreteParameter* parameter)
{
	BPopUpMenu* menu = new BPopUpMenu(parameter->Name());
	int32 value = 0;
	bool known = read_value(parameter, &value);
	bool found = false;
	for (int32 i = 0; i < parameter->CountItems(); i++) {
		int32 itemValue = parameter->ItemValueAt(i);
		ParameterMenuItem* item = new ParameterMenuItem(parameter->ItemNameAt(i), parameter, itemValue);
		menu->AddItem(item);
		// When several items share the value, the first one is marked.
		if (known && !found && itemValue == value) {
			item->SetMarked(true);
			found = true;
		}
	}
	if (known && !found) {
		// A value that is none of the items is kept and shown as it is.
		std::string label = "Other (" + std::to_string(value) + ")";
		// With items 0 to 3 and a node value of 7, this adds "Other (7)"; choosing it writes 7.
		ParameterMenuItem* item = new ParameterMenuItem(label.c_str(), parameter, value);
		menu->AddItem(item);
		item->SetMarked(true);
	}
	return menu;
}
}  // namespace

ParameterMenuField::ParameterMenuField(BRect frame, BDiscreteParameter* parameter)
	: BMenuField(frame, parameter->Name(), parameter->Name(), make_parameter_menu(parameter),
		  B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP),
	  fParameter(parameter)
{
}

int32 ParameterMenuField::ShownValue() const
{
	// The result is also 0 when nothing is marked, so 0 alone does not prove a choice.
	ParameterMenuItem* marked = dynamic_cast<ParameterMenuItem*>(Menu()->FindMarked());
	return marked != nullptr ? marked->ItemValue() : 0;
}
