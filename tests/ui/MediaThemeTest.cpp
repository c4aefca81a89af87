/*
 * Checks the parameter controls that the media theme builds for a web, and the arithmetic behind
 * them. The first test walks the whole effect catalogue: it opens each kind in the inspector,
 * compares the controls with the web, changes every one, then waits until the values have gone
 * through the node into the item. The remaining tests need no node and cover slider scales, the
 * text of values and a view made from a hand-built web.
 */
#include "InspectorFixture.h"

#include <cmath>
#include <string>

#include "model/MessageCodes.h"
#include "platform/interface/MediaTheme.h"
#include "platform/interface/MenuItem.h"

namespace {
// Every kind of the catalogue, filters then transitions.
struct kind_row {
	int32 kind;
	int32 type;
	const effect_catalogue_entry* entry;
};
// The index in each list is also the type number handed to the inspector, so the rows must keep
// the catalogue's order.
std::vector<kind_row> every_kind()
{
	std::vector<kind_row> rows;
	for (int32 i = 0; i < kFilterTypeCount; i++)
		rows.push_back({KIND_FILTER, i, filter_entry(i)});
	for (int32 i = 0; i < kTransitionTypeCount; i++)
		rows.push_back({KIND_TRANSITION, i, transition_entry(i)});
	return rows;
}

float read_float(BParameter* parameter)
{
	// NaN compares unequal to everything, itself included, so a read that leaves the value alone
	// can't pass a comparison by chance.
	float value = NAN;
	size_t size = 4;
	bigtime_t when;
	parameter->GetValue(&value, &size, &when);
	return value;
}

int32 read_int(BParameter* parameter)
{
	int32 value = -1;
	// GetValue() takes the size of the buffer here, four bytes for an int32.
	size_t size = 4;
	bigtime_t when;
	parameter->GetValue(&value, &size, &when);
	return value;
}
}  // namespace

class MediaThemeTest : public InspectorTest {};

TEST_F(MediaThemeTest, EveryKindGetsOneControlPerParameterAndEveryChangeReachesTheNodeAndTheItem)
{
	std::vector<kind_row> rows = every_kind();
	// A new kind in the catalogue changes this number, and also the count of kinds with controls
	// at the end if it has parameters.
	ASSERT_EQ(rows.size(), 30u);
	int kindsWithControls = 0;
	for (const kind_row& row : rows) {
		ASSERT_NE(row.entry, nullptr);
		SCOPED_TRACE(row.entry->name);
		EventComposant* item = Effect(row.kind, row.type);
		Open(item);
		ASSERT_NE(inspector->effect_node, nullptr);
		EXPECT_STREQ(inspector->effect_node->Name(), row.entry->node_class);
		BParameterWeb* web = NodeWeb();
		// Without a web there is nothing to show or change, so the rest of the round is skipped.
		if (web == nullptr) {
			EXPECT_EQ(inspector->parameter_view, nullptr);
			continue;
		}
		BView* view = inspector->parameter_view;
		ASSERT_NE(view, nullptr);
		// Equal counts allow the loop below to pair child i with parameter i.
		ASSERT_EQ(view->CountChildren(), web->CountParameters());
		kindsWithControls++;

		// The controls show the web: kind, name, range or items, value.
		struct change {
			// Just one of the two values is used, depending on the parameter's type. The pointer
			// leads into the web, so the list must not outlive it.
			BParameter* parameter;
			float continuous;
			int32 discrete;
		};
		std::vector<change> changes;
		for (int32 i = 0; i < web->CountParameters(); i++) {
			BParameter* parameter = web->ParameterAt(i);
			SCOPED_TRACE(parameter->Name());
			BView* control = view->ChildAt(i);
			EXPECT_STREQ(control->Name(), parameter->Name());
			EXPECT_LE(control->Frame().right, view->Bounds().right);
			if (i > 0) {
				// Each control starts below the end of the one before it, so no two neighbours
				// overlap.
				EXPECT_GT(control->Frame().top, view->ChildAt(i - 1)->Frame().bottom);
			}
			if (parameter->Type() == B_CONTINUOUS_PARAMETER) {
				auto* range = static_cast<BContinuousParameter*>(parameter);
				auto* slider = dynamic_cast<ParameterSlider*>(control);
				ASSERT_NE(slider, nullptr);
				EXPECT_STREQ(slider->Label(), parameter->Name());
				slider_scale scale = make_slider_scale(range->MinValue(), range->MaxValue(), range->ValueStep());
				int32 low, high;
				slider->GetLimits(&low, &high);
				EXPECT_EQ(low, 0);
				EXPECT_EQ(high, scale.steps);
				// Both ends must be hit exactly, whatever the step, or the limits of a parameter
				// couldn't be reached with the slider.
				EXPECT_EQ(slider_value_at(scale, 0), range->MinValue());
				EXPECT_EQ(slider_value_at(scale, high), range->MaxValue());
				float value = read_float(parameter);
				EXPECT_EQ(slider->ShownValue(), value);
				EXPECT_EQ(slider->Value(), slider_position_for(scale, value));
				EXPECT_EQ(slider->ShownText(), format_parameter_value(value, range->Unit()));
				// The slider goes to the top, or to the bottom if it is at the top already, so
				// that the value really changes.
				int32 target = slider->Value() == high ? 0 : high;
				SlideTo(slider, target);
				EXPECT_EQ(slider->ShownText(), format_parameter_value(slider_value_at(scale, target), ""));
				// The value awaited has its fraction cut off toward zero: 12.7 would be awaited as
				// 12 and -0.5 as 0.
				changes.push_back({parameter, std::trunc(slider_value_at(scale, target)), 0});
			} else {
				auto* items = static_cast<BDiscreteParameter*>(parameter);
				auto* field = dynamic_cast<ParameterMenuField*>(control);
				ASSERT_NE(field, nullptr);
				EXPECT_STREQ(field->Label(), parameter->Name());
				BMenu* menu = field->Menu();
				ASSERT_EQ(menu->CountItems(), items->CountItems());
				EXPECT_TRUE(menu->IsRadioMode());
				int32 value = read_int(parameter);
				EXPECT_EQ(field->ShownValue(), value);
				int32 chosen = -1;
				for (int32 j = 0; j < items->CountItems(); j++) {
					auto* entry = dynamic_cast<ParameterMenuItem*>(menu->ItemAt(j));
					ASSERT_NE(entry, nullptr);
					EXPECT_STREQ(entry->Label(), items->ItemNameAt(j));
					EXPECT_EQ(entry->ItemValue(), items->ItemValueAt(j));
					EXPECT_EQ(entry->IsMarked(), items->ItemValueAt(j) == value);
					// Picks the first item that differs from the current value, since choosing the
					// marked one again would change nothing.
					if (chosen < 0 && items->ItemValueAt(j) != value)
						chosen = j;
				}
				ASSERT_GE(chosen, 0);
				menu->ItemTriggered(menu->ItemAt(chosen));
				EXPECT_STREQ(field->FieldText(), items->ItemNameAt(chosen));
				changes.push_back({parameter, 0, items->ItemValueAt(chosen)});
			}
		}

		// Each change reached the node, came back and is in the item.
		BParameterGroup* group = web->GroupAt(0);
		// The changes arrive through the event queue, so this is asked again until it holds. The
		// count is compared first, so the values are looked at only when the item holds as many as
		// the group.
		bool stored = process_gui_events_until([&]() {
			if (item->parameters->CountItems() != group->CountParameters())
				return false;
			for (const change& c : changes) {
				bool continuous = c.parameter->Type() == B_CONTINUOUS_PARAMETER;
				if (continuous ? StoredFloat(item, c.parameter->ID()) != c.continuous
							   : StoredInt(item, c.parameter->ID()) != c.discrete)
					return false;
			}
			return true;
		});
		// Not an ASSERT: after a timeout the loop below still runs and names the parameters whose
		// value is wrong.
		EXPECT_TRUE(stored);
		for (const change& c : changes) {
			SCOPED_TRACE(c.parameter->Name());
			if (c.parameter->Type() == B_CONTINUOUS_PARAMETER)
				EXPECT_EQ(read_float(c.parameter), c.continuous);
			else
				EXPECT_EQ(read_int(c.parameter), c.discrete);
			EXPECT_EQ(Stored(item, c.parameter->ID())->size, 4u);
		}
		// Several controls were changed, and how many announcements that makes is left open. At
		// least one is required.
		EXPECT_GE(app->Count(MSG_EDIT_CHANGED), 1);
		EXPECT_EQ(app->Count(MSG_ITEM_CHANGED), 0);
		// The next kind must count its own messages, not those of this one.
		app->codes.clear();
		// Deleted only after the last use of the parameters held in the changes.
		delete web;
	}
	EXPECT_EQ(kindsWithControls, 28);  // all but Gray and Negatif
}

TEST_F(MediaThemeTest, SliderPositionsCoverTheRangeInItsSteps)
{
	struct Case {
		float minimum, maximum, step;
		int32 steps;
		float value;     // a value
		int32 position;  // its position
		float at;        // what that position stands for
	};
	// A range that isn't a multiple of the step gets one more, shorter step: 0 to 10 by 3 has 4
	// positions above 0, standing for 3, 6, 9 and 10. A value goes to the nearest position, so 8
	// lies at 3, which stands for 9.
	const Case cases[] = {
		{0, 255, 1, 255, 128, 128, 128},
		{-255, 255, 1, 510, -255, 0, -255},
		{-255, 255, 1, 510, 0, 255, 0},
		{1, 100, 1, 99, 500, 99, 100},      // beyond the end: at the end
		{1, 100, 1, 99, -7, 0, 1},
		{0, 1, 0.1f, 10, 0.34f, 3, 0.3f},
		{0, 10, 3, 4, 10, 4, 10},           // the last step is shorter
		{0, 10, 3, 4, 8, 3, 9},
		{0, 100, 0, 100, 42, 42, 42},       // no step: a hundred
		{5, 5, 1, 0, 5, 0, 5},
		{10, 0, 1, 0, 3, 0, 10},            // a reversed range is one point
		{0, 1e9f, 1, kMaxSliderSteps, 5e8f, kMaxSliderSteps / 2, 5e8f},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " step " << c.step
											<< " value " << c.value);
		slider_scale scale = make_slider_scale(c.minimum, c.maximum, c.step);
		EXPECT_EQ(scale.steps, c.steps);
		EXPECT_EQ(slider_position_for(scale, c.value), c.position);
		// Compared with a tolerance, because steps such as 0.1 have no exact float form.
		EXPECT_NEAR(slider_value_at(scale, c.position), c.at, 1e-4);
		// Positions outside the scale are held at its ends, so a stray position can't yield a
		// value out of range.
		EXPECT_EQ(slider_value_at(scale, -3), scale.minimum);
		EXPECT_EQ(slider_value_at(scale, scale.steps + 3), scale.maximum);
	}
	// NaN fails every comparison, so plain limit checks would let it through to the conversion
	// into an integer. It has to be caught and put at the start.
	EXPECT_EQ(slider_position_for(make_slider_scale(0, 10, 1), NAN), 0);
}

TEST_F(MediaThemeTest, ValuesAreShownAsNumbersWithTheirUnit)
{
	struct Case {
		float value;
		const char* unit;
		const char* shown;
	};
	// At most three decimals appear, without trailing zeros: a third gives "0.333" and 0.5 stays
	// "0.5". A null unit counts as an empty one, and a negative zero loses its sign.
	const Case cases[] = {
		{12, "", "12"}, {-40, nullptr, "-40"}, {0.5f, "", "0.5"}, {2.125f, "", "2.125"},
		{1.0f / 3, "", "0.333"}, {-0.0f, "", "0"}, {75, "%", "75 %"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(format_parameter_value(c.value, c.unit), c.shown) << c.value;
}

TEST_F(MediaThemeTest, ViewForANullWebIsNullAndTheViewOwnsItsWeb)
{
	EXPECT_EQ(BMediaTheme::ViewFor(nullptr), nullptr);
	// A web without a node: the controls show what they can and are made all the same.
	BParameterWeb* web = new BParameterWeb();
	// The web owns the group and the group its parameters, so none of them is deleted separately.
	BParameterGroup* group = web->MakeGroup("Test");
	group->MakeContinuousParameter(0, B_MEDIA_RAW_VIDEO, "Level", "", "", 0, 10, 1);
	BDiscreteParameter* mode = group->MakeDiscreteParameter(1, B_MEDIA_RAW_VIDEO, "Mode", "");
	mode->AddItem(0, "Off");
	mode->AddItem(1, "On");
	group->MakeNullParameter(2, B_MEDIA_RAW_VIDEO, "Label", "");
	BRect hint(0, 0, 300, 10);
	BView* view = BMediaTheme::ViewFor(web, &hint);
	ASSERT_NE(view, nullptr);
	EXPECT_EQ(view->CountChildren(), 2);  // nothing to edit in a null parameter
	// The width is taken from the hint, while the height follows from the controls and only has to
	// be above zero.
	EXPECT_EQ(view->Bounds().Width(), 300);
	EXPECT_GT(view->Bounds().Height(), 0);
	auto* field = dynamic_cast<ParameterMenuField*>(view->ChildAt(1));
	ASSERT_NE(field, nullptr);
	// FindMarked() gives null when no item is marked. Marking "Off" here would show a value that
	// nobody has set.
	EXPECT_EQ(field->Menu()->FindMarked(), nullptr);  // no value known: nothing invented
	delete view;  // deletes the web (checked by the sanitizer build)
}
