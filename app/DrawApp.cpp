#include "app/DrawApp.h"

#include <string>
#include <vector>

#include "app/MenuWindow.h"
#include "app/SplashScreen.h"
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
#include "model/EventComposant.h"
#include "model/EventList.h"
#include "ui/PopUpWin.h"
#include "ui/Fxwin.h"
#include "ui/Transitwin.h"
#include "ui/rushwin.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"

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
}  // namespace

DrawApp::DrawApp()
	: BApplication(kAppSignature), import_panel(nullptr), open_panel(nullptr), save_panel(nullptr),
	  open_project_panel(nullptr), menu_window(nullptr), transition_box(nullptr),
	  clip_bin(nullptr), fx_box(nullptr), inspector(nullptr), time_window(nullptr),
	  media_roster(nullptr), time_source(nullptr), settings_window(nullptr), renderer(nullptr)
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
	// The inspector and the settings window start hidden.
	inspector = new PopUpWin();
	settings_window = new ProjectPrefsWin(BRect(200, 250, 500, 410));
	// The settings window refuses an output that is one of the timeline's clips.
	settings_window->SetClipPathsSource([this]() {
		std::vector<std::string> paths;
		EventList* items = time_window->time_view->event_list;
		for (int32 i = 0; i < items->CountItems(); i++) {
			EventComposant* item = items->ItemAt(i);
			if ((item->kind == KIND_VIDEO1 || item->kind == KIND_VIDEO2) && item->path != nullptr)
				paths.push_back(item->path);
		}
		return paths;
	});
	// The inspector's edits are steps of the timeline's history, and it lets
	// go of an item that a dropped step frees.
	EditHistory* history = time_window->time_view->history;
	inspector->history = history;
	history->SetReleaseHook([this](EventComposant* item) {
		if (inspector->current_item != item || !inspector->Lock())
			return;
		inspector->Adjust(nullptr);
		if (!inspector->IsHidden())
			inspector->Hide();
		inspector->Unlock();
	});
	renderer = nullptr;
}

DrawApp::~DrawApp()
{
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
	while (system_time() - shown < 1000000) {
		splash->UpdateIfNeeded();
		snooze(10000);
	}
	splash->Lock();
	splash->Quit();
}

void DrawApp::ReadyToRun()
{
	media_roster = BMediaRoster::Roster();
	// Playback runs on the media system's time source.
	media_node clock;
	if (time_source == nullptr && media_roster->GetTimeSource(&clock) == B_OK)
		time_source = media_roster->MakeTimeSourceFor(clock);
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
	return BApplication::QuitRequested();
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
			// Renders the timeline's items; without the timeline window there is nothing to render.
			break;
		case MSG_ABOUT:
			(new BAlert("About", kAboutText, "OK!", nullptr, nullptr, B_WIDTH_AS_USUAL,
				 B_INFO_ALERT))->Go();
			break;
		case MSG_PROJECT_SETTINGS:
			if (settings_window != nullptr && settings_window->Lock()) {
				// Shows nest: a second Show would outlast the Hide that "Save" does.
				if (settings_window->IsHidden())
					settings_window->Show();
				else
					settings_window->Activate();
				settings_window->Unlock();
			}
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
		case MSG_IMPORT:
			OpenSelectPanel();
			break;
		case MSG_SAVE_PROJECT:
			OpenSavePanel();
			break;
		case MSG_OPEN_PROJECT:
			OpenOpenProjectPanel();
			break;
		case MSG_OPEN_RECENT:
			OpenOpenPanel();
			break;
		case MSG_SAVE_PANEL:
			Save(message);
			break;
		case B_CANCEL: {
			// Only the open panel's own notice ends it; other panels close too.
			void* source = nullptr;
			if (open_panel != nullptr && message->FindPointer("source", &source) == B_OK
				&& source == open_panel) {
				delete open_panel;
				open_panel = nullptr;
			}
			break;
		}
		case MSG_SETTINGS_CHOSEN:
			if (settings_window != nullptr && settings_window->Lock()) {
				settings_window->GetSelectedFormatInfo(&output_settings.file_format,
					&output_settings.audio_codec, &output_settings.video_codec);
				settings_window->GetSelectedEntry(&output_settings.output_ref);
				settings_window->Unlock();
			}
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
			ShowHistory();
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
			// The timeline does them on its items.
			if (time_window != nullptr)
				time_window->PostMessage(message, time_window->time_view);
			break;
		default:
			BApplication::MessageReceived(message);
			break;
	}
}

void DrawApp::EditChanged(BMessage* message)
{
	ShowHistory();
	if (inspector == nullptr || time_window == nullptr || !inspector->Lock())
		return;
	// The inspector shows an item only while it is on the timeline; after an
	// undo or a redo it shows the item's values again.
	EventComposant* item = inspector->current_item;
	bool fromHistory = false;
	message->FindBool("history", &fromHistory);
	if (item != nullptr && !time_window->time_view->event_list->HasItem(item)) {
		inspector->Adjust(nullptr);
		if (!inspector->IsHidden())
			inspector->Hide();
	} else if (item != nullptr && fromHistory) {
		inspector->Adjust(item);
	}
	inspector->Unlock();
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
	// There is no project file: the answer is read and nothing is written.
	entry_ref directory;
	status_t status = message->FindRef("directory", &directory);
	if (status != B_OK)
		return status;
	const char* name = nullptr;
	return message->FindString("name", &name);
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
