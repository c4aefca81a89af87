#include "app/DrawApp.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/ConfigFolder.h"
#include "app/EditorAlert.h"
#include "app/FilePanels.h"
#include "app/MenuWindow.h"
#include "app/MoviePlayer.h"
#include "app/SplashScreen.h"
#include "media/PeakCache.h"
#include "media/desktop/ProjectPrefsWin.h"
#include "model/LeftoverTemporaries.h"
#include "platform/app/Message.h"
#include "platform/kernel/OS.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/TimeSource.h"
#include "platform/sound/DeviceSoundOutput.h"
#include "platform/storage/Entry.h"
#include "platform/storage/FilePanel.h"
#include "platform/storage/Path.h"
#include "render/PlaybackSound.h"
#include "ui/Fxwin.h"
#include "ui/MessageTicker.h"
#include "ui/PopUpWin.h"
#include "ui/PreviewWin.h"
#include "ui/RenderWin.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"
#include "ui/Transitwin.h"
#include "ui/rushwin.h"

const char* const kAppSignature = "application/x-vnd.Be.MediaPlayer";

namespace {
const char* const kTimelineTitle = "TimeLinE BoX";
// How often the application looks whether a recovery copy is due.
constexpr bigtime_t kRecoveryCheck = 1000000;
}  // namespace

DrawApp::DrawApp()
	: BApplication(kAppSignature), import_panel(nullptr), open_panel(nullptr), save_panel(nullptr),
	  open_project_panel(nullptr), menu_window(nullptr), transition_box(nullptr),
	  clip_bin(nullptr), fx_box(nullptr), inspector(nullptr), preview_window(nullptr),
	  time_window(nullptr),
	  media_roster(nullptr), time_source(nullptr), settings_window(nullptr), renderer(nullptr),
	  edit(std::make_shared<EditDocument>()),
	  recent_projects(kestrel_config_folder()), recovery(kestrel_config_folder()),
	  render_window(nullptr), render_start(*this), projects(*this),
	  leaving_confirmed(false)
{
	Splash();
	menu_window = new MenuWindow();
	menu_window->Show();
	time_window = new TimeWin(edit);
	// Playback's sound: the device, or a stand-in when there is none.
	time_window->time_view->SetSound(std::make_shared<PlaybackSound>(make_sound_output()));
	time_window->time_view->SetPeakCache(std::make_shared<PeakCache>());
	time_window->Show();
	clip_bin = new rushwin(edit);
	clip_bin->Show();
	fx_box = new Fxwin();
	fx_box->Show();
	transition_box = new Transitwin();
	transition_box->Show();
	preview_window = new PreviewWin();
	preview_window->Show();
	UpdatePreview();
	projects.ShowRecent();
	// Space plays and stops from every editor window, as in the timeline.
	for (BWindow* window : std::initializer_list<BWindow*>{menu_window, clip_bin, fx_box,
			 transition_box, preview_window})
		window->AddPlainKeyShortcut(' ', new BMessage(MSG_TOGGLE_PLAYBACK), this);
	// The inspector and the settings window start hidden.
	inspector = new PopUpWin();
	inspector->AddPlainKeyShortcut(' ', new BMessage(MSG_TOGGLE_PLAYBACK), this);
	settings_window = new ProjectPrefsWin(BRect(200, 250, 500, 460));
	settings_window->SetDocument(edit);
	// The inspector's edits are requests to the edit, and it lets go of an
	// item that a dropped step frees.
	inspector->document = edit.get();
	edit->SetReleaseHook([this](EventComposant* item) {
		if (inspector->current_item == item)
			LetInspectorGo();
	});
	UpdateTitle();
}

DrawApp::~DrawApp()
{
	// The ticker goes first because it sends its messages to this object, which is being taken
	// apart.
	recovery_ticker.reset();
	// Quit must be called with the window locked; it destroys the window and the lock with it, so
	// no Unlock follows.
	if (render_window != nullptr && render_window->Lock())
		render_window->Quit();
	delete import_panel;
	delete open_panel;
	delete save_panel;
	delete open_project_panel;
}

void DrawApp::Splash()
{
	SplashScreen::ShowAtStart();
}

void DrawApp::ReadyToRun()
{
	remove_leftover_temporaries(kestrel_config_folder());
	media_roster = BMediaRoster::Roster();
	// Playback runs on the media system's time source.
	media_node clock;
	if (time_source == nullptr && media_roster->GetTimeSource(&clock) == B_OK)
		time_source = media_roster->MakeTimeSourceFor(clock);
	if (recovery_ticker == nullptr) {
		projects.OfferRecovery();
		recovery_ticker = std::make_unique<MessageTicker>(BMessenger(this), MSG_RECOVERY_TICK,
			kRecoveryCheck);
	}
}

void DrawApp::ArgvReceived(int32 argc, char** argv)
{
	// Files are delivered as refs; what is left names nothing that can be
	// played (a missing file, a folder), and the user is told so.
	for (int32 i = 1; i < argc; i++)
		CannotPlay(argv[i]);
}

void DrawApp::CannotPlay(const char* path)
{
	show_cannot_play(path);
}

bool DrawApp::QuitRequested()
{
	if (IsQuitting())
		return true;
	if (!leaving_confirmed && !projects.ConfirmLeaving(ProjectController::PENDING_QUIT))
		return false;
	leaving_confirmed = true;
	if (menu_window != nullptr)
		menu_window->AllowQuit();
	if (!BApplication::QuitRequested()) {
		leaving_confirmed = false;
		if (menu_window != nullptr)
			menu_window->AllowQuit(false);
		return false;
	}
	// Left cleanly (saved, or given up on purpose): no copy to offer next time.
	recovery_ticker.reset();
	recovery.Discard(system_time());
	return true;
}

void DrawApp::Toggle(uint32 what)
{
	BWindow* window = what == MSG_TOGGLE_TIMELINE ? static_cast<BWindow*>(time_window)
		: what == MSG_TOGGLE_RUSHES ? static_cast<BWindow*>(clip_bin)
		: what == MSG_TOGGLE_FX ? static_cast<BWindow*>(fx_box)
		: what == MSG_TOGGLE_TRANSITIONS ? static_cast<BWindow*>(transition_box)
		: static_cast<BWindow*>(preview_window);
	if (window == nullptr || !window->Lock())
		return;
	if (window->IsHidden())
		window->Show();
	else
		window->Hide();
	window->Unlock();
}

void DrawApp::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_RENDER:
			StartRender();
			break;
		case MSG_RENDER_CHECKED:
			render_start.CheckAnswered(message);
			break;
		case MSG_ABOUT:
			show_about();
			break;
		case MSG_PROJECT_SETTINGS:
			ShowSettingsWindow();
			break;
		case MSG_TOGGLE_TIMELINE:
		case MSG_TOGGLE_RUSHES:
		case MSG_TOGGLE_FX:
		case MSG_TOGGLE_TRANSITIONS:
		case MSG_TOGGLE_PREVIEW:
			Toggle(message->what);
			break;
		case MSG_TOGGLE_SNAP:
			if (time_window != nullptr)
				time_window->PostMessage(message);
			break;
		case MSG_PLAYHEAD_MOVED:
			UpdatePreview(false);
			break;
		case MSG_IMPORT:
			OpenSelectPanel();
			break;
		case MSG_SAVE_PROJECT:
			OpenSavePanel();
			break;
		case MSG_SAVE_CURRENT:
			if (document.HasFile())
				SaveProject(document.Path().c_str());
			else
				OpenSavePanel();
			break;
		case MSG_OPEN_PROJECT:
			OpenOpenProjectPanel();
			break;
		case MSG_OPEN_RECENT:
			OpenOpenPanel();
			break;
		case MSG_OPEN_RECENT_ITEM: {
			const char* path = nullptr;
			if (message->FindString("path", &path) == B_OK)
				OpenProject(path);
			break;
		}
		case MSG_IMPORT_FILES: {
			// Files dropped on the timeline join the clip bin too.
			BMessage import(*message);
			import.what = MSG_IMPORT_PANEL;
			if (clip_bin != nullptr)
				clip_bin->PostMessage(&import);
			break;
		}
		case MSG_PREVIEW_CLIP: {
			entry_ref ref;
			int64 length = 0;
			if (message->FindRef("ref", &ref) != B_OK || preview_window == nullptr)
				break;
			message->FindInt64("length", &length);
			preview_window->ShowClip(ref.path(), length);
			break;
		}
		case MSG_CLEAR_RECENT:
			recent_projects.Clear();
			projects.ShowRecent();
			break;
		case MSG_NEW_PROJECT:
			if (projects.ConfirmLeaving(ProjectController::PENDING_NEW))
				projects.New();
			break;
		case MSG_SAVE_PANEL:
			Save(message);
			break;
		case B_CANCEL: {
			void* source = nullptr;
			message->FindPointer("source", &source);
			// The save panel closed without a save: what waited for it is dropped.
			if (save_panel != nullptr && source == save_panel)
				projects.DropPendingAction();
			// Only the open panel's own notice ends it; other panels close too.
			if (open_panel != nullptr && source == open_panel) {
				delete open_panel;
				open_panel = nullptr;
			}
			break;
		}
		case MSG_SETTINGS_CHOSEN:
			if (settings_window != nullptr)
				settings_window->ApplyTo(edit.get());
			EditChanged();
			break;
		case MSG_INSPECT_ITEM: {
			EventComposant* item = nullptr;
			if (message->FindPointer("Composant", reinterpret_cast<void**>(&item)) == B_OK
				&& inspector != nullptr)
				inspector->Inspect(item);
			break;
		}
		case MSG_ITEM_CHANGED:
		case MSG_EDIT_CHANGED:
			EditChanged(message);
			break;
		case MSG_UNDO:
		case MSG_REDO:
		case MSG_COPY:
		case MSG_CUT:
		case MSG_PASTE:
		case MSG_SPLIT:
		case MSG_ZOOM_TO_FIT:
		case MSG_TOGGLE_PLAYBACK:
			// The timeline does them on its items.
			if (time_window != nullptr)
				time_window->PostMessage(message, time_window->time_view);
			break;
		case MSG_RECOVERY_TICK:
			projects.WriteRecoveryCopyIfDue();
			break;
		default:
			BApplication::MessageReceived(message);
			break;
	}
}

void DrawApp::ShowHistory()
{
	if (menu_window == nullptr || !menu_window->Lock())
		return;
	const EditHistory& history = edit->History();
	menu_window->ShowHistory(history.UndoLabel().c_str(), history.CanUndo(),
		history.RedoLabel().c_str(), history.CanRedo());
	menu_window->Unlock();
}

void DrawApp::OpenSelectPanel()
{
	if (import_panel == nullptr)
		import_panel = make_panel(B_OPEN_PANEL, clip_bin, MSG_IMPORT_PANEL,
			"Select a file to import:", "Import");
	import_panel->Show();
}

void DrawApp::OpenSavePanel()
{
	if (save_panel == nullptr)
		save_panel = make_panel(B_SAVE_PANEL, this, MSG_SAVE_PANEL, "Save the project to:", "Save");
	save_panel->Show();
}

void DrawApp::OpenOpenPanel()
{
	if (open_panel == nullptr)
		open_panel = make_panel(B_OPEN_PANEL, nullptr, 0, "Select a project to open:");
	// It starts where the last project was, with the recent ones at hand.
	recent_projects.Load();
	if (!recent_projects.LastFolder().empty())
		open_panel->SetPanelDirectory(recent_projects.LastFolder().c_str());
	open_panel->SetHistory(recent_projects.Paths());
	open_panel->Show();
}

void DrawApp::OpenOpenProjectPanel()
{
	if (open_project_panel == nullptr)
		open_project_panel = make_panel(B_OPEN_PANEL, nullptr, 0, "Select a project to open:");
	open_project_panel->Show();
}

status_t DrawApp::Save(BMessage* message)
{
	return projects.SaveFromPanel(message);
}

void DrawApp::RefsReceived(BMessage* message)
{
	type_code type;
	int32 count = 0;
	if (message->GetInfo("refs", &type, &count) != B_OK)
		return;
	for (int32 i = 0; i < count; i++) {
		entry_ref ref;
		if (message->FindRef("refs", i, &ref) != B_OK)
			continue;
		BEntry entry(&ref, false);
		if (entry.InitCheck() != B_OK)
			continue;
		BPath path;
		if (entry.GetPath(&path) != B_OK)
			continue;
		if (ProjectController::IsProjectPath(path.Path()))
			OpenProject(path.Path());
		else
			PlayFile(path.Path());
	}
}

void DrawApp::PlayFile(const char* path)
{
	if (path == nullptr)
		return;
	// The file reader ends the program on a file it cannot open; a player
	// should only say so.
	if (!is_playable_movie(path)) {
		CannotPlay(path);
		return;
	}
	play_movie_file(path, media_roster != nullptr ? media_roster : BMediaRoster::Roster(), [this]() {
		if (time_source == nullptr)
			ReadyToRun();
		return time_source;
	});
}

void DrawApp::ReplaceTimeline(EventList* items)
{
	// The old items are freed: the inspector must not hold one.
	LetInspectorGo();
	// The view takes the list, marks missing clips, starts a new history and redraws.
	if (time_window->Lock()) {
		time_window->time_view->ReplaceItems(items);
		time_window->Unlock();
	}
	ShowHistory();
	UpdatePreview();
}

void DrawApp::UpdatePreview(bool editChanged)
{
	if (preview_window == nullptr || time_window == nullptr || !time_window->Lock())
		return;
	TimeView* view = time_window->time_view;
	bigtime_t time = view->has_playhead ? view->playhead : 0;
	// Every speed plays as a stream: 1, the shuttle's 2, 4, 8, and backwards.
	int32 speed = static_cast<int32>(std::lround(view->PlaybackSpeed()));
	bool streaming = view->IsPlaying() && speed != 0;
	// A playback clock started again elsewhere (a seek while playing) has
	// another offset between clock and timeline.
	bigtime_t now = view->PlaybackReading();
	bigtime_t offset = streaming ? view->playback.TimeAt(now) - now * speed : 0;
	time_window->Unlock();
	preview_window->SetOutputFormat(edit->Output());
	preview_window->Follow(*edit, time, streaming, offset, editChanged, speed);
}

void DrawApp::ShowSettingsWindow()
{
	if (settings_window != nullptr && settings_window->Lock()) {
		// Shows nest: a second Show would outlast the Hide that "Save" does.
		if (settings_window->IsHidden())
			settings_window->Show();
		else
			settings_window->Activate();
		settings_window->Unlock();
	}
}

std::string DrawApp::TimelineTitle() const
{
	return document.Title(kTimelineTitle, edit->IsModified());
}

void DrawApp::UpdateTitle()
{
	if (time_window != nullptr && time_window->Lock()) {
		time_window->SetTitle(TimelineTitle().c_str());
		time_window->Unlock();
	}
}

void DrawApp::EditChanged(const BMessage* message)
{
	UpdateTitle();
	ShowHistory();
	UpdatePreview();
	bool fromHistory = false;
	if (message != nullptr)
		message->FindBool("history", &fromHistory);
	if (inspector != nullptr)
		inspector->FollowEdit(fromHistory);
}

void DrawApp::LetInspectorGo()
{
	if (inspector != nullptr)
		inspector->LetGo();
}

int32 DrawApp::AskToSaveChanges()
{
	return ask_to_save_changes(document.Name());
}

bool DrawApp::AskToReplace(const std::string& reason)
{
	return ask_to_replace(reason);
}

bool DrawApp::AskToRestore(const std::string& name)
{
	return ask_to_restore(name);
}

status_t DrawApp::SaveProject(const char* path)
{
	return projects.Save(path);
}

status_t DrawApp::OpenProject(const char* path)
{
	return projects.Open(path);
}

void DrawApp::StartRender()
{
	render_start.Start();
}
