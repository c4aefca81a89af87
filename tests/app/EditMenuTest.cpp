// The Edit menu over the timeline: Undo and Redo name their step, Copy,
// Cut and Paste act on the selected items, the inspector follows undo.
#include "AppFixture.h"

#include <filesystem>
#include <fstream>

#include "app/MenuWindow.h"
#include "model/EditHistory.h"
#include "model/MessageCodes.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/TextControl.h"
#include "platform/storage/EntryRef.h"
#include "ui/PopUpPanel.h"
#include "ui/PopUpWin.h"
#include "ui/TimeControlView.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"

class EditMenuTest : public AppTest {
protected:
	void SetUp() override
	{
		AppTest::SetUp();
		view = app->time_window->time_view;
		view->SetSnapping(false);
		clip = (std::filesystem::temp_directory_path() / "kestrel-edit-menu.mov").string();
		std::ofstream(clip) << "clip";
	}
	void TearDown() override
	{
		// The next test starts from an empty timeline with no history.
		app->time_window->Lock();
		view->ReplaceItems(nullptr);
		app->time_window->Unlock();
		Send(MSG_EDIT_CHANGED);
		std::filesystem::remove(clip);
	}
	BMenuItem* EditItem(int32 index)
	{
		BMenu* edit = app->menu_window->MenuBar()->SubmenuAt(1);
		return edit != nullptr ? edit->ItemAt(index) : nullptr;
	}
	EventComposant* DropClip(float x)
	{
		BMessage drop(MSG_RUSH_DROP);
		drop.AddInt32("film_width", 2000000);
		entry_ref ref(clip.c_str());
		drop.AddRef("ref", &ref);
		int32 before = view->Items()->CountItems();
		EXPECT_TRUE(drop_message(view, BPoint(x, 45), drop));
		process_gui_events();
		EXPECT_EQ(view->Items()->CountItems(), before + 1);
		return view->new_item;
	}
	// A single click on the timeline: a press elsewhere first, so that it
	// does not count as one more of an earlier click's presses.
	void Select(float x)
	{
		click(app->time_window->control_view, BPoint(2, 2));
		process_gui_events();
		click(view, BPoint(x, 45));
		process_gui_events();
	}
	void Shortcut(char key, uint32 modifiers = 0)
	{
		ASSERT_TRUE(type_shortcut(app->menu_window, key, modifiers));
		process_gui_events();
	}
	TimeView* view = nullptr;
	std::string clip;
};

TEST_F(EditMenuTest, UndoAndRedoAtTheTopShowTheStepTheyTakeAndAreOffWithoutOne)
{
	struct Shown {
		const char* undo;
		bool canUndo;
		const char* redo;
		bool canRedo;
	};
	auto expect = [&](const Shown& s, const char* when) {
		EXPECT_STREQ(EditItem(0)->Label(), s.undo) << when;
		EXPECT_EQ(EditItem(0)->IsEnabled(), s.canUndo) << when;
		EXPECT_STREQ(EditItem(1)->Label(), s.redo) << when;
		EXPECT_EQ(EditItem(1)->IsEnabled(), s.canRedo) << when;
	};
	expect({"Undo", false, "Redo", false}, "at start");
	EventComposant* item = DropClip(50);
	ASSERT_NE(item, nullptr);
	expect({"Undo Drop", true, "Redo", false}, "after a drop");
	Shortcut('z');
	EXPECT_EQ(view->Items()->CountItems(), 0);
	expect({"Undo", false, "Redo Drop", true}, "after Ctrl+Z");
	Shortcut('z', B_SHIFT_KEY);
	EXPECT_EQ(view->Items()->CountItems(), 1);
	expect({"Undo Drop", true, "Redo", false}, "after Ctrl+Shift+Z");

	// Delete, and the menu's own items.
	Select(55);
	key_down(view, "\x7f");
	process_gui_events();
	expect({"Undo Delete", true, "Redo", false}, "after Delete");
	EditItem(0)->Invoke();
	process_gui_events();
	EXPECT_EQ(view->Items()->CountItems(), 1);
	EXPECT_EQ(view->Items()->ItemAt(0), item);
	expect({"Undo Drop", true, "Redo Delete", true}, "after Undo from the menu");
}

TEST_F(EditMenuTest, CopyAndPasteFromTheMenuActOnTheSelectedTimelineItems)
{
	EventComposant* item = DropClip(50);
	ASSERT_NE(item, nullptr);
	Select(55);
	Send(MSG_COPY);
	view->SetPlayhead(8000000);
	Send(MSG_PASTE);
	ASSERT_EQ(view->Items()->CountItems(), 2);
	EventComposant* copy = view->Items()->ItemAt(0) == item ? view->Items()->ItemAt(1)
															   : view->Items()->ItemAt(0);
	EXPECT_EQ(copy->start, 8000000);
	EXPECT_EQ(copy->duration, item->duration);
	EXPECT_STREQ(EditItem(0)->Label(), "Undo Paste");

	Send(MSG_CUT);  // the pasted copy is the selection now
	EXPECT_EQ(view->Items()->CountItems(), 1);
	EXPECT_EQ(view->Items()->ItemAt(0), item);
	EXPECT_STREQ(EditItem(0)->Label(), "Undo Cut");
	view->SetPlayhead(item->start + 1000000);
	Send(MSG_SPLIT);
	EXPECT_EQ(view->Items()->CountItems(), 2);
	EXPECT_STREQ(EditItem(0)->Label(), "Undo Split");
}

TEST_F(EditMenuTest, TheInspectorShowsTheUndoneValuesAndLetsGoOfAnItemThatLeft)
{
	EventComposant* item = DropClip(50);
	ASSERT_NE(item, nullptr);
	PopUpWin* inspector = app->inspector;
	BMessage inspect(MSG_INSPECT_ITEM);
	inspect.AddPointer("Composant", item);
	Send(&inspect);
	ASSERT_EQ(inspector->current_item, item);
	const bigtime_t start = item->start;

	BTextControl* time = inspector->clip_panel->time_control;
	time->TypeText("6000000");
	time->Commit();
	ASSERT_TRUE(process_gui_events_until([&]() { return item->start == 6000000; }));
	process_gui_events();
	EXPECT_STREQ(EditItem(0)->Label(), "Undo Change Time");
	Shortcut('z');
	EXPECT_EQ(item->start, start);
	EXPECT_STREQ(time->Text(), std::to_string(start).c_str());
	EXPECT_FALSE(inspector->IsHidden());

	// Undoing the drop takes the item off the timeline: the inspector lets go.
	Shortcut('z');
	EXPECT_EQ(view->Items()->CountItems(), 0);
	EXPECT_EQ(inspector->current_item, nullptr);
	EXPECT_TRUE(inspector->IsHidden());
	// A new change drops the redo step and frees the item; nothing refers to it.
	DropClip(200);
	EXPECT_FALSE(view->Document().History().CanRedo());
	EXPECT_EQ(inspector->current_item, nullptr);
}

TEST_F(EditMenuTest, TheUnsavedMarkFollowsUndoBackToTheSavedState)
{
	auto modified = [&]() { return app->edit->IsModified(); };
	const std::string project = (std::filesystem::temp_directory_path() / "kestrel-edit-menu.kestrel").string();
	ASSERT_EQ(app->SaveProject(project.c_str()), B_OK);
	ASSERT_FALSE(modified());

	EventComposant* item = DropClip(50);
	ASSERT_NE(item, nullptr);
	EXPECT_TRUE(modified());
	EXPECT_EQ(app->TimelineTitle().back(), '*');
	Shortcut('z');
	EXPECT_FALSE(modified());  // back to the saved state
	EXPECT_EQ(app->TimelineTitle().back(), 'X');  // "... - TimeLinE BoX"
	Shortcut('z', B_SHIFT_KEY);
	EXPECT_TRUE(modified());

	ASSERT_EQ(app->SaveProject(project.c_str()), B_OK);
	EXPECT_FALSE(modified());
	Select(55);
	key_down(view, "\x7f");
	process_gui_events();
	EXPECT_TRUE(modified());
	Shortcut('z');
	EXPECT_FALSE(modified());
	Shortcut('z');  // before the saved state
	EXPECT_TRUE(modified());
	DropClip(300);  // the saved state cannot be redone now
	EXPECT_TRUE(modified());
	Shortcut('z');
	EXPECT_TRUE(modified());

	// The output choice is part of the project, not of the items' history.
	ASSERT_EQ(app->SaveProject(project.c_str()), B_OK);
	Send(MSG_SETTINGS_CHOSEN);
	EXPECT_TRUE(modified());
	EXPECT_FALSE(view->Document().History().CanUndo());
	std::filesystem::remove(project);
}

TEST_F(EditMenuTest, ANewEditLetsTheInspectorGoAndForgetsTheHistory)
{
	EventComposant* item = DropClip(50);
	ASSERT_NE(item, nullptr);
	BMessage inspect(MSG_INSPECT_ITEM);
	inspect.AddPointer("Composant", item);
	Send(&inspect);
	ASSERT_EQ(app->inspector->current_item, item);
	app->ReplaceTimeline(new EventList);  // frees the item
	process_gui_events();
	EXPECT_EQ(app->inspector->current_item, nullptr);
	EXPECT_TRUE(app->inspector->IsHidden());
	EXPECT_STREQ(EditItem(0)->Label(), "Undo");
	EXPECT_FALSE(EditItem(0)->IsEnabled());
}
