// Undo and redo of the timeline's changes, Copy, Cut, Paste and Split on the
// selection, and the playhead, driven as a user would.
#include "TimelineFixture.h"

#include <functional>

#include "model/EditHistory.h"
#include "model/parameter_list.h"
#include "platform/interface/InterfaceDefs.h"
#include "tests/model/TimelineItems.h"
#include "ui/Playhead.h"

using edittest::parameter;
using edittest::picture;
using edittest::set_parameter;

namespace {
constexpr rgb kPlayheadRed{220, 30, 30};
}  // namespace

class TimelineEditTest : public TimelineTest {
protected:
	// Ctrl (and Shift) plus a key in the timeline window, as a user types it.
	void Type(char key, uint32 modifiers = 0)
	{
		ASSERT_TRUE(type_shortcut(window, key, modifiers)) << key;
		process_gui_events();
	}
	void Key(const char* bytes, uint32 modifiers = 0)
	{
		key_down(view, bytes, modifiers);
		process_gui_events();
	}
	void SetUp() override
	{
		TimelineTest::SetUp();
		view->SetSnapping(false);
	}
	std::string Picture() const { return picture(view->Items()); }
	EventComposant* FindOther(std::initializer_list<const EventComposant*> known, int32 kind)
	{
		for (EventComposant* item : Items()) {
			if (item->kind == kind && std::find(known.begin(), known.end(), item) == known.end())
				return item;
		}
		return nullptr;
	}
};

// Each user change is one step: undo gives back the list as it was before
// it, redo as it was after, and the canvas follows.
TEST_F(TimelineEditTest, EachChangeIsOneStepThatCtrlZTakesBackAndCtrlShiftZMakesAgain)
{
	const std::string clip = Clip("undo.mov");
	EventComposant* first = nullptr;
	EventComposant* second = nullptr;
	struct Step {
		const char* name;
		std::function<void()> act;
	};
	const Step steps[] = {
		{"Drop", [&] { first = DropAt(ClipDrag(clip, 2000000), 2000000, 45); }},
		{"Drop", [&] { second = DropAt(EffectDrag(MSG_FX_DROP, 3, "Blur"), 6000000, 70); }},
		{"Move", [&] { Drag(BPoint(X(3000000), 45), 50, 10); }},
		{"Resize", [&] { Drag(BPoint(X(first->start + first->duration) - 1, 45), 25, 4); }},
		{"Move", [&] {
			 Click(BPoint(X(first->start) + 3, 45));
			 Click(BPoint(X(second->start) + 3, 70), 1, B_SHIFT_KEY);
			 Drag(BPoint(X(second->start) + 3, 70), -25, 3, B_SHIFT_KEY);
		 }},
		{"Delete", [&] { Key("\x7f"); }},
	};
	std::vector<std::string> states{Picture()};
	for (const Step& step : steps) {
		step.act();
		EXPECT_EQ(view->Document().History().UndoName(), step.name);
		EXPECT_NE(Picture(), states.back()) << step.name;
		states.push_back(Picture());
	}
	ASSERT_EQ(view->Document().History().UndoCount(), int32(std::size(steps)));
	EXPECT_EQ(view->Items()->CountItems(), 0);

	for (size_t i = states.size() - 1; i > 0; i--) {
		app->codes.clear();
		Type('z');
		EXPECT_EQ(Picture(), states[i - 1]) << "undo " << steps[i - 1].name;
		EXPECT_EQ(app->Count(MSG_EDIT_CHANGED), 1);
	}
	EXPECT_FALSE(view->Document().History().CanUndo());
	Pixels empty(view);
	EXPECT_EQ(empty.At(X(3000000), 45), kWhite);
	Type('z');  // nothing left: nothing happens
	EXPECT_EQ(Picture(), states[0]);

	for (size_t i = 1; i < states.size(); i++) {
		Type('z', B_SHIFT_KEY);
		EXPECT_EQ(Picture(), states[i]) << "redo " << steps[i - 1].name;
	}
	// The deleted records are the dropped ones, back and gone again.
	Type('z');
	EXPECT_EQ(Items(), (std::vector<EventComposant*>{first, second}));
	Pixels shown(view);
	EXPECT_EQ(shown.At(X(first->start) + 3, 33), kSelectedGreen);
}

TEST_F(TimelineEditTest, UndoAndRedoTellTheApplicationTheyChangedTheEdit)
{
	DropAt(ClipDrag(Clip("notice.mov"), 2000000), 2000000, 45);
	for (uint32 what : {uint32(MSG_UNDO), uint32(MSG_REDO)}) {
		app->codes.clear();
		BMessage message(what);
		window->PostMessage(&message, view);
		process_gui_events();
		EXPECT_EQ(app->Count(MSG_EDIT_CHANGED), 1);
	}
	// A redo with nothing to redo changes nothing and says nothing.
	app->codes.clear();
	BMessage redo(MSG_REDO);
	window->PostMessage(&redo, view);
	process_gui_events();
	EXPECT_EQ(app->Count(MSG_EDIT_CHANGED), 0);
}

TEST_F(TimelineEditTest, AnUndoDuringAGestureFirstEndsTheGestureAsItsOwnStep)
{
	EventComposant* item = DropAt(ClipDrag(Clip("mid.mov"), 2000000), 2000000, 45);
	ResetClicks();
	mouse_down(view, BPoint(X(3000000), 45));
	mouse_moved(view, BPoint(X(3000000) + 25, 45), true);
	process_gui_events();
	EXPECT_EQ(item->start, 3000000);
	Type('z');  // takes back the move so far, not the drop
	EXPECT_EQ(item->start, 2000000);
	EXPECT_EQ(view->Items()->CountItems(), 1);
	mouse_moved(view, BPoint(X(3000000) + 50, 45), true);  // the gesture is over
	mouse_up(view, BPoint(X(3000000) + 50, 45));
	process_gui_events();
	EXPECT_EQ(item->start, 2000000);
	EXPECT_EQ(view->Document().History().UndoName(), "Drop");
}

TEST_F(TimelineEditTest, CopyAndPasteAtThePlayheadKeepBandsSpacingAndParameters)
{
	EventComposant* clip = DropAt(ClipDrag(Clip("copy.mov"), 2000000), 2000000, 45);
	EventComposant* fx = DropAt(EffectDrag(MSG_FX_DROP, 4, "Sepia"), 3000000, 70);
	set_parameter(fx, 0, 11);
	Click(BPoint(X(2500000), 45));
	Click(BPoint(X(3500000), 70), 1, B_SHIFT_KEY);
	Type('c');
	EXPECT_EQ(view->Items()->CountItems(), 2);

	// A click on the ruler places the playhead and keeps the selection.
	Click(BPoint(X(10000000), 15));
	EXPECT_EQ(view->playhead, timeline::x_to_time(X(10000000), Scale()));
	EXPECT_TRUE(clip->selected && fx->selected);
	Type('v');
	EXPECT_EQ(view->Document().History().UndoName(), "Paste");
	ASSERT_EQ(view->Items()->CountItems(), 4);
	EventComposant* clipCopy = FindOther({clip}, KIND_VIDEO1);
	EventComposant* fxCopy = FindOther({fx}, KIND_FILTER);
	ASSERT_NE(clipCopy, nullptr);
	ASSERT_NE(fxCopy, nullptr);
	EXPECT_EQ(clipCopy->start, view->playhead);
	EXPECT_EQ(fxCopy->start, view->playhead + 1000000);
	EXPECT_EQ(clipCopy->duration, 2000000);
	EXPECT_STREQ(clipCopy->path, clip->path);
	EXPECT_EQ(fxCopy->effect_type, 4);
	EXPECT_EQ(parameter(fxCopy, 0), 11);
	// The copies come in selected, alone.
	EXPECT_TRUE(clipCopy->selected && fxCopy->selected);
	EXPECT_FALSE(clip->selected || fx->selected);
	Pixels pixels(view);
	EXPECT_EQ(pixels.At(X(clipCopy->start) + 3, 33), kSelectedGreen);

	Type('z');
	EXPECT_EQ(Items(), (std::vector<EventComposant*>{clip, fx}));
}

TEST_F(TimelineEditTest, CutTakesTheSelectionOutAndPasteWithoutAPlayheadPutsItAfterTheLastItem)
{
	EventComposant* keep = DropAt(ClipDrag(Clip("keep.mov"), 4000000), 0, 95);
	EventComposant* cut = DropAt(EffectDrag(MSG_TRANSITION_DROP, 2, "Wipe", 3000000), 1000000, 70);
	const std::string before = Picture();
	Click(BPoint(X(2000000), 70));
	Type('x');
	EXPECT_EQ(Items(), std::vector<EventComposant*>{keep});
	EXPECT_EQ(view->Document().History().UndoName(), "Cut");
	EXPECT_FALSE(view->has_playhead);
	Type('v');
	EventComposant* pasted = FindOther({keep}, KIND_TRANSITION);
	ASSERT_NE(pasted, nullptr);
	EXPECT_EQ(pasted->start, 4000000);  // the end of the edit
	EXPECT_EQ(pasted->duration, 3000000);
	Type('z');
	Type('z');
	EXPECT_EQ(Picture(), before);
	EXPECT_EQ(Items(), (std::vector<EventComposant*>{keep, cut}));

	// Nothing selected: Cut and Copy leave the clipboard and the list alone.
	Click(BPoint(X(30000000), 95));
	Type('x');
	EXPECT_EQ(view->Items()->CountItems(), 2);
	EXPECT_EQ(view->Document().History().UndoName(), "Drop");
}

TEST_F(TimelineEditTest, SKeySplitsTheClipsAndEffectsUnderThePlayhead)
{
	EventComposant* clip = DropAt(ClipDrag(Clip("split.mov"), 4000000), 2000000, 45);
	EventComposant* fx = DropAt(EffectDrag(MSG_FX_DROP, 1, "Blur", 2000000), 3000000, 70);
	EventComposant* apart = DropAt(ClipDrag(Clip("apart.mov"), 1000000), 9000000, 95);
	const std::string before = Picture();
	Key("s");  // no playhead yet
	EXPECT_EQ(view->Items()->CountItems(), 3);

	view->SetPlayhead(4000000);
	Key("s");
	EXPECT_EQ(view->Document().History().UndoName(), "Split");
	ASSERT_EQ(view->Items()->CountItems(), 5);
	EXPECT_EQ(clip->duration, 2000000);
	EXPECT_EQ(fx->duration, 1000000);
	EXPECT_EQ(apart->duration, 1000000);
	EventComposant* clipRest = FindOther({clip}, KIND_VIDEO1);
	EventComposant* fxRest = FindOther({fx}, KIND_FILTER);
	ASSERT_NE(clipRest, nullptr);
	ASSERT_NE(fxRest, nullptr);
	EXPECT_EQ(clipRest->start, 4000000);
	EXPECT_EQ(clipRest->duration, 2000000);
	EXPECT_EQ(clipRest->source_begin, 2000000);
	EXPECT_EQ(fxRest->start, 4000000);
	EXPECT_EQ(fxRest->duration, 1000000);
	// The cut shows as the outline between the two parts.
	Key("\x01");  // the playhead out of the way
	Pixels pixels(view);
	EXPECT_EQ(pixels.At(X(4000000), 33), kBlack);  // above the labels

	Type('z');
	EXPECT_EQ(Picture(), before);
	view->SetPlayhead(4000000);
	BMessage split(MSG_SPLIT);  // the Edit menu's "Split"
	window->PostMessage(&split, view);
	process_gui_events();
	EXPECT_EQ(view->Items()->CountItems(), 5);
}

TEST_F(TimelineEditTest, ThePlayheadFollowsTheRulerAndTheKeys)
{
	EventComposant* a = DropAt(ClipDrag(Clip("a.mov"), 2000000), 2000000, 45);
	DropAt(EffectDrag(MSG_FX_DROP, 0, "Blur", 5000000), 3000000, 70);
	Click(BPoint(X(2500000), 45));
	ASSERT_TRUE(a->selected);

	// Pressing on the ruler and dragging along it moves the playhead.
	ResetClicks();
	mouse_down(view, BPoint(X(5000000), 12));
	mouse_moved(view, BPoint(X(6000000), 40), true);  // still scrubbing below the ruler
	process_gui_events();
	EXPECT_EQ(view->playhead, timeline::x_to_time(X(6000000), Scale()));
	mouse_up(view, BPoint(X(6000000), 40));
	process_gui_events();
	EXPECT_TRUE(a->selected);
	EXPECT_EQ(view->Document().History().UndoName(), "Drop");  // nothing was moved
	Pixels line(view);
	EXPECT_EQ(line.At(X(view->playhead), 120), kPlayheadRed);
	EXPECT_EQ(line.At(X(view->playhead), 3), kPlayheadRed);

	const bigtime_t frame = timeline::next_frame_time(0);
	const bigtime_t frame2 = timeline::next_frame_time(frame);
	ASSERT_GT(frame2, frame);
	struct {
		const char* key;
		uint32 modifiers;
		bigtime_t to;
	} const keys[] = {
		{"\x01", 0, 0},                    // Home
		{"\x1d", 0, frame},                // Right: one output frame
		{"\x1d", 0, frame2},
		{"\x1c", 0, frame},                // Left
		{"\x1c", 0, 0},
		{"\x1c", 0, 0},                    // not before the start
		{"\x04", 0, 8000000},              // End: the end of the edit
		{"\x1c", B_SHIFT_KEY, 4000000},    // previous item edge
		{"\x1c", B_SHIFT_KEY, 3000000},
		{"\x1c", B_SHIFT_KEY, 2000000},
		{"\x1c", B_SHIFT_KEY, 0},
		{"\x1d", B_SHIFT_KEY, 2000000},    // next item edge
		{"\x1d", B_SHIFT_KEY, 3000000},
	};
	for (const auto& k : keys) {
		Key(k.key, k.modifiers);
		EXPECT_EQ(view->playhead, k.to) << int(k.key[0]) << " " << k.modifiers;
	}
	Pixels moved(view);
	EXPECT_EQ(moved.At(X(3000000), 120), kPlayheadRed);
	EXPECT_EQ(moved.At(X(6000000), 120), kWhite);
}

TEST_F(TimelineEditTest, ANewEditForgetsTheHistoryAndCopiesOfAMissingClipShowAsMissing)
{
	DropAt(ClipDrag(Clip("old.mov"), 2000000), 2000000, 45);
	EventList* list = new EventList;
	EventComposant* gone = new EventComposant;
	std::memset(static_cast<void*>(gone), 0, sizeof(*gone));
	gone->kind = KIND_VIDEO1;
	gone->start = 1000000;
	gone->duration = 4000000;
	gone->path = strdup((folder / "not-there.mov").c_str());
	list->AddItem(gone);
	view->SetPlayhead(5000000);
	view->ReplaceItems(list);
	EXPECT_FALSE(view->Document().History().CanUndo());
	EXPECT_EQ(view->Document().History().Version(), 0);
	EXPECT_FALSE(view->has_playhead);
	Type('z');
	EXPECT_EQ(Items(), std::vector<EventComposant*>{gone});

	view->SetPlayhead(3000000);
	Key("s");
	Click(BPoint(X(2000000), 45));
	Type('c');
	view->SetPlayhead(20000000);
	Type('v');
	ASSERT_EQ(view->Items()->CountItems(), 3);
	for (EventComposant* item : Items())
		EXPECT_TRUE(view->IsMissing(item)) << item->start;
}
