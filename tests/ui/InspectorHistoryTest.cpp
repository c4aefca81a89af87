// The inspector's edits as steps of the edit's history.
#include "InspectorFixture.h"

#include <algorithm>

#include "model/EditDocument.h"
#include "model/ProjectFile.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/Slider.h"
#include "platform/interface/TextControl.h"

namespace {

class InspectorHistoryTest : public InspectorTest {
protected:
	void SetUp() override
	{
		InspectorTest::SetUp();
		inspector->document = &document;
	}
	void TypeInto(BTextControl* control, const char* text)
	{
		control->TypeText(text);
		control->Commit();
		process_gui_events();
	}
	// Puts a fixture item on the timeline; the document holds it from now on.
	void Place(EventComposant* item)
	{
		items.erase(std::find(items.begin(), items.end(), item));
		ASSERT_EQ(document.Drop(item), B_OK);
	}
	EditDocument document;
	const EditHistory& history = document.History();
};

TEST_F(InspectorHistoryTest, EachTypedTimeIsAStepNamedAfterItsField)
{
	EventComposant* clip = Clip(2000000, 0, 5000000);
	Place(clip);
	Open(clip);
	struct {
		BTextControl* control;
		const char* typed;
		const char* step;
		bigtime_t* field;
		bigtime_t value;
	} const edits[] = {
		{inspector->clip_panel->time_control, "3000000", "Change Time", &clip->start, 3000000},
		{inspector->clip_panel->begin_control, "250000", "Change Begin", &clip->source_begin, 250000},
	};
	for (const auto& e : edits) {
		bigtime_t before = *e.field;
		TypeInto(e.control, e.typed);
		EXPECT_EQ(*e.field, e.value);
		EXPECT_EQ(history.UndoName(), e.step);
		document.Undo();
		EXPECT_EQ(*e.field, before) << e.step;
		document.Redo();
		EXPECT_EQ(*e.field, e.value) << e.step;
	}
	// A refused time is no step (the drop and the two times are).
	TypeInto(inspector->clip_panel->time_control, "soon");
	EXPECT_EQ(history.UndoCount(), 3);

	EventComposant* fx = Effect(KIND_FILTER, 6, 0, 4000000);
	Place(fx);
	Open(fx);
	TypeInto(inspector->filter_panel->duration_control, "1500000");
	EXPECT_EQ(history.UndoName(), "Change Duration");
	document.Undo();
	EXPECT_EQ(fx->duration, 4000000);
}

// A clip's volume and mute are edits like its times: shown, typed or
// clicked, one step each; a volume that is no percent from 0 to 200 is none.
TEST_F(InspectorHistoryTest, VolumeAndMuteAreStepsOfTheClip)
{
	// A sound on the audio track has them as a clip does.
	for (int32 kind : {KIND_VIDEO1, KIND_AUDIO}) {
		SCOPED_TRACE(kind);
		EventComposant* clip = Clip(0, 0, 5000000);
		clip->kind = kind;
		Place(clip);
		Open(clip);
		PopUpPanel* panel = inspector->clip_panel;
		ASSERT_NE(panel->volume_control, nullptr);
		EXPECT_STREQ(panel->volume_control->Text(), "100 %");
		EXPECT_EQ(panel->mute_box->Value(), B_CONTROL_OFF);
		TypeInto(panel->volume_control, "150 %");
		EXPECT_EQ(clip_volume(clip), 150);
		EXPECT_EQ(history.UndoName(), "Change Volume");
		const int32 steps = history.UndoCount();
		for (const char* refused : {"250", "-5", "loud", ""}) {
			TypeInto(panel->volume_control, refused);
			EXPECT_EQ(clip_volume(clip), 150) << refused;
			EXPECT_STREQ(panel->volume_control->Text(), "150 %") << refused;
		}
		EXPECT_EQ(history.UndoCount(), steps);
		panel->mute_box->Click();
		process_gui_events();
		EXPECT_TRUE(clip->mute);
		EXPECT_EQ(history.UndoName(), "Mute");
		document.Undo();
		EXPECT_FALSE(clip->mute);
		document.Undo();
		EXPECT_EQ(clip_volume(clip), 100);
	}
	// The effect panels have no sound.
	EXPECT_EQ(inspector->filter_panel->volume_control, nullptr);
}

// A sound's fades are typed like its times, one "Change Fade" each, not
// negative; a clip has none to type.
TEST_F(InspectorHistoryTest, FadesAreStepsOfASound)
{
	EventComposant* clip = Clip(0, 0, 5000000);
	Place(clip);
	Open(clip);
	PopUpPanel* panel = inspector->clip_panel;
	ASSERT_NE(panel->fade_in_control, nullptr);
	EXPECT_FALSE(panel->fade_in_control->IsEnabled());
	EXPECT_FALSE(panel->fade_out_control->IsEnabled());

	EventComposant* sound = Clip(6000000, 0, 4000000, "/music/theme.wav");
	sound->kind = KIND_AUDIO;
	Place(sound);
	Open(sound);
	EXPECT_TRUE(panel->fade_in_control->IsEnabled());
	// The volume's slider sits under its field, before the fades.
	EXPECT_GT(panel->volume_slider->Frame().top, panel->volume_control->Frame().bottom - 1);
	EXPECT_LT(panel->volume_slider->Frame().bottom, panel->fade_in_control->Frame().top + 1);
	TypeInto(panel->fade_out_control, "1500000");
	EXPECT_EQ(sound->fade_out, 1500000);
	EXPECT_EQ(history.UndoName(), "Change Fade");
	TypeInto(panel->fade_in_control, "250000");
	EXPECT_EQ(sound->fade_in, 250000);
	const int32 steps = history.UndoCount();
	TypeInto(panel->fade_in_control, "-5");
	EXPECT_EQ(sound->fade_in, 250000);
	EXPECT_EQ(history.UndoCount(), steps);
	document.Undo();
	EXPECT_EQ(sound->fade_in, 0);
	EXPECT_EQ(sound->fade_out, 1500000);
	EXPECT_EQ(sound->start, 6000000);
	EXPECT_EQ(sound->duration, 4000000);
}

// The node announces a value each time one is set (a thumb let go, a key
// on the slider): values in quick succession on one item make one step.
TEST_F(InspectorHistoryTest, ValuesSetInQuickSuccessionAreOneStepAndOpeningAgainStartsAnother)
{
	EventComposant* item = Effect(KIND_FILTER, 2);  // two sliders
	Place(item);
	Open(item);
	auto* slider = dynamic_cast<ParameterSlider*>(inspector->parameter_view->ChildAt(0));
	ASSERT_NE(slider, nullptr);
	int32 low, high;
	slider->GetLimits(&low, &high);
	const int32 id = slider->Parameter()->ID();
	// The thumb passes several positions before it is let go, then is moved once more.
	for (int32 position : {low + (high - low) / 4, low + (high - low) / 2, high}) {
		slider->DragThumbTo(position);
		process_gui_events(20000);
	}
	slider->ReleaseThumb();
	ASSERT_TRUE(process_gui_events_until([&]() { return StoredFloat(item, id) == slider->Parameter()->MaxValue(); }));
	const float middle = slider_value_at(make_slider_scale(slider->Parameter()->MinValue(),
		slider->Parameter()->MaxValue(), slider->Parameter()->ValueStep()), (low + high) / 2);
	SlideTo(slider, (low + high) / 2);
	ASSERT_TRUE(process_gui_events_until([&]() { return StoredFloat(item, id) == middle; }));
	EXPECT_EQ(history.UndoCount(), 2);  // the drop and the drag
	EXPECT_EQ(history.UndoName(), "Change Parameters");
	document.Undo();
	EXPECT_EQ(item->parameters->CountItems(), 0);  // as before the first value
	document.Redo();
	EXPECT_EQ(StoredFloat(item, id), middle);

	// Opened again (as after an undo): the next change is a step of its own.
	Open(item);
	slider = dynamic_cast<ParameterSlider*>(inspector->parameter_view->ChildAt(0));
	ASSERT_NE(slider, nullptr);
	SlideTo(slider, low);
	ASSERT_TRUE(process_gui_events_until([&]() { return StoredFloat(item, id) == slider->Parameter()->MinValue(); }));
	EXPECT_EQ(history.UndoCount(), 3);
	document.Undo();
	EXPECT_EQ(StoredFloat(item, id), middle);
}

}  // namespace

namespace {

TEST_F(InspectorHistoryTest, AnItemOffTheTimelineIsLeftAsItWas)
{
	EventComposant* clip = Clip(2000000, 0, 5000000);  // not on the timeline
	Open(clip);
	TypeInto(inspector->clip_panel->time_control, "4000000");
	EXPECT_EQ(clip->start, 2000000);
	EXPECT_STREQ(inspector->clip_panel->time_control->Text(), "2000000");
	EXPECT_FALSE(history.CanUndo());
}

// A start whose end would not fit in 64 bits, or lie past what a project
// file holds, is refused, as any other time that is no time.
TEST_F(InspectorHistoryTest, AnEndPastSixtyFourBitsIsRefused)
{
	EventComposant* clip = Clip(2000000, 0, 5000000);
	Place(clip);
	Open(clip);
	TypeInto(inspector->clip_panel->time_control, "9223372036854775000");
	EXPECT_EQ(clip->start, 2000000);
	EXPECT_STREQ(inspector->clip_panel->time_control->Text(), "2000000");
	EXPECT_EQ(history.UndoName(), "Drop");
	TypeInto(inspector->clip_panel->time_control, "9007199249740992");  // the latest a project holds
	EXPECT_EQ(clip->start, kMaxItemTime - 5000000);
}

}  // namespace

namespace {

// The volume slider applies on every move (so it is heard while playing)
// and a drag is one step; the typed field follows it; undo shows the
// values again.
TEST_F(InspectorHistoryTest, TheVolumeSliderAppliesAtOnceAndADragIsOneStep)
{
	EventComposant* clip = Clip(0, 0, 5000000);
	Place(clip);
	Open(clip);
	BSlider* slider = inspector->clip_panel->volume_slider;
	BCheckBox* mute = inspector->clip_panel->mute_box;
	EXPECT_EQ(slider->Value(), 100);
	EXPECT_EQ(mute->Value(), B_CONTROL_OFF);
	const int32 steps = history.UndoCount();
	std::vector<int64> versions;
	for (int32 value : {90, 70, 40}) {
		slider->DragThumbTo(value);
		process_gui_events();
		EXPECT_EQ(clip_volume(clip), value) << "applied while dragging";
		versions.push_back(document.Version());
	}
	EXPECT_NE(versions.front(), versions.back());
	slider->ReleaseThumb();
	process_gui_events();
	EXPECT_EQ(clip_volume(clip), 40);
	EXPECT_STREQ(inspector->clip_panel->volume_control->Text(), "40 %");
	EXPECT_EQ(history.UndoCount(), steps + 1);
	EXPECT_EQ(history.UndoName(), "Change Volume");

	mute->Click();
	process_gui_events();
	EXPECT_TRUE(clip->mute);
	EXPECT_EQ(history.UndoName(), "Mute");
	EXPECT_EQ(history.UndoCount(), steps + 2);

	// Undo walks back through both, and the inspector shows each state.
	document.Undo();
	inspector->FollowEdit(true);
	process_gui_events();
	EXPECT_FALSE(clip->mute);
	EXPECT_EQ(mute->Value(), B_CONTROL_OFF);
	document.Undo();
	inspector->FollowEdit(true);
	process_gui_events();
	EXPECT_EQ(clip_volume(clip), 100);
	EXPECT_EQ(slider->Value(), 100);
}

}  // namespace
