/*
 * Drives the inspector window the way a user does and checks the edited item, the panel shown and
 * the messages sent to the application. A test builds an item with Clip or Effect, hands it to
 * Open, then types into a field, moves a slider or presses OK. The window handles this input
 * through its message loop, so the tests pump events until a condition holds before they assert.
 * For effects they also follow the media node behind the parameter controls: it appears on Open
 * and is gone after OK or when another item is opened.
 */
#include "InspectorFixture.h"

#include "model/MessageCodes.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextControl.h"
#include "tests/render/MovieFixtures.h"

// A static member needs one definition outside its class. It starts null, so it has to be set
// before a test body reads the message counts through it.
InspectorTestApp* InspectorTest::app = nullptr;

namespace {
// Every control at least as large as it asks to be, none over another, all
// inside the panel.
void ExpectNaturalSizes(PopUpPanel* panel)
{
	std::vector<BView*> controls = {panel->time_control, panel->duration_control, panel->ok_button};
	// A panel may have no begin field, in which case only the other three controls are compared.
	if (panel->begin_control != nullptr)
		controls.push_back(panel->begin_control);
	for (size_t i = 0; i < controls.size(); i++) {
		float w, h;
		controls[i]->GetPreferredSize(&w, &h);
		BRect frame = controls[i]->Frame();
		EXPECT_GE(frame.Height(), h) << controls[i]->Name();
		// A fixed floor beside the preferred height: if a control asked for a height of 0, the
		// check above would pass on an unreadable field.
		EXPECT_GE(frame.Height(), 15) << controls[i]->Name();
		EXPECT_TRUE(panel->Bounds().Contains(frame)) << controls[i]->Name();
		// Comparing only with earlier controls visits each pair once and keeps a control from
		// being tested against itself.
		for (size_t j = 0; j < i; j++)
			EXPECT_FALSE(frame.Intersects(controls[j]->Frame()))
				<< controls[i]->Name() << " over " << controls[j]->Name();
	}
	// The loop compares heights only; the button must also be wide enough for what it asks.
	float w, h;
	panel->ok_button->GetPreferredSize(&w, &h);
	EXPECT_GE(panel->ok_button->Frame().Width(), w);
}
}  // namespace

TEST_F(InspectorTest, AClipShowsItsTimesAsPlainDigitsWithTheLengthNotEditable)
{
	// The arguments are start, in-point in the file and length, in microseconds, as the three
	// field texts below show.
	EventComposant* clip = Clip(2000000, 0, 12500000);
	Open(clip);
	EXPECT_STREQ(inspector->Title(), "Info!");
	EXPECT_FALSE(inspector->IsHidden());
	EXPECT_EQ(inspector->Frame().LeftTop(), BPoint(400, 400));
	PopUpVideo* panel = inspector->clip_panel;
	// The window is fitted to the panel: 250 wide for a clip, 175 for an effect, and as high as
	// the panel when no parameters follow it.
	EXPECT_EQ(inspector->Bounds(), BRect(0, 0, 250, panel->Frame().Height()));
	ExpectNaturalSizes(panel);
	ASSERT_EQ(panel->Window(), inspector);
	// One panel is attached at a time; a detached panel has no window.
	EXPECT_EQ(inspector->filter_panel->Window(), nullptr);
	EXPECT_EQ(inspector->transition_panel->Window(), nullptr);
	EXPECT_STREQ(panel->Name(), "PopUpView");
	EXPECT_STREQ(panel->time_control->Text(), "2000000");
	EXPECT_STREQ(panel->begin_control->Text(), "0");
	EXPECT_STREQ(panel->duration_control->Text(), "12500000");
	EXPECT_TRUE(panel->time_control->IsEnabled());
	EXPECT_TRUE(panel->begin_control->IsEnabled());
	EXPECT_FALSE(panel->duration_control->IsEnabled());
	// The tooltips give the same times as minutes and seconds.
	EXPECT_STREQ(panel->time_control->ToolTipText(), "0:02");
	EXPECT_STREQ(panel->duration_control->ToolTipText(), "0:12.5");
	// A clip has no effect behind it, so there is no node, no parameter view and nothing to watch.
	EXPECT_EQ(inspector->effect_node, nullptr);
	EXPECT_EQ(inspector->parameter_view, nullptr);
	EXPECT_FALSE(inspector->watching);
}

TEST_F(InspectorTest, TypedTimesGoIntoTheItemOrLeaveItAsItWas)
{
	struct Case {
		const char* field;  // "time", "begin" or "duration"
		const char* typed;
		// True when the entry is accepted, which must send exactly one MSG_ITEM_CHANGED; a refused
		// entry sends none.
		bool stored;
		bigtime_t expected;  // the field's value afterwards
	};
	// Refused rows expect the value the item was opened with: start 2000000, begin 0, length
	// 12500000. The sign rule differs by field: a start may be negative, a begin or length may
	// not, though a length of 0 is accepted.
	const Case cases[] = {
		{"time", "3000000", true, 3000000},
		{"time", "  42", true, 42},
		{"time", "2.5s", true, 2500000},
		{"time", "1:02.5", true, 62500000},
		{"time", "-1000", true, -1000},  // a start before 0 is the user's choice
		{"time", "abc", false, 2000000},
		{"time", "", false, 2000000},
		{"begin", "250ms", true, 250000},
		{"begin", "x12", false, 0},
		{"begin", "-250ms", false, 0},  // no point of the file lies before its start
		{"begin", "-1", false, 0},
		{"duration", "7000000", true, 7000000},
		{"duration", "letters", false, 12500000},
		{"duration", "-5", false, 12500000},
		{"duration", "-0:01", false, 12500000},
		{"duration", "0", true, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.field) + " <- \"" + c.typed + "\"");
		EventComposant* clip = Clip(2000000, 0, 12500000);
		Open(clip);
		// The length of a clip is only typed into an effect's panel; the
		// clip's field is disabled, so its rule is tried on a filter.
		EventComposant* item = clip;
		if (std::string(c.field) == "duration") {
			item = Effect(KIND_FILTER, 6);
			// Same start and length as the clip, set before Open, so a refused length can be
			// expected to come back as 12500000.
			item->start = 2000000;
			item->duration = 12500000;
			Open(item);
		}
		// The casts give both branches the common base type; pointers to two different panel
		// classes have none that the conditional operator would find by itself.
		PopUpPanel* panel = item == clip ? static_cast<PopUpPanel*>(inspector->clip_panel)
										 : static_cast<PopUpPanel*>(inspector->filter_panel);
		BTextControl* control = std::string(c.field) == "time" ? panel->time_control
			: std::string(c.field) == "begin"                   ? panel->begin_control
																: panel->duration_control;
		// Points into the item itself, so the checks below read what was really stored, whichever
		// field the case names.
		bigtime_t* field = std::string(c.field) == "time" ? &item->start
			: std::string(c.field) == "begin"              ? &item->source_begin
														   : &item->duration;
		bigtime_t before = *field;
		// Cleared after Open, so that only messages caused by this entry are counted.
		app->codes.clear();
		control->TypeText(c.typed);
		control->Commit();
		// A refused entry neither changes the field nor sends a message, so for it the wait runs
		// to its limit; the result is therefore not asserted.
		process_gui_events_until([&]() { return *field != before || app->Count(MSG_ITEM_CHANGED) > 0; }, 200000);
		// The wait ends at the first of the two signs. This further pass lets the other one arrive
		// before both are checked.
		process_gui_events();
		EXPECT_EQ(*field, c.expected);
		// The field is rewritten in plain digits either way: "2.5s" becomes "2500000", and a
		// refused "abc" in the time field gives way to "2000000".
		EXPECT_STREQ(control->Text(), std::to_string(c.expected).c_str());
		EXPECT_EQ(app->Count(MSG_ITEM_CHANGED), c.stored ? 1 : 0);
		EXPECT_STREQ(control->ToolTipText(), format_minutes_seconds(c.expected).c_str());
	}
}

TEST_F(InspectorTest, LeavingAChangedFieldConfirmsItLikeEnter)
{
	EventComposant* clip = Clip(2000000, 0, 12500000);
	Open(clip);
	// No Commit follows the typing, so leaving the field is the only thing that can store the
	// value.
	inspector->clip_panel->begin_control->TypeText("1500000");
	inspector->clip_panel->begin_control->LeaveField();
	ASSERT_TRUE(process_gui_events_until([&]() { return clip->source_begin == 1500000; }));
	// A new in-point alone does not move the clip, and here the length stays too;
	// ALaterBeginCutsTheClipToWhatItsFileHas covers the case where it is cut.
	EXPECT_EQ(clip->start, 2000000);
	EXPECT_EQ(clip->duration, 12500000);
}

TEST_F(InspectorTest, MovingAParameterAndPressingOkStoresEveryParameterOfTheFirstGroup)
{
	EventComposant* item = Effect(KIND_FILTER, 2);  // two sliders
	Open(item);
	ASSERT_NE(inspector->effect_node, nullptr);
	ASSERT_NE(inspector->parameter_view, nullptr);
	EXPECT_TRUE(inspector->watching);
	EXPECT_EQ(inspector->Bounds().Width(), 175);
	// The parameter view starts where the panel ends, fills the window's width, and its bottom
	// edge sets the window's height.
	EXPECT_EQ(inspector->parameter_view->Frame().top, inspector->filter_panel->Frame().bottom);
	EXPECT_EQ(inspector->parameter_view->Frame().Width(), inspector->Bounds().Width());
	EXPECT_EQ(inspector->Bounds().bottom, inspector->parameter_view->Frame().bottom);
	EXPECT_EQ(item->parameters->CountItems(), 0);  // nothing stored before a change

	// This web belongs to the test, which deletes it at the end; the group taken from it is valid
	// only until then.
	BParameterWeb* web = NodeWeb();
	ASSERT_NE(web, nullptr);
	BParameterGroup* group = web->GroupAt(0);
	ASSERT_GE(group->CountParameters(), 2);
	// Controls are found by parameter ID. The cast gives null for any other kind of control, hence
	// the assertion before use.
	auto* slider = dynamic_cast<ParameterSlider*>(ControlFor(group->ParameterAt(0)->ID()));
	ASSERT_NE(slider, nullptr);
	int32 top;
	slider->GetLimits(nullptr, &top);
	SlideTo(slider, top);
	// One slider moves, yet the item must end up with a value for each parameter of the group, not
	// just the moved one.
	ASSERT_TRUE(process_gui_events_until([&]() { return item->parameters->CountItems() == group->CountParameters(); }));
	EXPECT_EQ(StoredFloat(item, group->ParameterAt(0)->ID()), slider->Parameter()->MaxValue());
	EXPECT_EQ(app->Count(MSG_EDIT_CHANGED), 1);

	// The ID is kept because effect_node is null after OK, and NodeAlive still needs something to
	// ask about.
	media_node_id node = inspector->effect_node->ID();
	app->codes.clear();
	inspector->filter_panel->ok_button->Click();
	ASSERT_TRUE(process_gui_events_until([&]() { return inspector->IsHidden(); }));
	EXPECT_EQ(inspector->effect_node, nullptr);
	EXPECT_FALSE(inspector->watching);
	EXPECT_FALSE(NodeAlive(node));
	// The values live in the item, so they outlast the node they were set through.
	EXPECT_EQ(item->parameters->CountItems(), group->CountParameters());
	EXPECT_EQ(app->Count(MSG_ITEM_CHANGED), 0);  // "OK" changes nothing on the timeline
	delete web;
}

TEST_F(InspectorTest, ReopeningAnEffectShowsAndKeepsWhatTheItemHolds)
{
	EventComposant* item = Effect(KIND_FILTER, 2);  // Brightness / Contrast: ids 0 and 1
	// Stored before Open, so the controls must show the item's values rather than the node's
	// defaults.
	Store(item, 0, 30.0f);
	Store(item, 1, -40.0f);
	Open(item);
	auto* first = dynamic_cast<ParameterSlider*>(ControlFor(0));
	auto* second = dynamic_cast<ParameterSlider*>(ControlFor(1));
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(first->ShownValue(), 30.0f);
	EXPECT_STREQ(first->ShownText(), "30");
	EXPECT_EQ(second->ShownValue(), -40.0f);
	// Restoring the item's values is not a change of the edit.
	process_gui_events(50000);
	EXPECT_EQ(app->Count(MSG_EDIT_CHANGED), 0);

	// A slider works in positions, not values, so 100 is first converted on the parameter's scale
	// of -255 to 255 in steps of 1.
	SlideTo(second, slider_position_for(make_slider_scale(-255, 255, 1), 100));
	ASSERT_TRUE(process_gui_events_until([&]() { return StoredFloat(item, 1) == 100.0f; }));
	EXPECT_EQ(StoredFloat(item, 0), 30.0f);  // the other value is kept, not the node's default
	inspector->PostMessage(MSG_ITEM_OK);
	ASSERT_TRUE(process_gui_events_until([&]() { return inspector->IsHidden(); }));

	Open(item);
	// Looked up afresh rather than kept from the first opening, so the value is read from the
	// control shown now.
	second = dynamic_cast<ParameterSlider*>(ControlFor(1));
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(second->ShownValue(), 100.0f);
	EXPECT_FALSE(inspector->IsHidden());
}

TEST_F(InspectorTest, ValuesOutsideTheRangeOrTheItemsAreShownAndNeverLost)
{
	// Flip: a discrete mode (id 1) and sliders; the item holds a mode that
	// is none of the items and an offset beyond its range.
	EventComposant* item = Effect(KIND_TRANSITION, 2);
	// The mode is stored as an integer and the offset as a float, matching StoredInt and
	// StoredFloat below.
	Store(item, 1, int32(9));
	Store(item, 2, 250.0f);
	Open(item);
	auto* mode = dynamic_cast<ParameterMenuField*>(ControlFor(1));
	auto* offset = dynamic_cast<ParameterSlider*>(ControlFor(2));
	ASSERT_NE(mode, nullptr);
	ASSERT_NE(offset, nullptr);
	EXPECT_STREQ(mode->FieldText(), "Other (9)");
	EXPECT_EQ(mode->ShownValue(), 9);
	// The extra menu item stands for the unknown value 9, which the parameter's own items lack.
	EXPECT_EQ(mode->Menu()->CountItems(), mode->Parameter()->CountItems() + 1);
	int32 top;
	offset->GetLimits(nullptr, &top);
	// Only the thumb is limited to the range; the text goes on showing the real 250.
	EXPECT_EQ(offset->Value(), top);  // the thumb at the nearest end
	EXPECT_STREQ(offset->ShownText(), "250");

	// Changing another parameter stores every value, these two as they were.
	auto* other = dynamic_cast<ParameterSlider*>(ControlFor(3));
	ASSERT_NE(other, nullptr);
	SlideTo(other, 10);
	// The item held nothing for ID 3, so its appearance shows that the whole group has been
	// stored.
	ASSERT_TRUE(process_gui_events_until([&]() { return Stored(item, 3) != nullptr; }));
	EXPECT_EQ(StoredInt(item, 1), 9);
	EXPECT_EQ(StoredFloat(item, 2), 250.0f);

	// Moving the slider itself gives a value of the range.
	offset->DragThumbTo(top - 1);
	EXPECT_EQ(offset->ShownValue(), slider_value_at(make_slider_scale(0, 100, 1), top - 1));
	offset->ReleaseThumb();
	ASSERT_TRUE(process_gui_events_until([&]() { return StoredFloat(item, 2) == 99.0f; }));
}

TEST_F(InspectorTest, RetargetingWithoutOkLeavesOnlyTheNewNodeAliveAndWatched)
{
	EventComposant* filter = Effect(KIND_FILTER, 0);
	EventComposant* transition = Effect(KIND_TRANSITION, 6);
	Open(filter);
	ASSERT_NE(inspector->effect_node, nullptr);
	media_node_id first = inspector->effect_node->ID();
	// Opened with no OK in between, so Open itself has to release the filter's node and swap the
	// panels.
	Open(transition);
	ASSERT_NE(inspector->effect_node, nullptr);
	media_node_id second = inspector->effect_node->ID();
	EXPECT_FALSE(NodeAlive(first));
	EXPECT_TRUE(NodeAlive(second));
	EXPECT_TRUE(inspector->watching);
	EXPECT_EQ(inspector->transition_panel->Window(), inspector);
	EXPECT_EQ(inspector->filter_panel->Window(), nullptr);
	EXPECT_NE(inspector->parameter_view, nullptr);
	EXPECT_EQ(inspector->parameter_view->Window(), inspector);

	// Only the watched node's changes reach an item: the filter's gets nothing.
	auto* slider = dynamic_cast<ParameterSlider*>(inspector->parameter_view->ChildAt(0));
	ASSERT_NE(slider, nullptr);
	SlideTo(slider, 5);
	ASSERT_TRUE(process_gui_events_until([&]() { return transition->parameters->CountItems() > 0; }));
	EXPECT_EQ(filter->parameters->CountItems(), 0);

	// A clip after an effect: the node goes, the clip panel alone is shown.
	Open(Clip(0, 0, 1000000));
	EXPECT_FALSE(NodeAlive(second));
	EXPECT_EQ(inspector->effect_node, nullptr);
	EXPECT_FALSE(inspector->watching);
	EXPECT_EQ(inspector->parameter_view, nullptr);
	EXPECT_EQ(inspector->CountChildren(), 1);
}

TEST_F(InspectorTest, EffectsWithoutParametersOrOutsideTheCatalogueShowThePanelOnly)
{
	struct Case {
		int32 kind;
		int32 type;
		bool node;
	};
	// The count constants lie one past the last type and -1 before the first, so neither gets a
	// node. Types 6 and 8 get a node that is watched but offers no parameters.
	const Case cases[] = {
		{KIND_FILTER, 6, true},       // Gray: no web
		{KIND_FILTER, 8, true},       // Negatif: no web
		{KIND_FILTER, kFilterTypeCount, false},
		{KIND_FILTER, -1, false},
		{KIND_TRANSITION, kTransitionTypeCount, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "kind " << c.kind << " type " << c.type);
		EventComposant* item = Effect(c.kind, c.type);
		Open(item);
		EXPECT_EQ(inspector->effect_node != nullptr, c.node);
		EXPECT_EQ(inspector->watching, c.node);
		EXPECT_EQ(inspector->parameter_view, nullptr);
		PopUpPanel* panel = c.kind == KIND_FILTER ? static_cast<PopUpPanel*>(inspector->filter_panel)
												  : static_cast<PopUpPanel*>(inspector->transition_panel);
		EXPECT_EQ(inspector->Bounds(), BRect(0, 0, 175, panel->Frame().Height()));
		ExpectNaturalSizes(panel);
		// Gives an unwanted store time to happen before the list is checked to be empty.
		process_gui_events(20000);
		EXPECT_EQ(item->parameters->CountItems(), 0);
		inspector->PostMessage(MSG_ITEM_OK);
		ASSERT_TRUE(process_gui_events_until([&]() { return inspector->IsHidden(); }));
		EXPECT_EQ(inspector->effect_node, nullptr);
	}
}

TEST_F(InspectorTest, OkOnAHiddenInspectorDoesNotKeepItHiddenNextTime)
{
	Open(Clip(0, 0, 1000000));
	inspector->PostMessage(MSG_ITEM_OK);
	// Hide and Show calls on a BWindow nest, so hiding twice would leave the window hidden after a
	// single Show.
	inspector->PostMessage(MSG_ITEM_OK);
	ASSERT_TRUE(process_gui_events_until([&]() { return inspector->IsHidden(); }));
	// The wait may end after the first OK; this lets the second be handled before the next Open.
	process_gui_events();
	Open(Clip(5, 0, 1000000));
	EXPECT_FALSE(inspector->IsHidden());
	EXPECT_STREQ(inspector->clip_panel->time_control->Text(), "5");
}

TEST_F(InspectorTest, ALaterBeginCutsTheClipToWhatItsFileHas)
{
	// A file of 10 s (250 frames at 25 per second) used whole.
	std::string file = test_folder() + "/ten-seconds.mkv";
	ASSERT_EQ(write_solid_clip(file, 64, 48, 25, 250, 0x808080), B_OK);
	// The rows build on each other: the clip is opened once, so each entry starts from the begin
	// and length the previous row left.
	struct Case {
		const char* typed;
		bigtime_t begin, duration;  // afterwards
	};
	// The length becomes the smaller of itself and what the file has after the in-point: 10 s - 2
	// s leaves 8 s, 10 s - 9.5 s leaves 0.5 s. Going back to 0 keeps 8 s, which still fits.
	const Case cases[] = {
		{"2s", 2000000, 8000000},     // the last 2 s would be past the end
		{"0", 0, 8000000},            // an earlier in-point does not lengthen it
		{"9.5s", 9500000, 500000},
		{"10s", 9500000, 500000},     // at or past the end: refused
		{"1:00", 9500000, 500000},
	};
	EventComposant* clip = Clip(2000000, 0, 10000000, file.c_str());
	Open(clip);
	PopUpVideo* panel = inspector->clip_panel;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.typed);
		panel->begin_control->TypeText(c.typed);
		panel->begin_control->Commit();
		// A fixed time rather than a condition, since refused entries change nothing that could be
		// waited for.
		process_gui_events(50000);
		EXPECT_EQ(clip->source_begin, c.begin);
		EXPECT_EQ(clip->duration, c.duration);
		EXPECT_EQ(std::string(panel->duration_control->Text()), format_item_time(c.duration));
		EXPECT_EQ(std::string(panel->begin_control->Text()), format_item_time(c.begin));
	}
}
