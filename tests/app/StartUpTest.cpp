/*
 * Checks the editor from its start to its commands: the splash and main window, the menu table and
 * shortcuts, the file panels, saving, the About box and the opening of files. A command goes in
 * through Send, a typed shortcut or a panel's own Confirm or Cancel; the last three are followed
 * by process_gui_events, so that their messages are handled before anything is read. The results
 * are then read from the application object, such as the codes it received, its panel pointers and
 * the paths it played. That object hangs on a static pointer, so the tests compare with the state
 * they found or put back what they changed.
 */
#include "AppFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/MenuWindow.h"
#include "app/SplashScreen.h"
#include "platform/interface/Alert.h"
#include "platform/interface/AlertObserver.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuItem.h"
#include "platform/storage/FilePanel.h"

// The definition of the fixture's static pointer. The classes derived from AppTest share this one
// object rather than having a pointer each.
TestApp* AppTest::app = nullptr;

namespace fs = std::filesystem;

// The one suite that starts the editor with its splash's second.
class SplashTest : public AppTest {
protected:
	static void SetUpTestSuite()
	{
		// In microseconds, so one second. It has to be set before the base set-up, which starts
		// the application and with it the splash.
		SplashScreen::SetShowingTime(1000000);
		AppTest::SetUpTestSuite();
		// Back to zero, so that a suite started later in the same process does not wait for a
		// splash.
		SplashScreen::SetShowingTime(0);
	}
};

TEST_F(SplashTest, ShowsForASecondBeforeTheMainMenuWindow)
{
	std::vector<window_event> events = window_events();
	// Stops the test here when events are missing, since the lines below index the first three.
	ASSERT_GE(events.size(), 3u);
	EXPECT_EQ(events[0].title, "SplashScreen");
	EXPECT_TRUE(events[0].shown);
	EXPECT_EQ(events[1].title, "SplashScreen");
	EXPECT_FALSE(events[1].shown);
	EXPECT_EQ(events[2].title, "Kestrel!");
	EXPECT_TRUE(events[2].shown);
	// From the splash's showing to its hiding. The upper limit leaves half a second for a slow
	// machine, and the later check on events[2] makes sure the main window did not come up early.
	bigtime_t splash = events[1].when - events[0].when;
	EXPECT_GE(splash, 1000000);
	EXPECT_LT(splash, 1500000);
	EXPECT_GE(events[2].when - events[0].when, 1000000);
	// The main menu window is up, in its place; the splash is gone.
	ASSERT_NE(app->menu_window, nullptr);
	EXPECT_FALSE(app->menu_window->IsHidden());
	EXPECT_TRUE(window_visible(app->menu_window));
	EXPECT_EQ(app->menu_window->Frame().LeftTop(), BPoint(5, 25));
	for (int32 i = 0; i < BWindow::CountWindows(); i++)
		EXPECT_STRNE(BWindow::WindowAt(i)->Title(), "SplashScreen");
	EXPECT_STREQ(app->Signature(), "application/x-vnd.Be.MediaPlayer");
	EXPECT_NE(app->media_roster, nullptr);  // stored when the loop started
}

TEST_F(AppTest, TheMenuBarHoldsEveryCommandWithItsCodeAndShortcut)
{
	struct Row {
		const char* menu;
		const char* label;  // null: separator
		// Zero together with a label marks an item that opens a submenu; such an item is checked
		// for its submenu and nothing more.
		uint32 code;
		char key;
		// Only what is held besides B_COMMAND_KEY, which the comparison below adds.
		uint32 modifiers;
	};
	const Row rows[] = {
		{"File", "New", 'MNew', 'N', 0},
		{"File", "Open a Project...", 'MopP', 'O', 0},
		{"File", "Open Recent Project...", 'open', 'R', 0},
		{"File", "Open Recent", 0, 0, 0},
		{"File", "Save", 'MSav', 'S', 0},
		{"File", "Save a Project...", 'MsvP', 'S', B_SHIFT_KEY},
		{"File", nullptr, 0, 0, 0},
		{"File", "Import a Video...", '_Mi_', 'I', 0},
		{"File", nullptr, 0, 0, 0},
		{"File", "Project Settings", 'PrEf', 'P', 0},
		{"File", nullptr, 0, 0, 0},
		{"File", "Render", 'RnDr', 'R', B_SHIFT_KEY},
		{"File", nullptr, 0, 0, 0},
		{"File", "Quit", '_QRQ', 'Q', 0},
		{"Edit", "Undo", 'EdUn', 'Z', 0},
		{"Edit", "Redo", 'EdRe', 'Z', B_SHIFT_KEY},
		{"Edit", nullptr, 0, 0, 0},
		{"Edit", "Copy", 'copy', 'C', 0},
		{"Edit", "Cut", '_cut', 'X', 0},
		{"Edit", "Paste", 'past', 'V', 0},
		{"Edit", nullptr, 0, 0, 0},
		{"Edit", "Split", 'EdSp', 0, 0},
		{"View / Hide", "TimeLine BoX", 'time', 'T', 0},
		{"View / Hide", "Rush BoX", 'RBox', 'R', 0},
		{"View / Hide", "Fx BoX", 'FBox', 'F', 0},
		{"View / Hide", "TransitioN BoX", 'TBox', 'A', 0},
		{"View / Hide", "Preview", 'PBvw', 0, 0},
		{"View / Hide", nullptr, 0, 0, 0},
		{"View / Hide", "Zoom to Fit", 'ZFit', 0, 0},
		{"View / Hide", "Snap to Edges", 'Snap', 0, 0},
		{"Help", "About...", 'abou', 0, 0},
	};
	BMenuBar* bar = app->menu_window->MenuBar();
	ASSERT_NE(bar, nullptr);
	EXPECT_STREQ(bar->Name(), "Main Menu");
	ASSERT_EQ(bar->CountItems(), 4);
	std::vector<std::string> menus;
	// Runs on through all four menus instead of starting again in each. File fills rows 0 to 13,
	// so Edit's first item is compared with row 14, and the count ends at 31.
	size_t row = 0;
	for (int32 m = 0; m < bar->CountItems(); m++) {
		BMenu* menu = bar->SubmenuAt(m);
		ASSERT_NE(menu, nullptr);
		menus.push_back(menu->Name());
		for (int32 i = 0; i < menu->CountItems(); i++, row++) {
			// An item too many would read past the table, so it ends the test here. An item too
			// few shows in the count after the loops.
			ASSERT_LT(row, std::size(rows));
			const Row& want = rows[row];
			BMenuItem* item = menu->ItemAt(i);
			EXPECT_STREQ(menu->Name(), want.menu);
			if (want.label == nullptr) {
				EXPECT_NE(dynamic_cast<BSeparatorItem*>(item), nullptr) << row;
				// The loop header still moves both i and row on, so the table stays in step with
				// the menu.
				continue;
			}
			EXPECT_STREQ(item->Label(), want.label);
			if (want.code == 0) {
				EXPECT_NE(item->Submenu(), nullptr) << want.label;
				continue;
			}
			ASSERT_NE(item->Message(), nullptr);
			EXPECT_EQ(item->Message()->what, want.code) << want.label;
			EXPECT_EQ(item->Message()->CountNames(), 0) << want.label;  // the code and nothing else
			uint32 mods = 0;
			EXPECT_EQ(item->Shortcut(&mods), want.key) << want.label;
			// Without a key the modifiers mean nothing and are not compared.
			if (want.key != 0) {
				EXPECT_EQ(mods, B_COMMAND_KEY | want.modifiers) << want.label;
			}
			BLooper* looper = nullptr;
			// The commands are aimed at the application, not at the window that holds the menu
			// bar.
			EXPECT_EQ(item->Target(&looper), static_cast<BHandler*>(app)) << want.label;
		}
	}
	EXPECT_EQ(row, std::size(rows));
	// The items know their shortcuts, but the window must have them registered as well for a key
	// press to work; a sample of them is looked up here.
	std::vector<std::string> keys = window_shortcuts(app->menu_window);
	for (const char* k : {"Ctrl+Shift+R", "Ctrl+R", "Ctrl+Q", "Ctrl+A", "Ctrl+S", "Ctrl+Shift+S",
			 "Ctrl+Z", "Ctrl+Shift+Z"})
		EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
}

TEST_F(AppTest, ShortcutsReachTheApplication)
{
	EXPECT_TRUE(type_shortcut(app->menu_window, 'r', B_SHIFT_KEY));
	EXPECT_TRUE(type_shortcut(app->menu_window, 'c'));
	EXPECT_TRUE(type_shortcut(app->menu_window, 'r'));  // the File menu's R comes first
	process_gui_events();
	// The whole list is compared, so an extra code or another order fails too.
	EXPECT_EQ(app->codes, (std::vector<uint32>{'RnDr', 'copy', 'open'}));
	ASSERT_NE(app->open_panel, nullptr);
	// Cancelling makes the application let go of this panel, so the tests that follow do not start
	// with it open.
	app->open_panel->Cancel();
	process_gui_events();
}

TEST_F(AppTest, PanelsAreMadeOnceWithTheirTitlesAndMessages)
{
	Send('MopP');
	BFilePanel* first = app->open_project_panel;
	ASSERT_NE(first, nullptr);
	EXPECT_TRUE(first->IsShowing());
	EXPECT_STREQ(first->Window()->Title(), "Select a project to open:");
	// Hidden first, so that the second command has to show the panel again; the same pointer
	// afterwards proves that it was reused.
	first->Hide();
	Send('MopP');
	EXPECT_EQ(app->open_project_panel, first);
	EXPECT_TRUE(first->IsShowing());

	Send('_Mi_');
	ASSERT_NE(app->import_panel, nullptr);
	EXPECT_STREQ(app->import_panel->Window()->Title(), "Select a file to import:");
	EXPECT_STREQ(app->import_panel->ButtonLabel(B_DEFAULT_BUTTON), "Import");
	ASSERT_NE(app->import_panel->Message(), nullptr);
	// The panel answers with a code of its own, not the '_Mi_' that opened it. The cast is there
	// because a multi-character literal is an int and what is unsigned.
	EXPECT_EQ(app->import_panel->Message()->what, uint32('_Mir'));
	EXPECT_EQ(app->import_panel->PanelMode(), B_OPEN_PANEL);

	Send('MsvP');
	ASSERT_NE(app->save_panel, nullptr);
	EXPECT_EQ(app->save_panel->PanelMode(), B_SAVE_PANEL);
	EXPECT_STREQ(app->save_panel->Window()->Title(), "Save the project to:");
	EXPECT_STREQ(app->save_panel->ButtonLabel(B_DEFAULT_BUTTON), "Save");
}

TEST_F(AppTest, TheOpenPanelIsMadeAgainAfterItWasCancelled)
{
	Send('open');
	ASSERT_NE(app->open_panel, nullptr);
	EXPECT_STREQ(app->open_panel->Window()->Title(), "Select a project to open:");
	// Null or a panel left by an earlier test; either way it must be the same after the cancel.
	BFilePanel* saved = app->save_panel;
	app->open_panel->Cancel();
	process_gui_events();
	EXPECT_EQ(app->open_panel, nullptr);
	EXPECT_EQ(app->save_panel, saved);  // the other panels stay
	Send('open');
	ASSERT_NE(app->open_panel, nullptr);
	EXPECT_TRUE(app->open_panel->IsShowing());
	EXPECT_NE(std::find(app->codes.begin(), app->codes.end(), uint32(B_CANCEL)), app->codes.end());
}

TEST_F(AppTest, SavingWritesTheProjectUnderTheAnsweredName)
{
	const char* base = std::getenv("KESTREL_TEST_TMP");
	fs::path folder = fs::path(base ? base : "/tmp") / "app-save";
	fs::create_directories(folder);
	struct {
		const char* answered;
		const char* written;
	} cases[] = {
		{"my.project", "my.project.kestrel"},  // the extension is added
		{"mine.kestrel", "mine.kestrel"},
	};
	for (const auto& c : cases) {
		fs::path target = folder / c.written;
		// A file left by an earlier run would make the exists check below pass without any saving.
		fs::remove(target);
		// Sent before save_panel is used, because this command is what makes the panel.
		Send('MsvP');
		int saves = app->saves;
		app->save_panel->Confirm({(folder / c.answered).string()});
		process_gui_events();
		EXPECT_EQ(app->saves, saves + 1);
		EXPECT_EQ(app->saveStatus, B_OK);
		EXPECT_TRUE(fs::exists(target)) << target;
		EXPECT_EQ(app->document.Path(), target.string());
	}
	BMessage empty('save');
	// The qualified name calls DrawApp's own Save without virtual dispatch. The message carries no
	// fields, so the look-up fails and nothing is written.
	EXPECT_EQ(app->DrawApp::Save(&empty), B_NAME_NOT_FOUND);  // the first failed look-up
}

TEST_F(AppTest, EditCommandsAndAbsentWindowsChangeNothing)
{
	int32 windows = BWindow::CountWindows();
	// The pointers are noted as they stand, null ones included, because earlier tests may have
	// made some of the panels.
	BFilePanel* panels[] = {app->import_panel, app->open_panel, app->save_panel, app->open_project_panel};
	for (uint32 code : {uint32('copy'), uint32('_cut'), uint32('past'), uint32('time'), uint32('PrEf'),
			 uint32('PopD'), uint32('RnDr')})
		Send(code);
	EXPECT_EQ(BWindow::CountWindows(), windows);
	BFilePanel* after[] = {app->import_panel, app->open_panel, app->save_panel, app->open_project_panel};
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(panels[i], after[i]);
	EXPECT_EQ(app->renderer, nullptr);
	EXPECT_TRUE(app->edit->Output().output_ref.is_empty());
}

TEST_F(AppTest, TheAboutBoxCreditsTheProgram)
{
	std::vector<std::string> seen;
	// The observer writes into the local list, so it is taken away before the first ASSERT below,
	// which could leave the function early.
	set_alert_observer([&](const BAlert& alert) {
		seen.push_back(std::string(alert.Title()) + "|" + alert.Text() + "|" + alert.ButtonLabel(0));
		EXPECT_EQ(alert.CountButtons(), 1);
	});
	testing::internal::CaptureStderr();
	Send('abou');
	testing::internal::GetCapturedStderr();
	set_alert_observer(nullptr);
	ASSERT_EQ(seen.size(), 1u);
	// Searching backwards from position 0 can only match at the start, so this is a test for a
	// prefix.
	EXPECT_EQ(seen[0].rfind("About|Kestrel!\n\n", 0), 0u) << seen[0];
	// The first letter is left out, so a capital or a small one passes.
	EXPECT_NE(seen[0].find("pen-source video editing software"), std::string::npos);
	EXPECT_EQ(seen[0].substr(seen[0].size() - 4), "|OK!");
}

TEST_F(AppTest, RefsReceivedPlaysEachReadableReferenceInOrder)
{
	const char* base = std::getenv("KESTREL_TEST_TMP");
	fs::path folder = fs::path(base ? base : "/tmp") / "app-refs";
	fs::create_directories(folder);
	BMessage refs(B_REFS_RECEIVED);
	std::vector<std::string> want;
	// Not in alphabetical order, so a list that came back sorted would fail.
	for (const char* name : {"b.mov", "a.mov", "c.mov"}) {
		std::string path = (folder / name).string();
		std::ofstream(path) << "x";
		entry_ref ref(path.c_str());
		refs.AddRef("refs", &ref);
		want.push_back(path);
		// True once, after a.mov, which puts the bad reference between two good ones; c.mov must
		// still be played after it.
		if (want.size() == 2) {
			entry_ref bad((folder / "no-folder" / "x.mov").c_str());
			refs.AddRef("refs", &bad);  // an entry that cannot be made is skipped
		}
	}
	Send(&refs);
	EXPECT_EQ(app->played, want);
}
