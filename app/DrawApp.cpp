#include "app/DrawApp.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AtomicFile.h"
#include "app/LeftoverTemporaries.h"
#include "app/ConfigFolder.h"
#include "app/MenuWindow.h"
#include "app/SplashScreen.h"
#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/kernel/OS.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/TimeSource.h"
#include "platform/mediafile/MediaFile.h"
#include "platform/mediafile/MediaTrack.h"
#include "platform/storage/Entry.h"
#include "platform/storage/FilePanel.h"
#include "platform/storage/Path.h"

#include "media/FileReader.h"
#include "media/desktop/ProjectPrefsWin.h"
#include "model/EditHistory.h"
#include "model/EditOperations.h"
#include "model/EventComposant.h"
#include "model/EventList.h"
#include "ui/PopUpWin.h"
#include "ui/PreviewWin.h"
#include "ui/TimelineGeometry.h"
#include "ui/Fxwin.h"
#include "ui/Transitwin.h"
#include "ui/rushwin.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"
#include "model/OutputSettings.h"
#include "render/VirtualRenderer.h"
#include "ui/MessageTicker.h"
#include "ui/RenderWin.h"

namespace fs = std::filesystem;

const char* const kAppSignature = "application/x-vnd.Be.MediaPlayer";

namespace {
const char* const kAboutText =
	"Kestrel!\n\n"
	"Open-source video editing software: clips on two video tracks, 23 filters and "
	"7 transitions, rendered into a new movie file through a chain of media nodes.\n\n"
	"Written by the Kestrel developers, with thanks to everyone who tried it, "
	"reported what went wrong and sent fixes.";

// Can the file be played? It must open as a movie with a video track.
bool is_playable_movie(const char* path)
{
	entry_ref ref(path);
	BMediaFile file(&ref);
	if (file.InitCheck() != B_OK)
		return false;
	for (int32 i = 0; i < file.CountTracks(); i++) {
		BMediaTrack* track = file.TrackAt(i);
		if (track == nullptr)
			continue;
		media_format format;
		bool video = track->EncodedFormat(&format) == B_OK && format.IsVideo();
		file.ReleaseTrack(track);
		if (video)
			return true;
	}
	return false;
}

const char* const kTimelineTitle = "TimeLinE BoX";
const char* const kProjectExtension = ".kestrel";
// How often the application looks whether a recovery copy is due.
constexpr bigtime_t kRecoveryCheck = 1000000;

bool is_project_path(const std::string& path)
{
	return fs::path(path).extension() == kProjectExtension;
}

void show_alert(const char* title, const std::string& text)
{
	(new BAlert(title, text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
		 B_WARNING_ALERT))->Go(nullptr);
}
}  // namespace

DrawApp::DrawApp()
	: BApplication(kAppSignature), import_panel(nullptr), open_panel(nullptr), save_panel(nullptr),
	  open_project_panel(nullptr), menu_window(nullptr), transition_box(nullptr),
	  clip_bin(nullptr), fx_box(nullptr), inspector(nullptr), preview_window(nullptr),
	  time_window(nullptr),
	  media_roster(nullptr), time_source(nullptr), settings_window(nullptr), renderer(nullptr),
	  recent_projects(kestrel_config_folder()), recovery(kestrel_config_folder()),
	  render_window(nullptr), pending(PENDING_NONE),
	  leaving_confirmed(false)
{
	Splash();
	menu_window = new MenuWindow();
	menu_window->Show();
	time_window = new TimeWin();
	time_window->Show();
	clip_bin = new rushwin();
	clip_bin->Show();
	fx_box = new Fxwin();
	fx_box->Show();
	transition_box = new Transitwin();
	transition_box->Show();
	preview_window = new PreviewWin();
	preview_window->Show();
	UpdatePreview();
	ShowRecent();
	// Space plays and stops from every editor window, as in the timeline.
	for (BWindow* window : std::initializer_list<BWindow*>{menu_window, clip_bin, fx_box,
			 transition_box, preview_window})
		window->AddPlainKeyShortcut(' ', new BMessage(MSG_TOGGLE_PLAYBACK), this);
	// The inspector and the settings window start hidden.
	inspector = new PopUpWin();
	inspector->AddPlainKeyShortcut(' ', new BMessage(MSG_TOGGLE_PLAYBACK), this);
	settings_window = new ProjectPrefsWin(BRect(200, 250, 500, 460));
	// The settings window refuses an output that is one of the timeline's clips.
	settings_window->SetClipPathsSource([this]() { return TimelineClipPaths(); });
	// The inspector's edits are steps of the timeline's history, and it lets
	// go of an item that a dropped step frees.
	EditHistory* history = time_window->time_view->history;
	inspector->history = history;
	history->SetReleaseHook([this](EventComposant* item) {
		if (inspector->current_item == item)
			LetInspectorGo();
	});
	renderer = nullptr;
	UpdateTitle();
}

DrawApp::~DrawApp()
{
	recovery_ticker.reset();
	if (render_window != nullptr && render_window->Lock())
		render_window->Quit();
	delete import_panel;
	delete open_panel;
	delete save_panel;
	delete open_project_panel;
}

void DrawApp::Splash()
{
	SplashScreen* splash = new SplashScreen();
	splash->Show();
	bigtime_t shown = system_time();
	// Start-up waits here; the window is drawn meanwhile.
	while (system_time() - shown < SplashScreen::ShowingTime()) {
		splash->UpdateIfNeeded();
		snooze(10000);
	}
	splash->Lock();
	splash->Quit();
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
		OfferRecovery();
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
	std::string text = std::string("\"") + path + "\" cannot be played: it is not a movie file, "
		"or the codec for this movie is not available.";
	(new BAlert("Attention", text.c_str(), "OK"))->Go(nullptr);
}

bool DrawApp::QuitRequested()
{
	if (IsQuitting())
		return true;
	if (!leaving_confirmed && !ConfirmLeaving(PENDING_QUIT))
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

void DrawApp::Toggle(BWindow* window)
{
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
		case MSG_ABOUT:
			(new BAlert("About", kAboutText, "OK!", nullptr, nullptr, B_WIDTH_AS_USUAL,
				 B_INFO_ALERT))->Go();
			break;
		case MSG_PROJECT_SETTINGS:
			ShowSettingsWindow();
			break;
		case MSG_TOGGLE_TIMELINE:
			Toggle(time_window);
			break;
		case MSG_TOGGLE_SNAP:
			if (time_window != nullptr)
				time_window->PostMessage(message);
			break;
		case MSG_TOGGLE_RUSHES:
			Toggle(clip_bin);
			break;
		case MSG_TOGGLE_FX:
			Toggle(fx_box);
			break;
		case MSG_TOGGLE_TRANSITIONS:
			Toggle(transition_box);
			break;
		case MSG_TOGGLE_PREVIEW:
			Toggle(preview_window);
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
			// The clip alone, from its first picture, as the Preview shows an edit.
			EventList* clip = new EventList;
			EventComposant* item = new EventComposant;
			std::memset(static_cast<void*>(item), 0, sizeof(*item));
			item->kind = KIND_VIDEO1;
			item->duration = length > 0 ? length : 1000000;
			item->path = strdup(ref.path().c_str());
			clip->AddItem(item);
			preview_window->ShowTime(clip, 0);
			break;
		}
		case MSG_CLEAR_RECENT:
			recent_projects.Clear();
			ShowRecent();
			break;
		case MSG_NEW_PROJECT:
			if (ConfirmLeaving(PENDING_NEW))
				NewProject();
			break;
		case MSG_SAVE_PANEL:
			Save(message);
			break;
		case B_CANCEL: {
			void* source = nullptr;
			message->FindPointer("source", &source);
			// The save panel closed without a save: what waited for it is dropped.
			if (save_panel != nullptr && source == save_panel)
				pending = PENDING_NONE;
			// Only the open panel's own notice ends it; other panels close too.
			if (open_panel != nullptr && source == open_panel) {
				delete open_panel;
				open_panel = nullptr;
			}
			break;
		}
		case MSG_SETTINGS_CHOSEN:
			if (settings_window != nullptr && settings_window->Lock()) {
				settings_window->GetSelections(&output_settings);
				settings_window->Unlock();
			}
			// The output choice is saved with the project, not undone with the items.
			time_window->time_view->history->MarkChanged();
			EditChanged();
			break;
		case MSG_INSPECT_ITEM: {
			EventComposant* item = nullptr;
			if (message->FindPointer("Composant", reinterpret_cast<void**>(&item)) != B_OK
				|| item == nullptr || inspector == nullptr || !inspector->Lock())
				break;
			inspector->Adjust(item);
			inspector->Unlock();
			// Shown once: a second double click only re-targets it.
			if (inspector->IsHidden())
				inspector->Show();
			break;
		}
		case MSG_ITEM_CHANGED:
			if (time_window != nullptr && time_window->Lock()) {
				time_window->time_view->Invalidate();
				time_window->Unlock();
			}
			EditChanged(message);
			break;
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
			WriteRecoveryCopyIfDue();
			break;
		default:
			BApplication::MessageReceived(message);
			break;
	}
}

void DrawApp::ShowHistory()
{
	if (time_window == nullptr || menu_window == nullptr || !menu_window->Lock())
		return;
	const EditHistory* history = time_window->time_view->history;
	menu_window->ShowHistory(history->UndoLabel().c_str(), history->CanUndo(),
		history->RedoLabel().c_str(), history->CanRedo());
	menu_window->Unlock();
}

void DrawApp::OpenSelectPanel()
{
	if (import_panel == nullptr) {
		BMessenger target(clip_bin);
		BMessage message(MSG_IMPORT_PANEL);
		import_panel = new BFilePanel(B_OPEN_PANEL, &target, nullptr, 0, true, &message);
		import_panel->Window()->SetTitle("Select a file to import:");
		import_panel->SetButtonLabel(B_DEFAULT_BUTTON, "Import");
	}
	import_panel->Show();
}

void DrawApp::OpenSavePanel()
{
	if (save_panel == nullptr) {
		BMessenger target(this);
		BMessage message(MSG_SAVE_PANEL);
		save_panel = new BFilePanel(B_SAVE_PANEL, &target, nullptr, 0, true, &message);
		save_panel->Window()->SetTitle("Save the project to:");
		save_panel->SetButtonLabel(B_DEFAULT_BUTTON, "Save");
	}
	save_panel->Show();
}

void DrawApp::OpenOpenPanel()
{
	if (open_panel == nullptr) {
		open_panel = new BFilePanel(B_OPEN_PANEL);
		open_panel->Window()->SetTitle("Select a project to open:");
	}
	// It starts where the last project was, with the recent ones at hand.
	recent_projects.Load();
	if (!recent_projects.LastFolder().empty())
		open_panel->SetPanelDirectory(recent_projects.LastFolder().c_str());
	open_panel->SetHistory(recent_projects.Paths());
	open_panel->Show();
}

void DrawApp::OpenOpenProjectPanel()
{
	if (open_project_panel == nullptr) {
		open_project_panel = new BFilePanel(B_OPEN_PANEL);
		open_project_panel->Window()->SetTitle("Select a project to open:");
	}
	open_project_panel->Show();
}

status_t DrawApp::Save(BMessage* message)
{
	entry_ref directory;
	status_t status = message->FindRef("directory", &directory);
	if (status != B_OK)
		return status;
	const char* name = nullptr;
	status = message->FindString("name", &name);
	if (status != B_OK)
		return status;
	fs::path path = fs::path(directory.path()) / name;
	if (path.extension() != kProjectExtension)
		path += kProjectExtension;
	status = SaveProject(path.string().c_str());
	if (status == B_OK)
		RunPendingAction();
	return status;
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
		if (is_project_path(path.Path()))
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
	BMediaRoster* roster = media_roster != nullptr ? media_roster : BMediaRoster::Roster();
	FileReader* reader = new FileReader(path, path, 0);
	roster->RegisterNode(reader);
	media_node videoNode;
	if (roster->GetVideoOutput(&videoNode) != B_OK)
		return;
	media_input input;
	int32 count = 0;
	if (roster->GetFreeInputsFor(videoNode, &input, 1, &count, B_MEDIA_RAW_VIDEO) != B_OK || count < 1)
		return;
	media_output output;
	if (roster->GetFreeOutputsFor(reader->Node(), &output, 1, &count, B_MEDIA_RAW_VIDEO) != B_OK
		|| count < 1)
		return;
	media_format format;
	roster->GetFormatFor(output, &format);
	status_t status = roster->Connect(output.source, input.destination, &format, &output, &input);
	if (status != B_OK) {
		(new BAlert("Attention", strerror_status(status), "OK"))->Go(nullptr);
		return;
	}
	if (time_source == nullptr)
		ReadyToRun();
	if (time_source == nullptr)
		return;
	if (roster->SetTimeSourceFor(reader->ID(), time_source->ID()) != B_OK)
		return;
	if (roster->SetTimeSourceFor(videoNode.node, time_source->ID()) != B_OK)
		return;
	bigtime_t start = time_source->PerformanceTimeFor(BTimeSource::RealTime() + 40000);
	roster->StartNode(reader->Node(), start);
	roster->StartNode(videoNode, start);
}

// The edit and its project.

EventList* DrawApp::TimelineItems()
{
	return time_window->time_view->event_list;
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
	bool streaming = view->IsPlaying() && view->PlaybackSpeed() == 1.0;
	// Before the first item no movie is made: the preview says where it starts.
	bigtime_t start = movie_start(view->event_list);
	std::string note = view->event_list->CountItems() > 0 && time < start
		? "The movie starts at " + timeline::ruler_label(start, 10000) : std::string();
	// A playback clock started again elsewhere (a seek while playing) has
	// another offset between clock and timeline.
	bigtime_t now = system_time();
	bigtime_t offset = streaming ? view->playback.TimeAt(now) - now : 0;
	bool restart = streaming && (editChanged || !preview_window->Streaming()
		|| std::llabs(offset - preview_clock_offset) > 1000);
	EventList* snapshot = !streaming || restart ? copy_event_list(view->event_list) : nullptr;
	time_window->Unlock();
	preview_window->SetOutputFormat(output_settings);
	if (!preview_window->Lock()) {
		if (snapshot != nullptr)
			delete_event_list(snapshot);
		return;
	}
	preview_window->preview_view->SetNote(note);
	if (!streaming) {
		preview_window->StopPlaying();
		preview_window->ShowTime(snapshot, time);
	} else if (restart) {
		preview_clock_offset = offset;
		preview_window->Play(snapshot, time);
	}
	preview_window->Unlock();
}

std::vector<std::string> DrawApp::TimelineClipPaths()
{
	std::vector<std::string> paths;
	EventList* items = TimelineItems();
	for (int32 i = 0; i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		if ((item->kind == KIND_VIDEO1 || item->kind == KIND_VIDEO2) && item->path != nullptr
			&& std::find(paths.begin(), paths.end(), item->path) == paths.end())
			paths.push_back(item->path);
	}
	return paths;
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

void DrawApp::ShowOutputSettings()
{
	if (settings_window != nullptr && settings_window->Lock()) {
		settings_window->SetSelections(output_settings);
		settings_window->Unlock();
	}
}

std::string DrawApp::TimelineTitle() const
{
	return document.Title(kTimelineTitle);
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
	// The history numbers every state of the edit: undoing back to the
	// saved state makes the project clean again.
	document.SetVersion(time_window->time_view->history->Version());
	UpdateTitle();
	ShowHistory();
	UpdatePreview();
	if (inspector == nullptr || !inspector->Lock())
		return;
	// The inspector shows an item only while it is on the timeline; after an
	// undo or a redo it shows the item's values again.
	EventComposant* item = inspector->current_item;
	bool fromHistory = false;
	if (message != nullptr)
		message->FindBool("history", &fromHistory);
	if (item != nullptr && !TimelineItems()->HasItem(item))
		LetInspectorGo();
	else if (item != nullptr && fromHistory)
		inspector->Adjust(item);
	inspector->Unlock();
}

void DrawApp::LetInspectorGo()
{
	if (inspector == nullptr || !inspector->Lock())
		return;
	inspector->Adjust(nullptr);
	if (!inspector->IsHidden())
		inspector->Hide();
	inspector->Unlock();
}

int32 DrawApp::AskToSaveChanges()
{
	std::string text = "Save changes to " + document.Name() + "?";
	return (new BAlert("Unsaved changes", text.c_str(), "Save", "Don't Save", "Cancel",
		B_WIDTH_AS_USUAL, B_WARNING_ALERT))->Go();
}

bool DrawApp::AskToReplace(const std::string& reason)
{
	// Without a display the first button answers: nothing is replaced.
	return (new BAlert("Render", (reason + "\n\nReplace it with the movie?").c_str(), "Cancel",
		"Replace", nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT))->Go() == 1;
}

bool DrawApp::AskToRestore(const std::string& name)
{
	std::string text = "Kestrel did not end properly. Restore the unsaved changes to " + name
		+ "?";
	BAlert* alert = new BAlert("Recovery", text.c_str(), "Restore", "Discard");
	// Return keeps the work: nothing is lost by a reflex.
	alert->SetDefaultButton(0);
	return alert->Go() == 0;
}

bool DrawApp::ConfirmLeaving(pending_action action, const std::string& next)
{
	if (!document.IsModified())
		return true;
	switch (AskToSaveChanges()) {
		case 0:
			if (document.HasFile())
				return SaveProject(document.Path().c_str()) == B_OK;
			// A first save goes through the panel; the rest waits for its answer.
			pending = action;
			pending_path = next;
			OpenSavePanel();
			return false;
		case 1:
			return true;
		default:
			return false;
	}
}

void DrawApp::RunPendingAction()
{
	pending_action action = pending;
	pending = PENDING_NONE;
	if (action == PENDING_QUIT)
		PostMessage(B_QUIT_REQUESTED);
	else if (action == PENDING_OPEN)
		OpenProject(pending_path.c_str());
	else if (action == PENDING_NEW)
		NewProject();
}

void DrawApp::NewProject()
{
	// No output chosen, no file: as at the first start.
	output_settings = {};
	ReplaceTimeline(new EventList);
	ListClipsInBin();
	ShowOutputSettings();
	document = ProjectDocument();
	recovery.Discard(system_time());
	UpdateTitle();
}

void DrawApp::ListClipsInBin()
{
	if (clip_bin == nullptr)
		return;
	BMessage clips(MSG_PROJECT_CLIPS);
	for (const std::string& path : TimelineClipPaths())
		clips.AddString("path", path.c_str());
	clip_bin->PostMessage(&clips);
}

void DrawApp::ShowRecent()
{
	if (menu_window == nullptr || !menu_window->Lock())
		return;
	menu_window->ShowRecent(recent_projects.Paths(), [](const std::string& path) {
		std::error_code error;
		return std::filesystem::is_regular_file(path, error);
	});
	menu_window->Unlock();
}

status_t DrawApp::SaveProject(const char* path)
{
	std::string error;
	status_t status = document.Save(path, TimelineItems(),
		project_output_from_settings(output_settings), &error);
	if (status != B_OK) {
		show_alert("Save a Project", "The project was not saved: " + error);
		return status;
	}
	recent_projects.Add(document.Path());
	ShowRecent();
	recovery.Discard(system_time());
	UpdateTitle();
	return B_OK;
}

status_t DrawApp::OpenProject(const char* path)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (!ConfirmLeaving(PENDING_OPEN, path))
		return B_CANCELED;
	return LoadProject(path);
}

status_t DrawApp::LoadProject(const char* path)
{
	EventList* items = new EventList;
	project_output output;
	std::vector<std::string> missing;
	std::string error;
	ProjectDocument opened;
	status_t status = opened.Open(path, items, &output, &missing, &error);
	if (status != B_OK) {
		delete_event_list(items);
		show_alert("Open a Project", "The project cannot be opened: " + error);
		return status;
	}
	struct output_settings settings;
	if (editor_output_from_project(output, &settings, &error) != B_OK) {
		// The edit still opens; only the output has to be chosen again.
		show_alert("Open a Project", std::string(path) + ": the output cannot be used: " + error);
	}
	// The output first: the preview of the new edit is made at its size.
	output_settings = settings;
	ReplaceTimeline(items);
	ListClipsInBin();
	ShowOutputSettings();
	document = opened;
	recent_projects.Add(document.Path());
	ShowRecent();
	recovery.Discard(system_time());
	UpdateTitle();
	if (!missing.empty()) {
		std::string text = "These clips of " + document.Name()
			+ " are missing; they are marked on the timeline:";
		for (const std::string& clip : missing)
			text += "\n" + clip;
		show_alert("Open a Project", text);
	}
	return B_OK;
}

void DrawApp::OfferRecovery()
{
	EventList* items = new EventList;
	project_output output;
	std::string project;
	if (!recovery.Take(items, &output, &project)) {
		delete_event_list(items);
		return;
	}
	ProjectDocument restored;
	restored.Reset(project, true);
	if (!AskToRestore(restored.Name())) {
		delete_event_list(items);
		return;
	}
	std::string error;
	struct output_settings settings;
	editor_output_from_project(output, &settings, &error);
	output_settings = settings;
	ReplaceTimeline(items);
	ListClipsInBin();
	ShowOutputSettings();
	document = restored;
	UpdateTitle();
}

void DrawApp::WriteRecoveryCopyIfDue()
{
	bigtime_t now = system_time();
	if (!recovery.Due(document.IsModified(), document.Version(), now))
		return;
	recovery.Write(TimelineItems(), project_output_from_settings(output_settings),
		document.Path(), document.Version(), now);
}

// Rendering.

void DrawApp::StartRender()
{
	if (render_window != nullptr && render_window->IsRendering()) {
		show_alert("Render", "A render is already running. Wait for it to end, or cancel it, "
			"before starting another.");
		return;
	}
	if (output_settings.output_ref.is_empty()) {
		show_alert("Render", "No output file is chosen. Choose the movie file to write in "
			"\"Project Settings\".");
		ShowSettingsWindow();
		return;
	}
	std::string error;
	bool force = false;
	status_t status = VirtualRenderer::CheckRender(TimelineItems(), &output_settings, false,
		document.Path().c_str(), &error);
	if (status == B_FILE_EXISTS && AskToReplace(error)) {
		force = true;
		status = VirtualRenderer::CheckRender(TimelineItems(), &output_settings, true,
			document.Path().c_str(), &error);
		if (status == B_FILE_EXISTS)
			return;
	} else if (status == B_FILE_EXISTS) {
		return;
	}
	if (status != B_OK) {
		show_alert("Render", error);
		return;
	}
	// The finished render's window makes room for the new one.
	if (render_window != nullptr && render_window->Lock())
		render_window->Quit();
	// The render works on the edit as it is now; the user goes on editing.
	RenderWin* window = new RenderWin(copy_event_list(TimelineItems()), output_settings);
	window->SetClosedHook([this, window]() {
		if (render_window == window) {
			render_window = nullptr;
			renderer = nullptr;
		}
	});
	render_window = window;
	if (window->Start(force, document.Path()) != B_OK) {
		window->Lock();
		window->Quit();
		show_alert("Render", "The render cannot start: the render thread cannot be made.");
		return;
	}
	renderer = window->Renderer();
	window->Show();
}
