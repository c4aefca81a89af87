/*
 * Drives the editor's clip bin, effect, transition and preview windows, its file panels and its
 * alerts, first inside the test process and then through the built program. The fixture tests send
 * message codes with Send, let GUI events run until the state they wait for appears, and then read
 * windows, lists and recorded codes from the shared app object. The command line tests start the
 * program through a shell and judge it by exit status and captured output. Both kinds keep their
 * files in one scratch folder per process, so a file written by one test is still there for the
 * next.
 */
#include "AppFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "model/MessageCodes.h"
#include "platform/interface/AlertObserver.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Screen.h"
#include "platform/storage/FilePanel.h"
#include "tools/ClipMaker.h"
#include "ui/Fxwin.h"
#include "ui/PreviewWin.h"
#include "ui/RushListItem.h"
#include "ui/RushListView.h"
#include "ui/Transitwin.h"
#include "ui/rushwin.h"

namespace fs = std::filesystem;

namespace {
// The process id in the name keeps test processes running side by side apart. Repeated calls give
// the same folder, since create_directories accepts one that exists.
std::string app_folder()
{
	const char* base = std::getenv("KESTREL_TEST_TMP");
	fs::path folder = fs::path(base ? base : "/tmp") / ("app-windows-" + std::to_string(getpid()));
	fs::create_directories(folder);
	return folder.string();
}

// While it lives, records each alert as "title|text|first button" and holds back what goes to
// stderr. GoogleTest allows one stderr capture at a time, so two of these must not overlap. The
// observer keeps a pointer to this object and is therefore taken away in the destructor.
struct Alerts {
	Alerts()
	{
		set_alert_observer([this](const BAlert& alert) {
			seen.push_back(std::string(alert.Title()) + "|" + alert.Text() + "|" + alert.ButtonLabel(0));
		});
		testing::internal::CaptureStderr();
	}
	~Alerts()
	{
		// The text is dropped; the call is needed because it ends the capture and gives stderr
		// back.
		testing::internal::GetCapturedStderr();
		set_alert_observer(nullptr);
	}
	std::vector<std::string> seen;
};

// Runs the program with `env` before it; gives its exit status and what it printed.
int run_kestrel(const std::string& env, const std::string& args, std::string* out, std::string* err)
{
	std::string folder = app_folder();
	// `env` and `args` go to the shell unquoted, so they may hold several words, such as "env -u
	// DISPLAY"; a caller passing a path in `args` has to quote it. With /dev/null as input the
	// program cannot wait for a terminal.
	std::string command = env + " '" KESTREL_PATH "' " + args + " >'" + folder + "/out' 2>'" + folder
		+ "/err' </dev/null";
	int raw = std::system(command.c_str());
	auto slurp = [](const std::string& path) {
		std::ifstream in(path);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	};
	*out = slurp(folder + "/out");
	*err = slurp(folder + "/err");
	// std::system gives a wait status, not an exit code; -1 stands for a shell that did not exit
	// normally.
	return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
}  // namespace

class EditingWindowsTest : public AppTest {};

TEST_F(EditingWindowsTest, TheClipBinAndTheEffectBoxesAreShownInTheirPlaces)
{
	BRect screen = BScreen().Frame();
	struct Row {
		BWindow* window;
		const char* title;
		BRect frame;
	};
	// The two right-hand boxes are placed from the screen's right edge: with screen.right at 1919
	// they span 1744 to 1904.
	const Row rows[] = {
		{app->clip_bin, "Rush BoX", BRect(5, 120, 155, 370)},
		{app->fx_box, "Fx BoX", BRect(screen.right - 175, 20, screen.right - 15, 270)},
		{app->transition_box, "TransitioN BoX", BRect(screen.right - 175, 300, screen.right - 15, 550)},
	};
	std::vector<window_event> events = window_events();
	// With a strict comparison against 0, the clip bin cannot be the very first event; another
	// window's event has to come before it.
	size_t previous = 0;
	for (const Row& row : rows) {
		ASSERT_NE(row.window, nullptr) << row.title;
		EXPECT_STREQ(row.window->Title(), row.title);
		EXPECT_EQ(row.window->Frame(), row.frame) << row.title;
		EXPECT_TRUE(window_visible(row.window)) << row.title;
		// Shown after the main menu window, in this order.
		auto at = std::find_if(events.begin(), events.end(),
			[&](const window_event& e) { return e.title == row.title && e.shown; });
		ASSERT_NE(at, events.end()) << row.title;
		size_t index = size_t(at - events.begin());
		EXPECT_GT(index, previous) << row.title;
		previous = index;
	}
	EXPECT_EQ(app->fx_box->list_view->CountItems(), 23);
	EXPECT_EQ(app->transition_box->list_view->CountItems(), 7);
}

TEST_F(EditingWindowsTest, EachViewHideItemTogglesItsWindow)
{
	struct Row {
		uint32 code;
		BWindow* window;
	};
	const Row rows[] = {
		{'RBox', app->clip_bin}, {'FBox', app->fx_box}, {'TBox', app->transition_box},
		{'PBvw', app->preview_window}};
	for (const Row& row : rows) {
		SCOPED_TRACE(row.window->Title());
		// The first send must hide the window and the second show it again, so every row starts
		// with all four windows visible.
		Send(row.code);
		EXPECT_TRUE(row.window->IsHidden());
		EXPECT_FALSE(window_visible(row.window));
		for (const Row& other : rows) {
			if (other.window != row.window) {
				EXPECT_FALSE(other.window->IsHidden());
			}
		}
		Send(row.code);
		EXPECT_FALSE(row.window->IsHidden());
		EXPECT_TRUE(window_visible(row.window));
	}
}

TEST_F(EditingWindowsTest, TheImportPanelFillsTheClipBinWithEveryFileInOrder)
{
	std::vector<std::string> files;
	// The names are not in alphabetical order, so a bin that sorted its entries would fail the
	// comparison with files[i] below.
	for (const char* name : {"second.mkv", "first.mkv"}) {
		std::string path = app_folder() + "/" + name;
		ClipSpec recipe;
		recipe.width = 64;
		recipe.height = 48;
		recipe.frames = 3;
		recipe.format = "matroska";
		recipe.codec = "ffv1";
		ASSERT_EQ(write_test_clip(path.c_str(), recipe), B_OK);
		files.push_back(path);
	}
	Send('_Mi_');
	ASSERT_NE(app->import_panel, nullptr);
	app->import_panel->Confirm(files);
	RushListView* list = app->clip_bin->list_view;
	// Waits up to ten seconds for both conditions: the entries may be listed while their loading
	// still runs, and the thumbnails are checked right after.
	ASSERT_TRUE(process_gui_events_until(
		[&] { return list->CountItems() == 2 && app->clip_bin->CountLoading() == 0; }, 10000000));
	for (int32 i = 0; i < 2; i++) {
		RushListItem* item = static_cast<RushListItem*>(list->ItemAt(i));
		EXPECT_EQ(item->ref->path(), files[size_t(i)]);
		EXPECT_NE(item->thumbnail, nullptr);
	}
	// The clip bin took the answer, not the application object.
	EXPECT_EQ(std::count(app->codes.begin(), app->codes.end(), uint32('_Mir')), 0);
}

TEST_F(EditingWindowsTest, OnlyTheOpenPanelsOwnCancelNoticeEndsIt)
{
	// All three panels are up before one is cancelled, so the other panels' cancel notices arrive
	// while the open panel still shows.
	Send('open');
	Send('MsvP');
	Send('MopP');
	BFilePanel* open = app->open_panel;
	ASSERT_NE(open, nullptr);
	// Other panels that answer the application close first.
	for (BFilePanel* other : {app->save_panel, app->open_project_panel}) {
		other->Cancel();
		process_gui_events();
		EXPECT_EQ(app->open_panel, open);
		EXPECT_TRUE(open->IsShowing());
	}
	// One notice from each of the two other panels reached the application, so the open panel
	// survived them rather than never being tested.
	EXPECT_EQ(std::count(app->codes.begin(), app->codes.end(), uint32(B_CANCEL)), 2);
	open->Cancel();
	process_gui_events();
	EXPECT_EQ(app->open_panel, nullptr);
}

TEST_F(EditingWindowsTest, CommandLineNamesThatCannotBePlayedGetThePlayersAlert)
{
	std::string folder = app_folder();
	std::string missing = folder + "/missing.mov";
	std::string notes = folder + "/notes.txt";
	std::ofstream(notes) << "not a movie";
	Alerts alerts;
	// The qualified call runs DrawApp's own PlayFile and bypasses any override in the fixture's
	// application class.
	app->DrawApp::PlayFile(notes.c_str());
	ASSERT_EQ(alerts.seen.size(), 1u);
	std::string unplayable = alerts.seen[0];
	// Cuts the alert around the path to get its wording without repeating it here: from `T|"P"
	// text|B` with path P come the prefix `T|"` and the suffix `" text|B`. The alerts for other
	// names must then match exactly.
	std::string prefix = unplayable.substr(0, unplayable.find(notes));
	std::string suffix = unplayable.substr(unplayable.find(notes) + notes.size());
	alerts.seen.clear();
	std::string program = "kestrel";
	// The pointers lead into the three strings, which have to outlive the calls. Three arguments
	// must give two alerts, for the missing file and the folder.
	std::vector<char*> argv = {program.data(), missing.data(), folder.data()};
	app->ArgvReceived(int32(argv.size()), argv.data());
	ASSERT_EQ(alerts.seen.size(), 2u);
	EXPECT_EQ(alerts.seen[0], prefix + missing + suffix);
	EXPECT_EQ(alerts.seen[1], prefix + folder + suffix);
	// The program's own name is not taken for a file.
	alerts.seen.clear();
	app->ArgvReceived(1, argv.data());
	EXPECT_TRUE(alerts.seen.empty());
}

TEST(KestrelCommandLine, HelpVersionAndAMissingDisplay)
{
	struct Case {
		const char* env;
		const char* args;
		int status;
		const char* out_start;  // null: nothing on standard output
		const char* err_has;    // null: nothing on standard error
	};
	// QT_QPA_PLATFORM is removed as well, because a value such as offscreen would let Qt start
	// without a display.
	const char* noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
	// Help and version must answer with status 0, even with a file name beside -h or with no
	// display variables set. A DISPLAY that is set but cannot be reached must end like one that is
	// unset.
	const Case cases[] = {
		{"", "--help", 0, "usage: kestrel", nullptr},
		{"", "-h clip.mov", 0, "usage: kestrel", nullptr},
		{"", "--version", 0, "kestrel 0.", nullptr},
		{noDisplay, "", 1, nullptr, "kestrel: no display available"},
		{noDisplay, "clip.mov", 1, nullptr, "kestrel: no display available"},
		{"env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4711", "", 1, nullptr,
			"kestrel: no display available"},
		{"env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DISPLAY", "--version", 0, "kestrel 0.", nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.env) + " " + c.args);
		std::string out, err;
		EXPECT_EQ(run_kestrel(c.env, c.args, &out, &err), c.status);
		// An rfind from position 0 can match only at the start, so the output has to begin with
		// the expected text.
		if (c.out_start == nullptr)
			EXPECT_EQ(out, "");
		else
			EXPECT_EQ(out.rfind(c.out_start, 0), 0u) << out;
		if (c.err_has == nullptr) {
			EXPECT_EQ(err, "");
		} else {
			// The message must open the error output too, not merely occur in it.
			EXPECT_EQ(err.rfind(c.err_has, 0), 0u) << err;
			EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;  // one line
		}
	}
}

// The whole road from the command line: names that are not files reach the user.
TEST(KestrelCommandLine, AMissingFileAndAFolderGetTheAlertAtStartUp)
{
	std::string folder = app_folder();
	std::string missing = folder + "/missing.mov";
	std::string out, err;
	// timeout ends the program after five seconds and then exits with 124 itself. A program that
	// stopped earlier would hand on its own status, so 124 shows that the alerts did not end it.
	int status = run_kestrel("QT_QPA_PLATFORM=offscreen timeout -s TERM 5", "'" + missing + "' '" + folder + "'",
		&out, &err);
	EXPECT_EQ(status, 124) << err;  // it ran until stopped
	for (const std::string& name : {missing, folder})
		EXPECT_NE(err.find("Attention: \"" + name + "\" cannot be played: it is not a movie file"),
			std::string::npos)
			<< err;
}

TEST_F(EditingWindowsTest, ADoubleClickOnAClipBinEntryShowsItInThePreview)
{
	std::string path = app_folder() + "/shown.mkv";
	ClipSpec recipe;
	recipe.width = 64;
	recipe.height = 48;
	recipe.frames = 5;
	recipe.format = "matroska";
	recipe.codec = "ffv1";
	ASSERT_EQ(write_test_clip(path.c_str(), recipe), B_OK);
	RushListView* list = app->clip_bin->list_view;
	app->clip_bin->Lock();
	// The wait for one entry and ItemFrame(0) below need the new clip to be alone in the list.
	// RemoveItem only takes an entry out, so it is deleted here, under the window's lock.
	while (!list->IsEmpty())
		delete list->RemoveItem(int32(0));
	app->clip_bin->Unlock();
	Send('_Mi_');
	app->import_panel->Confirm({path});
	ASSERT_TRUE(process_gui_events_until(
		[&] { return list->CountItems() == 1 && app->clip_bin->CountLoading() == 0; }, 10000000));
	// Taken before the click, so that a picture shown at any moment after it counts as new.
	int64 before = app->preview_window->ShownSerial();
	BRect entry = list->ItemFrame(0);
	BPoint where((entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2);
	// The 2 makes this a double click, aimed at the middle of the entry.
	click(list, where, 2);
	ASSERT_TRUE(process_gui_events_until(
		[&] { return std::count(app->codes.begin(), app->codes.end(), uint32(MSG_PREVIEW_CLIP)) >= 1; }));
	// The clip's first picture, not the empty edit's black.
	ASSERT_TRUE(process_gui_events_until([&] {
		return app->preview_window->ShownSerial() != before && app->preview_window->Shown().index >= 0;
	}, 10000000));
	EXPECT_EQ(app->preview_window->Shown().index, 0);
}
