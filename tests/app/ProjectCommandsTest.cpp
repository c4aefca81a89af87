// The editor's project and render commands, driven through the application's
// messages and panels, offscreen.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <filesystem>
#include <fstream>

#include "model/AtomicFile.h"
#include "app/ConfigFolder.h"
#include "app/DrawApp.h"
#include "app/MenuWindow.h"
#include "ui/PopUpWin.h"
#include "cli/RenderJob.h"
#include "model/EditHistory.h"
#include "model/ItemSetCommand.h"
#include "media/desktop/ProjectPrefsWin.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "model/MessageCodes.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/interface/AlertObserver.h"
#include "platform/interface/InterfaceTesting.h"
#include "platform/storage/FilePanel.h"
#include "render/RenderChecks.h"
#include "render/VirtualRenderer.h"
#include "tests/model/TimelineItems.h"
#include "tests/render/MovieFixtures.h"
#include "tests/support/SoundCheck.h"
#include "ui/PreviewFeed.h"
#include "ui/PreviewWin.h"
#include "ui/RushListItem.h"
#include "ui/RushListView.h"
#include "ui/rushwin.h"
#include "ui/RenderWin.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"

using namespace edittest;

using namespace interface_testing;

namespace {

namespace fs = std::filesystem;
// One second in the microseconds that bigtime_t counts, so S / 5 is 200000, or 0.2 s.
constexpr bigtime_t S = 1000000;

struct seen_alert {
	std::string title, text;
	std::vector<std::string> buttons;
	std::string return_button;  // what Return presses
};

// The application with scripted answers to its questions; every alert is recorded.
class ProjectApp : public DrawApp {
public:
	ProjectApp()
	{
		set_alert_observer([this](const BAlert& alert) {
			seen_alert a{alert.Title(), alert.Text(), {}, {}};
			for (int32 i = 0; i < alert.CountButtons(); i++)
				a.buttons.push_back(alert.ButtonLabel(i));
			if (alert.CountButtons() > 0)
				a.return_button = alert.ButtonLabel(alert.DefaultButton());
			alerts.push_back(a);
		});
	}
	~ProjectApp() override { set_alert_observer(nullptr); }

	// Runs the real question so that the observer records its text and buttons, then drops that
	// result and returns the scripted one. The return value is the index of the button.
	int32 AskToSaveChanges() override
	{
		DrawApp::AskToSaveChanges();  // shows the alert (answered at once offscreen)
		asked++;
		return answer;
	}
	// Unlike the save question, this one is only noted: the answer of DrawApp stands.
	bool AskToRestore(const std::string& name) override
	{
		restore_asked.push_back(name);
		return DrawApp::AskToRestore(name);
	}
	// Replaces the player: the path is recorded and nothing is played.
	void PlayFile(const char* path) override { played.push_back(path); }

	// Index of a button in "Save", "Don't Save", "Cancel": 0, 1 or 2. The default cancels, so a
	// test that sets no answer stays in its edit if it is asked.
	int32 answer = 2;
	int asked = 0;
	std::vector<std::string> restore_asked;
	std::vector<std::string> played;
	std::vector<seen_alert> alerts;
};

// Empties the folder before making it, so files of an earlier run cannot satisfy a check that a
// file exists. Two tests must not use the same name, since the second would delete the files of
// the first.
std::string folder_for(const std::string& name)
{
	fs::path path = fs::path(test_folder()) / name;
	fs::remove_all(path);
	fs::create_directories(path);
	return path.string();
}

// Posts and then runs the event loop, so the effects of the command can be checked as soon as this
// returns. A failed ASSERT leaves only this helper; the calling test goes on.
void post(BLooper* looper, BMessage* message)
{
	ASSERT_EQ(looper->PostMessage(message), B_OK);
	process_gui_events();
}

void post(BLooper* looper, uint32 what)
{
	BMessage message(what);
	post(looper, &message);
}

// "Render", and the check off the window thread answered.
void render(DrawApp* app)
{
	post(app, MSG_RENDER);
	ASSERT_TRUE(process_gui_events_until([&] { return !app->render_start.IsChecking(); },
		60000000));
	process_gui_events();
}

// All paths go into one message under the same field, where each AddRef appends an entry.
// {project, clip} therefore arrives as one request with two refs, not as two requests.
void open_refs(DrawApp* app, const std::vector<std::string>& paths)
{
	BMessage refs(B_REFS_RECEIVED);
	for (const std::string& path : paths) {
		entry_ref ref(path.c_str());
		refs.AddRef("refs", &ref);
	}
	post(app, &refs);
}

// A user edit on the timeline: one more clip, a step of the history,
// announced as the timeline does.
void edit(DrawApp* app, const std::string& clip, bigtime_t start = 0)
{
	std::vector<EventComposant*> dropped{new_clip(KIND_VIDEO1, start, S, 0, clip)};
	app->edit->Drop(dropped[0]);
	post(app, MSG_EDIT_CHANGED);
}

// A project file holding one clip at `start`.
std::string write_project(const std::string& path, const std::string& clip, bigtime_t start)
{
	OwnedList items;
	items.Add(new_clip(KIND_VIDEO1, start, S, 0, clip));
	ProjectDocument document;
	std::string error;
	// EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. After
	// a failure the path is still returned, and the test fails further on as well.
	EXPECT_EQ(document.Save(path.c_str(), &items.list, {}, &error), B_OK) << error;
	return path;
}

// A started application. A copy left by an earlier suite's application
// (deleted, not quit) would be offered to this one: it goes first.
ProjectApp* launch(bool keepRecoveryCopy = false)
{
	if (!keepRecoveryCopy)
		fs::remove(RecoveryCopy(kestrel_config_folder()).File());
	clear_window_events();
	// The caller deletes the application. A question about a recovery copy has been asked and
	// answered by the time this returns, so restore_asked and the timeline can be checked at once.
	ProjectApp* app = new ProjectApp;
	app->Launch();
	process_gui_events();
	return app;
}

TEST(ProjectCommands, SaveAsksOnceThenSavesToTheSameFile)
{
	std::string folder = folder_for("save-once");
	ProjectApp* app = launch();
	EXPECT_EQ(app->TimelineTitle(), "Untitled - TimeLinE BoX");
	edit(app, folder + "/a.mkv");
	EXPECT_EQ(app->TimelineTitle(), "Untitled - TimeLinE BoX *");

	post(app, MSG_SAVE_CURRENT);  // Ctrl+S before any save: asks where
	ASSERT_NE(app->save_panel, nullptr);
	ASSERT_TRUE(app->save_panel->IsShowing());
	app->save_panel->Confirm({folder + "/first"});
	process_gui_events();
	std::string file = folder + "/first.kestrel";
	EXPECT_EQ(app->document.Path(), file);
	EXPECT_EQ(app->TimelineTitle(), "first - TimeLinE BoX");
	ASSERT_FALSE(app->recent_projects.Paths().empty());
	EXPECT_EQ(app->recent_projects.Paths().front(), file);

	edit(app, folder + "/b.mkv", 2 * S);
	output_settings picked = app->edit->Output();  // the picture chosen in the settings is saved
	picked.width = 1920;
	picked.height = 1080;
	picked.rate = {50, 1};
	app->edit->LoadOutput(picked);
	post(app, MSG_ITEM_CHANGED);  // a time edit in the inspector counts too
	EXPECT_TRUE(app->edit->IsModified());
	post(app, MSG_SAVE_CURRENT);  // now without asking
	EXPECT_FALSE(app->save_panel->IsShowing());
	EXPECT_FALSE(app->edit->IsModified());
	OwnedList loaded;
	project_output output;
	std::string error;
	ASSERT_EQ(ProjectFile::Load(file.c_str(), &loaded.list, &output, &error), B_OK) << error;
	ASSERT_EQ(loaded.list.CountItems(), 2);
	EXPECT_EQ(loaded.list.ItemAt(1)->path, folder + "/b.mkv");
	EXPECT_EQ(output.picture.width, 1920);
	EXPECT_EQ(output.picture.height, 1080);
	EXPECT_EQ(output.picture.rate, (frame_rate{50, 1}));
	EXPECT_EQ(app->alerts.size(), 0u);
	delete app;
}

// A save that fails says why and keeps the unsaved mark; the next save that
// works clears it.
TEST(ProjectCommands, AFailedSaveKeepsTheUnsavedMark)
{
	std::string folder = folder_for("save-fails");
	std::ofstream(folder + "/not-a-folder") << "x";
	ProjectApp* app = launch();
	edit(app, folder + "/a.mkv");
	EXPECT_NE(app->SaveProject((folder + "/not-a-folder/x.kestrel").c_str()), B_OK);
	ASSERT_EQ(app->alerts.size(), 1u);
	EXPECT_EQ(app->alerts[0].text.rfind("The project was not saved: ", 0), 0u) << app->alerts[0].text;
	EXPECT_TRUE(app->edit->IsModified());
	EXPECT_EQ(app->TimelineTitle(), "Untitled - TimeLinE BoX *");
	EXPECT_EQ(app->SaveProject((folder + "/x.kestrel").c_str()), B_OK);
	EXPECT_FALSE(app->edit->IsModified());
	EXPECT_EQ(app->TimelineTitle(), "x - TimeLinE BoX");
	delete app;
}

TEST(ProjectCommands, OpeningReplacesTheEditAndTheOutputAndListsMissingClips)
{
	std::string folder = folder_for("open");
	std::string clip = folder + "/here.mkv";
	ASSERT_EQ(write_solid_clip(clip, 64, 48, 10, 10, 0x808080), B_OK);
	OwnedList items;
	items.Add(new_clip(KIND_VIDEO1, 0, S, 0, clip));
	items.Add(new_clip(KIND_VIDEO2, 0, S, 0, folder + "/gone.mkv"));
	items.Add(new_clip(KIND_VIDEO1, S, S, 0, folder + "/gone.mkv"));
	EventComposant* filter = new_effect(KIND_FILTER, 0, S, 2, "Brightness / Contrast");
	set_parameter(filter, 1, 42.0f);
	items.Add(filter);
	std::string project = folder + "/edit.kestrel", error;
	ProjectDocument document;
	ASSERT_EQ(document.Save(project.c_str(), &items.list,
		project_output{folder + "/out.mkv", "matroska", "ffv1", "", {640, 480, {25, 1}}}, &error),
		B_OK) << error;

	ProjectApp* app = launch();
	// The inspector shows an item of the edit about to be replaced.
	EventComposant* shown = new_clip(KIND_VIDEO1, 0, S, 0, clip);
	app->edit->Drop(shown);
	app->edit->MarkSaved();  // nothing to ask about on leaving it
	BMessage inspect(MSG_INSPECT_ITEM);
	inspect.AddPointer("Composant", shown);
	app->PostMessage(&inspect);
	process_gui_events();
	ASSERT_EQ(app->inspector->current_item, shown);
	open_refs(app, {project, clip});  // a project opens; a movie still plays
	// The old items are freed with the old edit: the inspector let go of its one.
	EXPECT_EQ(app->inspector->current_item, nullptr);
	ASSERT_EQ(app->TimelineItems()->CountItems(), 4);
	EXPECT_FLOAT_EQ(parameter_value<float>(app->TimelineItems()->ItemAt(3), 1), 42.0f);
	EXPECT_EQ(app->edit->Output().output_ref.path(), folder + "/out.mkv");
	EXPECT_STREQ(app->edit->Output().file_format.short_name, "matroska");
	EXPECT_STREQ(app->edit->Output().video_codec.short_name, "ffv1");
	EXPECT_EQ(app->edit->Output().width, 640);
	EXPECT_EQ(app->edit->Output().height, 480);
	EXPECT_EQ(app->edit->Output().rate, (frame_rate{25, 1}));
	ASSERT_TRUE(app->settings_window->Lock());
	EXPECT_STREQ(app->settings_window->size_field->FieldText(), "640 \u00d7 480");
	EXPECT_STREQ(app->settings_window->rate_field->FieldText(), "25");
	app->settings_window->Unlock();
	// The preview of the opened edit is made at the opened output's size.
	PreviewWin* preview = app->preview_window;
	ASSERT_TRUE(process_gui_events_until([&] {
		preview->Lock();
		bool done = preview->ShownSerial() == preview->Feed()->Requested();
		preview->Unlock();
		return done;
	}, 30 * S));
	preview->Lock();
	EXPECT_EQ(preview->Shown().width, 640);
	EXPECT_EQ(preview->Shown().height, 480);
	preview->Unlock();
	EXPECT_EQ(app->played, std::vector<std::string>{clip});
	EXPECT_EQ(app->edit->ClipPaths(), (std::vector<std::string>{clip, folder + "/gone.mkv"}));
	EXPECT_EQ(app->TimelineTitle(), "edit - TimeLinE BoX");
	ASSERT_EQ(app->alerts.size(), 1u);
	EXPECT_EQ(app->alerts[0].text, "These clips of edit are missing; they are marked on the "
		"timeline:\n" + folder + "/gone.mkv");
	// The clip bin lists the project's clips, the missing one marked.
	RushListView* bin = app->clip_bin->list_view;
	ASSERT_TRUE(process_gui_events_until(
		[&] { return bin->CountItems() == 2 && app->clip_bin->CountLoading() == 0; }, 10 * S));
	auto* here = static_cast<RushListItem*>(bin->ItemAt(0));
	auto* gone = static_cast<RushListItem*>(bin->ItemAt(1));
	EXPECT_EQ(here->ref->path(), clip);
	EXPECT_FALSE(here->IsMissing());
	EXPECT_TRUE(here->HasLength());
	EXPECT_EQ(gone->ref->path(), folder + "/gone.mkv");
	EXPECT_TRUE(gone->IsMissing());

	// "Open Recent Project..." starts in that folder with the recent projects at hand.
	post(app, MSG_OPEN_RECENT);
	ASSERT_NE(app->open_panel, nullptr);
	entry_ref where;
	app->open_panel->GetPanelDirectory(&where);
	EXPECT_EQ(where.path(), folder);
	ASSERT_FALSE(app->open_panel->History().empty());
	EXPECT_EQ(app->open_panel->History().front(), project);
	app->open_panel->Cancel();
	process_gui_events();

	// A file that is no project leaves the edit alone.
	std::string broken = folder + "/broken.kestrel";
	FILE* f = fopen(broken.c_str(), "w");
	fputs("{}", f);
	fclose(f);
	open_refs(app, {broken});
	EXPECT_EQ(app->TimelineItems()->CountItems(), 4);
	ASSERT_EQ(app->alerts.size(), 2u);
	EXPECT_NE(app->alerts[1].text.find("broken.kestrel"), std::string::npos) << app->alerts[1].text;
	delete app;
}

// Every way of leaving an edit with unsaved changes asks, and does what the answer says.
TEST(ProjectCommands, LeavingWithUnsavedChangesAsksFirst)
{
	enum way_t { QUIT, CLOSE_MENU, OPEN_OTHER };
	enum { SAVE, DONT_SAVE, CANCEL };
	struct {
		way_t way;
		int32 answer;
		bool saved_before;  // the project has a file already
		bool leaves;
	} cases[] = {
		{QUIT, CANCEL, true, false},
		{QUIT, DONT_SAVE, true, true},
		{QUIT, SAVE, true, true},
		{QUIT, SAVE, false, true},  // the first save asks where, then quits
		{CLOSE_MENU, CANCEL, true, false},
		{CLOSE_MENU, DONT_SAVE, false, true},
		{OPEN_OTHER, CANCEL, true, false},
		{OPEN_OTHER, DONT_SAVE, true, true},
		{OPEN_OTHER, SAVE, true, true},
		{OPEN_OTHER, SAVE, false, true},
	};
	std::string folder = folder_for("leaving");
	std::string other = write_project(folder + "/other.kestrel", folder + "/o.mkv", 7 * S);
	for (size_t i = 0; i < std::size(cases); i++) {
		const auto& c = cases[i];
		SCOPED_TRACE("case " + std::to_string(i));
		ProjectApp* app = launch();
		std::string mine = folder + "/mine" + std::to_string(i) + ".kestrel";
		if (c.saved_before) {
			ASSERT_EQ(app->SaveProject(mine.c_str()), B_OK);
		}
		edit(app, folder + "/unsaved.mkv", 3 * S);
		app->answer = c.answer;
		app->alerts.clear();

		if (c.way == QUIT)
			post(app, B_QUIT_REQUESTED);
		else if (c.way == CLOSE_MENU)
			post(app->menu_window, B_QUIT_REQUESTED);
		else
			open_refs(app, {other});
		process_gui_events();
		EXPECT_EQ(app->asked, 1);
		ASSERT_FALSE(app->alerts.empty());
		std::string name = c.saved_before ? "mine" + std::to_string(i) : "Untitled";
		EXPECT_EQ(app->alerts[0].text, "Save changes to " + name + "?");
		EXPECT_EQ(app->alerts[0].buttons,
			(std::vector<std::string>{"Save", "Don't Save", "Cancel"}));
		if (c.answer == SAVE && !c.saved_before) {
			ASSERT_NE(app->save_panel, nullptr);
			ASSERT_TRUE(app->save_panel->IsShowing());
			app->save_panel->Confirm({mine});
			process_gui_events_until([&] { return app->IsQuitting(); }, 500000);
		}

		bool left = c.way == OPEN_OTHER ? app->document.Path() == other : app->IsQuitting();
		EXPECT_EQ(left, c.leaves);
		if (c.answer == SAVE) {
			// What was unsaved is in the file now.
			OwnedList loaded;
			project_output output;
			std::string error;
			ASSERT_EQ(ProjectFile::Load(mine.c_str(), &loaded.list, &output, &error), B_OK)
				<< error;
			ASSERT_EQ(loaded.list.CountItems(), 1);
			EXPECT_EQ(loaded.list.ItemAt(0)->start, 3 * S);
		}
		if (c.way == OPEN_OTHER && c.leaves) {
			ASSERT_EQ(app->TimelineItems()->CountItems(), 1);
			EXPECT_EQ(app->TimelineItems()->ItemAt(0)->start, 7 * S);
		}
		if (!c.leaves) {
			EXPECT_TRUE(app->edit->IsModified());
			EXPECT_FALSE(app->IsQuitting());
			EXPECT_EQ(app->TimelineItems()->CountItems(), 1);
			EXPECT_EQ(app->TimelineItems()->ItemAt(0)->start, 3 * S);
		}
		delete app;
	}
}

// The scripted answer is "Cancel" by default, so a question asked here would also keep the
// application from quitting.
TEST(ProjectCommands, ACleanEditLeavesWithoutAsking)
{
	ProjectApp* app = launch();
	post(app, B_QUIT_REQUESTED);
	EXPECT_TRUE(app->IsQuitting());
	EXPECT_EQ(app->asked, 0);
	delete app;
}

TEST(ProjectCommands, ARecoveryCopyIsOfferedOnceAtTheNextStart)
{
	std::string folder = folder_for("recover");
	std::string project = write_project(folder + "/crashed.kestrel", folder + "/c.mkv", 0);
	{
		// What an earlier run left when it was killed with unsaved changes.
		OwnedList items;
		items.Add(new_clip(KIND_VIDEO2, 5 * S, S, 0, folder + "/c.mkv"));
		RecoveryCopy copy(kestrel_config_folder());
		fs::last_write_time(project, fs::file_time_type::clock::now() - std::chrono::hours(1));
		ASSERT_EQ(copy.Write(&items.list, {}, project, 1, 0), B_OK);
	}
	ProjectApp* app = launch(true);
	EXPECT_EQ(app->restore_asked, std::vector<std::string>{"crashed"});
	ASSERT_FALSE(app->alerts.empty());
	EXPECT_EQ(app->alerts.back().title, "Recovery");
	EXPECT_EQ(app->alerts.back().return_button, "Restore");
	ASSERT_EQ(app->TimelineItems()->CountItems(), 1);  // restored (the first button offscreen)
	EXPECT_EQ(app->TimelineItems()->ItemAt(0)->start, 5 * S);
	EXPECT_EQ(app->document.Path(), project);
	EXPECT_TRUE(app->edit->IsModified());
	EXPECT_EQ(app->TimelineTitle(), "crashed - TimeLinE BoX *");
	delete app;  // killed again: nothing cleaned up

	ProjectApp* again = launch(true);
	EXPECT_TRUE(again->restore_asked.empty());
	EXPECT_EQ(again->TimelineItems()->CountItems(), 0);
	delete again;
}

TEST(ProjectCommands, TheRecoveryCopyFollowsTheUnsavedChanges)
{
	std::string folder = folder_for("recovery-copy");
	ProjectApp* app = launch();
	// Copies are due at every check here, not every 30 seconds.
	app->recovery = RecoveryCopy(kestrel_config_folder(), 0);
	std::string copy = app->recovery.File();
	// Posts the periodic check by hand, so the test need not wait for a timer.
	post(app, MSG_RECOVERY_TICK);
	EXPECT_FALSE(fs::exists(copy));  // nothing unsaved
	edit(app, folder + "/a.mkv", 4 * S);
	post(app, MSG_RECOVERY_TICK);
	ASSERT_TRUE(fs::exists(copy));
	{
		// A second object on the same folder stands for the next start: it finds the copy through
		// the folder alone. Take also removes the file, so no copy is left after this block.
		RecoveryCopy reader(kestrel_config_folder());
		OwnedList items;
		project_output output;
		std::string owner;
		ASSERT_TRUE(reader.Take(&items.list, &output, &owner));
		ASSERT_EQ(items.list.CountItems(), 1);
		EXPECT_EQ(items.list.ItemAt(0)->start, 4 * S);
	}
	// The file was just taken, and a version that has already been written is not due again. Only
	// a new edit makes the next tick write the copy that the save is then expected to remove.
	edit(app, folder + "/b.mkv", 5 * S);
	post(app, MSG_RECOVERY_TICK);
	ASSERT_TRUE(fs::exists(copy));
	ASSERT_EQ(app->SaveProject((folder + "/saved.kestrel").c_str()), B_OK);
	EXPECT_FALSE(fs::exists(copy));  // a clean save removes it
	edit(app, folder + "/c.mkv", 6 * S);
	post(app, MSG_RECOVERY_TICK);
	ASSERT_TRUE(fs::exists(copy));
	app->answer = 1;  // "Don't Save"
	post(app, B_QUIT_REQUESTED);
	EXPECT_TRUE(app->IsQuitting());
	EXPECT_FALSE(fs::exists(copy));  // nor is one kept after a clean quit
	delete app;
}

TEST(ProjectCommands, NewAsksAboutUnsavedChangesThenStartsAnEmptyEdit)
{
	std::string folder = folder_for("new");
	ProjectApp* app = launch();
	std::string project = write_project(folder + "/kept.kestrel", folder + "/c.mkv", 0);
	open_refs(app, {project});
	output_settings wider = app->edit->Output();
	wider.width = 1280;
	app->edit->LoadOutput(wider);
	edit(app, folder + "/d.mkv", 2 * S);
	ASSERT_EQ(app->TimelineItems()->CountItems(), 2);

	app->answer = 2;  // "Cancel": nothing changes
	post(app, MSG_NEW_PROJECT);
	EXPECT_EQ(app->asked, 1);
	EXPECT_EQ(app->TimelineItems()->CountItems(), 2);
	EXPECT_EQ(app->document.Path(), project);

	app->answer = 1;  // "Don't Save"
	post(app, MSG_NEW_PROJECT);
	EXPECT_EQ(app->asked, 2);
	EXPECT_EQ(app->TimelineItems()->CountItems(), 0);
	EXPECT_FALSE(app->document.HasFile());
	EXPECT_FALSE(app->edit->IsModified());
	EXPECT_EQ(app->TimelineTitle(), "Untitled - TimeLinE BoX");
	EXPECT_TRUE(app->edit->Output().output_ref.is_empty());
	EXPECT_EQ(app->edit->Output().width, output_settings().width);  // the first start's picture
	// A clean edit is left without asking.
	post(app, MSG_NEW_PROJECT);
	EXPECT_EQ(app->asked, 2);
	// Ctrl+N, from the File menu.
	BMenuItem* item = app->menu_window->MenuBar()->FindItem(MSG_NEW_PROJECT);
	ASSERT_NE(item, nullptr);
	EXPECT_STREQ(item->Label(), "New");
	uint32 modifiers = 0;
	EXPECT_EQ(item->Shortcut(&modifiers), 'N');
	delete app;
}

TEST(ProjectCommands, OpenRecentListsTheTenProjectsByNameAndClears)
{
	std::string folder = folder_for("recent");
	ProjectApp* app = launch();
	app->recent_projects.Clear();
	std::vector<std::string> projects;
	for (int i = 0; i < 12; i++)
		projects.push_back(
			write_project(folder + "/p" + std::to_string(i) + ".kestrel", folder + "/c.mkv", i * S));
	for (const std::string& project : projects)
		open_refs(app, {project});
	fs::remove(projects[5]);  // gone since: greyed
	// The menu is made again when the list changes; a save does.
	app->answer = 1;
	post(app, MSG_SAVE_CURRENT);
	BMenu* recent = app->menu_window->RecentMenu();
	ASSERT_NE(recent, nullptr);
	EXPECT_STREQ(recent->Supermenu()->Name(), "File");
	// Ten projects, newest first, a separator and "Clear Menu".
	ASSERT_EQ(recent->CountItems(), 12);
	for (int32 i = 0; i < 10; i++) {
		const std::string& path = projects[11 - i];
		BMenuItem* item = recent->ItemAt(i);
		SCOPED_TRACE(path);
		EXPECT_EQ(std::string(item->Label()), "p" + std::to_string(11 - i));
		EXPECT_EQ(std::string(item->ToolTipText()), path);
		EXPECT_EQ(item->IsEnabled(), path != projects[5]);
		const char* stored = nullptr;
		ASSERT_EQ(item->Message()->FindString("path", &stored), B_OK);
		EXPECT_EQ(std::string(stored), path);
	}
	EXPECT_STREQ(recent->ItemAt(11)->Label(), "Clear Menu");

	// Choosing one opens it.
	recent->ItemAt(3)->Invoke();
	process_gui_events_until([&] { return app->document.Path() == projects[8]; });
	EXPECT_EQ(app->document.Path(), projects[8]);
	ASSERT_EQ(app->TimelineItems()->CountItems(), 1);
	EXPECT_EQ(app->TimelineItems()->ItemAt(0)->start, 8 * S);

	// "Clear Menu" empties it and the list kept for the next start.
	recent->FindItem(MSG_CLEAR_RECENT)->Invoke();
	process_gui_events();
	ASSERT_EQ(recent->CountItems(), 1);
	EXPECT_FALSE(recent->ItemAt(0)->IsEnabled());
	RecentProjects reread(kestrel_config_folder());
	EXPECT_TRUE(reread.Paths().empty());
	delete app;
}

TEST(ProjectCommands, RenderRefusesWhatCannotBeRendered)
{
	std::string folder = folder_for("refuse");
	std::string clip = folder + "/long.mkv";
	ASSERT_EQ(write_solid_clip(clip, 320, 240, 30, 3000, 0x2060a0), B_OK);
	ProjectApp* app = launch();
	edit(app, clip);
	app->TimelineItems()->ItemAt(0)->duration = 100 * S;

	render(app);  // no output chosen
	EXPECT_EQ(app->render_window, nullptr);
	ASSERT_EQ(app->alerts.size(), 1u);
	EXPECT_EQ(app->alerts[0].text, "No output file is chosen. Choose the movie file to write in "
		"\"Project Settings\".");

	// A clip that cannot be opened: the same text as kestrel-render's.
	app->edit->LoadOutput(lossless_output(folder + "/out.mkv"));
	app->edit->Drop(new_clip(KIND_VIDEO2, 0, S, 0, folder + "/nothing.mkv"));
	render(app);
	EXPECT_EQ(app->render_window, nullptr);
	ASSERT_EQ(app->alerts.size(), 2u);
	std::string expected;
	EXPECT_NE(VirtualRenderer::CheckRender(app->TimelineItems(), &app->edit->Output(), false,
		nullptr, &expected), B_OK);
	EXPECT_EQ(app->alerts[1].text, expected);
	EXPECT_NE(expected.find(folder + "/nothing.mkv"), std::string::npos) << expected;
	EXPECT_FALSE(fs::exists(folder + "/out.mkv"));

	// One render at a time.
	app->edit->ClearSelection();
	for (int32 i = app->TimelineItems()->CountItems() - 1; i >= 0; i--) {
		EventComposant* item = app->TimelineItems()->ItemAt(i);
		app->edit->Select(item, item->path == folder + "/nothing.mkv");
	}
	app->edit->DeleteSelected();
	ASSERT_EQ(app->TimelineItems()->CountItems(), 1);

	// A file that is not a movie is replaced only when the user says so.
	std::string notes = folder + "/notes.mkv";
	{
		std::ofstream(notes) << "not a movie";
	}
	app->edit->LoadOutput(lossless_output(notes));
	render(app);
	EXPECT_EQ(app->render_window, nullptr);
	ASSERT_EQ(app->alerts.size(), 3u);
	EXPECT_NE(app->alerts[2].text.find(notes), std::string::npos) << app->alerts[2].text;
	EXPECT_EQ(app->alerts[2].buttons, (std::vector<std::string>{"Cancel", "Replace"}));
	std::ifstream kept(notes);
	std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
	EXPECT_EQ(content, "not a movie");
	app->alerts.erase(app->alerts.begin() + 2);
	app->edit->LoadOutput(lossless_output(folder + "/out.mkv"));

	render(app);
	ASSERT_NE(app->render_window, nullptr);
	RenderWin* first = app->render_window;
	EXPECT_TRUE(first->IsRendering());
	EXPECT_EQ(app->renderer, first->Renderer());
	render(app);
	EXPECT_EQ(app->render_window, first);
	ASSERT_EQ(app->alerts.size(), 3u);
	EXPECT_EQ(app->alerts[2].text, "A render is already running. Wait for it to end, or cancel "
		"it, before starting another.");
	delete app;  // cancels the render
	EXPECT_FALSE(fs::exists(folder + "/out.mkv"));
}

// The check before a render runs off the window thread: the application
// goes on with its messages meanwhile, a second "Render" starts nothing
// more, the render starts when the check answers, and a failed check shows
// its line.
TEST(ProjectCommands, TheRenderCheckRunsOffTheWindowThread)
{
	std::string folder = folder_for("check-thread");
	std::string clip = folder + "/clip.mkv";
	ASSERT_EQ(write_solid_clip(clip, 160, 120, 25, 25, 0x2060a0), B_OK);
	ProjectApp* app = launch();
	edit(app, clip);
	app->edit->LoadOutput(lossless_output(folder + "/out.mkv"));
	std::mutex lock;
	std::condition_variable wake;
	bool release = false;
	std::atomic<int> checks{0};
	std::thread::id checker;
	app->render_start.SetCheck([&](const EventList* items, const output_settings* output,
								   bool force, const char* project, std::string* error,
								   const std::atomic<bool>* canceled, const clip_facts_lookup* known) {
		{
			std::unique_lock<std::mutex> held(lock);
			checker = std::this_thread::get_id();
			checks++;
			wake.wait(held, [&] { return release; });
		}
		return check_render(items, output, force, project, error, canceled, known);
	});
	post(app, MSG_RENDER);
	ASSERT_TRUE(process_gui_events_until([&] { return checks > 0; }, 10 * S));
	EXPECT_TRUE(app->render_start.IsChecking());
	{
		std::lock_guard<std::mutex> held(lock);
		EXPECT_NE(checker, std::this_thread::get_id());
	}
	// The window thread is free while the check waits.
	const bool shown = !app->clip_bin->IsHidden();
	post(app, MSG_TOGGLE_RUSHES);
	EXPECT_EQ(app->clip_bin->IsHidden(), shown);
	post(app, MSG_TOGGLE_RUSHES);
	post(app, MSG_RENDER);
	EXPECT_EQ(app->render_window, nullptr);
	{
		std::lock_guard<std::mutex> held(lock);
		release = true;
	}
	wake.notify_all();
	ASSERT_TRUE(process_gui_events_until([&] { return app->render_window != nullptr; }, 60 * S));
	RenderWin* window = app->render_window;
	ASSERT_TRUE(process_gui_events_until([&] { return !window->IsRendering(); }, 120 * S));
	EXPECT_EQ(window->Renderer()->RenderStatus(), B_OK) << window->StatusText();
	EXPECT_EQ(checks, 1);
	EXPECT_TRUE(app->alerts.empty());

	app->render_start.SetCheck([](const EventList*, const output_settings*, bool, const char*,
								   std::string* error, const std::atomic<bool>*,
								   const clip_facts_lookup*) {
		*error = "cannot decode clip " + std::string("x.mkv") + ": no picture decodes at its in-point";
		return status_t(B_ERROR);
	});
	render(app);
	ASSERT_EQ(app->alerts.size(), 1u);
	EXPECT_EQ(app->alerts[0].title, "Render");
	EXPECT_EQ(app->alerts[0].text, "cannot decode clip x.mkv: no picture decodes at its in-point");
	EXPECT_EQ(app->render_window, window);  // the finished one stays
	delete app;
}

// The editor and kestrel-render share one render path: the same saved
// project gives the same frames and the same sound from both, at the
// default picture and at another size and rate.
TEST(ProjectCommands, TheEditorAndKestrelRenderWriteTheSameFrames)
{
	const struct {
		const char* name;
		output_format picture;
		int32 width, height;
	} pictures[] = {
		{"default", output_format(), 320, 240},
		{"640x360-25", {640, 360, {25, 1}}, 640, 360},
	};
	for (const auto& picture : pictures) {
		SCOPED_TRACE(picture.name);
		std::string folder = folder_for(std::string("same-frames-") + picture.name);
		std::string red = folder + "/red.mkv", blue = folder + "/blue.mkv";
		ASSERT_EQ(write_solid_clip(red, 160, 120, 25, 50, 0xc03020, 44100), B_OK);
		ASSERT_EQ(write_solid_clip(blue, 320, 240, 30, 60, 0x2040c0, 48000), B_OK);
		ProjectApp* app = launch();
		EditDocument* items = app->edit.get();
		items->Drop(new_clip(KIND_VIDEO1, 0, 2 * S, S / 5, red));
		items->Drop(new_clip(KIND_VIDEO2, S, S, 0, blue));
		EventComposant* filter = new_effect(KIND_FILTER, S / 4, S / 2, 2, "Brightness / Contrast");
		set_parameter(filter, 1, 60.0f);
		items->Drop(filter);
		EventComposant* wipe = new_effect(KIND_TRANSITION, S, S, 6, "Wipe");
		set_parameter(wipe, 1, int32(1));
		items->Drop(wipe);
		post(app, MSG_EDIT_CHANGED);
		std::string editorMovie = folder + "/editor.mkv";
		output_settings chosen = lossless_output(editorMovie);
		get_encoder_by_name("flac", &chosen.audio_codec);
		static_cast<output_format&>(chosen) = picture.picture;
		app->edit->LoadOutput(chosen);

		render(app);
		ASSERT_NE(app->render_window, nullptr) << (app->alerts.empty() ? "" : app->alerts[0].text);
		RenderWin* window = app->render_window;
		// Editing on while it renders changes nothing in the movie.
		EventComposant* first = items->Items()->ItemAt(0);
		auto move_first = [&](bigtime_t start) {
			item_state moved = capture_item_state(first);
			moved.start = start;
			ASSERT_EQ(items->ChangeItem(first, moved, "Change Time"), B_OK);
		};
		set_parameter(filter, 1, 0.0f);
		move_first(S);
		ASSERT_TRUE(process_gui_events_until([&] { return !window->IsRendering(); }, 120 * S));
		ASSERT_EQ(window->Renderer()->RenderStatus(), B_OK) << window->StatusText();
		set_parameter(filter, 1, 60.0f);
		move_first(0);

		std::string project = folder + "/same.kestrel";
		ASSERT_EQ(app->SaveProject(project.c_str()), B_OK);
		delete app;

		CommandLine line;
		line.project = project;
		line.output = folder + "/cli.mkv";
		FILE* sink = tmpfile();
		ASSERT_EQ(run_render(line, sink, sink), EXIT_RENDERED);
		fclose(sink);

		MovieFrames a = read_movie(editorMovie), b = read_movie(folder + "/cli.mkv");
		ASSERT_EQ(a.status, B_OK);
		EXPECT_EQ(a.width, picture.width);
		EXPECT_EQ(a.height, picture.height);
		// Two seconds at the rate.
		const double rate = picture.picture.rate.PerSecond();
		ASSERT_EQ(int64(a.frames.size()), int64(std::ceil(2 * rate)));
		ASSERT_EQ(a.frames.size(), b.frames.size());
		for (size_t i = 0; i < a.frames.size(); i++)
			EXPECT_EQ(a.frames[i], b.frames[i]) << "frame " << i;
		// The same sound, sample for sample: the red clip's beeps (its 0.5 s
		// at 0.3 s, its 1 s at 0.8 s), the blue one's under the wipe.
		const std::vector<float> soundA = testsupport::read_sound(editorMovie, 48000, 0, 2 * S);
		const std::vector<float> soundB = testsupport::read_sound(folder + "/cli.mkv", 48000, 0, 2 * S);
		ASSERT_EQ(soundA.size(), 96000u);
		EXPECT_TRUE(soundA == soundB);
		const std::vector<int64> onsets = testsupport::find_onsets(soundA);
		ASSERT_GE(onsets.size(), 2u);
		EXPECT_NEAR(double(onsets[0]), 0.3 * 48000, 2.0);
		EXPECT_NEAR(double(onsets[1]), 0.8 * 48000, 2.0);
		// The filter brightens the red clip while it runs (0.25 to 0.75 s).
		size_t during = size_t(std::ceil(0.4 * rate)), after = size_t(std::ceil(0.84 * rate));
		EXPECT_FALSE(colour_near(a.Centre(during), 0xc03020, 2)) << colour_text(a.Centre(during));
		EXPECT_TRUE(colour_near(a.Centre(after), 0xc03020)) << colour_text(a.Centre(after));
	}
}

}  // namespace
