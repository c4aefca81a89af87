// The main menu's shortcuts from every editor window, and the focus going
// back to the window that had it when a window it opened goes away.
#include "AppFixture.h"

#include "app/MenuWindow.h"
#include "media/desktop/ProjectPrefsWin.h"
#include "model/MessageCodes.h"
#include "platform/interface/Window.h"
#include "ui/Fxwin.h"
#include "ui/PopUpWin.h"
#include "ui/PreviewWin.h"
#include "tests/model/TimelineItems.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"
#include "ui/Transitwin.h"
#include "ui/rushwin.h"

namespace {
// Records the commands without carrying them out (no panels, no render).
class RecordingApp : public TestApp {
public:
	// While record_only is on, a message that arrives here leaves its code in codes and goes no
	// further. With it off, TestApp handles the message, which start-up and the playback check
	// depend on.
	void MessageReceived(BMessage* message) override
	{
		if (!record_only) {
			TestApp::MessageReceived(message);
			return;
		}
		codes.push_back(message->what);
	}
	// Off at first so that Launch runs normally. The application is shared, so a test that turns
	// this on turns it off again when done.
	bool record_only = false;
};
}  // namespace

class ShortcutsTest : public ::testing::Test {
protected:
	// One application serves the whole suite, so changes to record_only or to the timeline carry
	// over into the next test unless they are undone.
	static void SetUpTestSuite()
	{
		clear_window_events();
		app = new RecordingApp;
		app->Launch();
		process_gui_events();
	}
	static void TearDownTestSuite()
	{
		delete app;
		app = nullptr;
	}
	static RecordingApp* app;
};
RecordingApp* ShortcutsTest::app = nullptr;

TEST_F(ShortcutsTest, TheFileMenusShortcutsWorkFromEveryEditorWindow)
{
	const struct {
		const char* name;
		BWindow* window;
	} windows[] = {
		{"timeline", app->time_window}, {"clip bin", app->clip_bin},
		{"preview", app->preview_window}, {"filter box", app->fx_box},
		{"transition box", app->transition_box}, {"main menu", app->menu_window},
	};
	// 'S' appears with and without Shift because only the modifier separates MSG_SAVE_CURRENT from
	// MSG_SAVE_PROJECT. Six entries on six windows give 36 rounds.
	const struct {
		char key;
		uint32 modifiers;
		uint32 code;
	} keys[] = {
		{'I', 0, MSG_IMPORT}, {'P', 0, MSG_PROJECT_SETTINGS}, {'O', 0, MSG_OPEN_PROJECT},
		{'S', 0, MSG_SAVE_CURRENT}, {'S', B_SHIFT_KEY, MSG_SAVE_PROJECT},
		{'R', B_SHIFT_KEY, MSG_RENDER},
	};
	app->record_only = true;
	for (const auto& w : windows) {
		for (const auto& k : keys) {
			app->codes.clear();
			ASSERT_TRUE(type_shortcut(w.window, k.key, k.modifiers))
				<< w.name << " does not answer Ctrl+" << (k.modifiers ? "Shift+" : "") << k.key;
			ASSERT_TRUE(process_gui_events_until([&] { return !app->codes.empty(); }))
				<< w.name << ", Ctrl+" << k.key;
			// The whole vector is compared, so the expected code must be the only one recorded by
			// then.
			EXPECT_EQ(app->codes, std::vector<uint32>{k.code}) << w.name << ", Ctrl+" << k.key;
		}
	}
	app->record_only = false;
}

TEST_F(ShortcutsTest, AWindowsOwnShortcutComesBeforeTheMenus)
{
	// Ctrl+Z in the timeline is its own undo, not also the menu's.
	app->record_only = true;
	app->codes.clear();
	ASSERT_TRUE(type_shortcut(app->time_window, 'Z'));
	// Nothing should arrive, so there is no condition to wait for; running the events for a set
	// span gives a stray menu command the chance to be recorded.
	process_gui_events(100000);
	app->record_only = false;
	EXPECT_TRUE(app->codes.empty());
}

TEST_F(ShortcutsTest, ClosingTheSettingsOrTheInspectorGivesTheFocusBack)
{
	const struct {
		BWindow* opened;
		uint32 close;  // its close box, or the inspector's OK
	} cases[] = {{static_cast<BWindow*>(app->settings_window), B_QUIT_REQUESTED},
		{app->inspector, MSG_ITEM_OK}};
	for (const auto& c : cases) {
		BWindow* opened = c.opened;
		// The timeline must really be active before the other window opens, since the window that
		// had the focus at that moment is the one expected to get it back.
		app->time_window->Activate();
		ASSERT_TRUE(process_gui_events_until([&] { return app->time_window->IsActive(); }));
		opened->Lock();
		opened->Show();
		opened->Unlock();
		ASSERT_TRUE(process_gui_events_until([&] { return opened->IsActive(); })) << opened->Title();
		opened->PostMessage(c.close);
		// Both windows hide on their closing message instead of quitting, so the pointer is still
		// good for the title and for the next test.
		ASSERT_TRUE(process_gui_events_until([&] { return opened->IsHidden(); })) << opened->Title();
		EXPECT_TRUE(process_gui_events_until([&] { return app->time_window->IsActive(); }))
			<< "after " << opened->Title();
	}
}

TEST_F(ShortcutsTest, SpacePlaysFromEveryEditorWindow)
{
	// The timeline window is not in this list; it is where playback happens, as the second half
	// checks through its view.
	const struct {
		const char* name;
		BWindow* window;
	} windows[] = {
		{"clip bin", app->clip_bin}, {"preview", app->preview_window}, {"filter box", app->fx_box},
		{"transition box", app->transition_box}, {"main menu", app->menu_window},
		{"inspector", app->inspector},
	};
	app->record_only = true;
	for (const auto& w : windows) {
		app->codes.clear();
		ASSERT_TRUE(type_shortcut(w.window, ' ')) << w.name;
		ASSERT_TRUE(process_gui_events_until([&] { return !app->codes.empty(); })) << w.name;
		EXPECT_EQ(app->codes, std::vector<uint32>{MSG_TOGGLE_PLAYBACK}) << w.name;
	}
	// From here the toggle has to reach TestApp, or the view would not start playing.
	app->record_only = false;

	// The timeline plays and stops on it.
	EventList* items = new EventList;
	items->AddItem(edittest::new_clip(KIND_VIDEO1, 0, 5000000, 0, "/nowhere/clip.mov"));
	app->ReplaceTimeline(items);
	TimeView* view = app->time_window->time_view;
	// One window starts playback and another stops it, so the toggle must follow the view's state
	// and not the window that received the key.
	ASSERT_TRUE(type_shortcut(app->clip_bin, ' '));
	EXPECT_TRUE(process_gui_events_until([&] { return view->IsPlaying(); }));
	ASSERT_TRUE(type_shortcut(app->preview_window, ' '));
	EXPECT_TRUE(process_gui_events_until([&] { return !view->IsPlaying(); }));
	// Leaves an empty timeline for the tests that follow.
	app->ReplaceTimeline(new EventList);
}

TEST_F(ShortcutsTest, ThePreviewSaysWhereTheMovieStartsBeforeIt)
{
	EventList* items = new EventList;
	// The clip starts at 360000 microseconds, which the note writes as 0:00.36. A playhead at 0
	// lies before that and brings the note up; one at 1000000, or 1 s, lies past it and clears the
	// note.
	items->AddItem(edittest::new_clip(KIND_VIDEO1, 360000, 2000000, 0, "/nowhere/late.mov"));
	app->ReplaceTimeline(items);
	TimeView* view = app->time_window->time_view;
	app->time_window->Lock();
	// The view belongs to the window, so the playhead is moved under the window's lock, which is
	// released before the events are run.
	view->SetPlayhead(0);
	app->time_window->Unlock();
	EXPECT_TRUE(process_gui_events_until(
		[&] { return app->preview_window->preview_view->Note() == "The movie starts at 0:00.36"; }));
	app->time_window->Lock();
	view->SetPlayhead(1000000);
	app->time_window->Unlock();
	EXPECT_TRUE(process_gui_events_until([&] { return app->preview_window->preview_view->Note().empty(); }));
	app->ReplaceTimeline(new EventList);
}
