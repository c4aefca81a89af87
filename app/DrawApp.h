// The application object: shows the splash, makes the windows, routes the
// commands of the main menu and the notices of the other windows, keeps the
// file panels and the output settings, and plays movie files through the
// system's default video output.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ProjectController.h"
#include "app/ProjectDocument.h"
#include "app/RecentProjects.h"
#include "app/RecoveryCopy.h"
#include "app/RenderStart.h"
#include "model/EditDocument.h"
#include "platform/interface/Application.h"

class BFilePanel;
class BMediaRoster;
class BTimeSource;
class BWindow;
class Fxwin;
class MenuWindow;
class ProjectPrefsWin;
class PopUpWin;
class PreviewWin;
class TimeWin;
class Transitwin;
class rushwin;
class EventList;
class MessageTicker;
class RenderWin;
class VirtualRenderer;

// The application's signature.
extern const char* const kAppSignature;

class DrawApp : public BApplication {
public:
	DrawApp();
	~DrawApp() override;

	virtual status_t Save(BMessage* message);
	virtual void PlayFile(const char* path);

	void MessageReceived(BMessage* message) override;
	void RefsReceived(BMessage* message) override;
	void ReadyToRun() override;
	void ArgvReceived(int32 argc, char** argv) override;
	bool QuitRequested() override;

	void Splash();
	void OpenSelectPanel();
	void OpenSavePanel();
	void OpenOpenPanel();
	void OpenOpenProjectPanel();

	// Null until first used; the open panel is made again after it closed.
	BFilePanel* import_panel;
	BFilePanel* open_panel;
	BFilePanel* save_panel;
	BFilePanel* open_project_panel;
	MenuWindow* menu_window;
	Transitwin* transition_box;
	rushwin* clip_bin;
	Fxwin* fx_box;
	PopUpWin* inspector;
	PreviewWin* preview_window;
	TimeWin* time_window;
	BMediaRoster* media_roster;
	BTimeSource* time_source;
	ProjectPrefsWin* settings_window;
	VirtualRenderer* renderer;
	// The edit: every window shows it and changes it through its requests.
	std::shared_ptr<EditDocument> edit;

	// The timeline's items, and replacing them (the list is taken; the old
	// items are freed).
	const EventList* TimelineItems() const { return edit->Items(); }
	void ReplaceTimeline(EventList* items);
	// "Project Settings".
	void ShowSettingsWindow();

	// Renders a copy of the timeline in a render window (one at a time),
	// once its check off the window thread has answered.
	void StartRender();
	// Writes the project to `path`; an alert says why when it cannot.
	status_t SaveProject(const char* path);
	// Opens the project at `path` in place of the edit, after asking about
	// unsaved changes.
	status_t OpenProject(const char* path);
	// The title of the timeline window: the project's name, marked while
	// there are unsaved changes.
	std::string TimelineTitle() const;

	// "Save changes to NAME?": 0 "Save", 1 "Don't Save", 2 "Cancel".
	virtual int32 AskToSaveChanges();
	// Whether to replace an existing file that is not a movie (`reason` says
	// what it is) with the render.
	virtual bool AskToReplace(const std::string& reason);
	// Whether to restore the copy an earlier run left of unsaved changes.
	virtual bool AskToRestore(const std::string& name);

	ProjectDocument document;
	RecentProjects recent_projects;
	RecoveryCopy recovery;
	// The window of the running or last render; null once it closed.
	RenderWin* render_window;
	RenderStart render_start;

private:
	friend class ProjectController;

	// Shows or hides the window a "Show ..." item of the menu names.
	void Toggle(uint32 what);
	// The alert for a file that cannot be played.
	void CannotPlay(const char* path);
	// After a change to the edit (`message`, its notice, may say it was an
	// undo or a redo): the unsaved-changes mark, the Edit menu's undo and
	// redo items, and the inspector, which lets go of an item that left the
	// timeline and shows its item again after an undo.
	void EditChanged(const BMessage* message = nullptr);
	void ShowHistory();
	// Shows the edit at the playhead; while playing at normal speed, plays
	// it as one stream, started again when the edit changed (`editChanged`)
	// or the playback clock was set elsewhere.
	void UpdatePreview(bool editChanged = true);
	// The inspector shows nothing and hides.
	void LetInspectorGo();
	void UpdateTitle();

	ProjectController projects;
	bool leaving_confirmed;
	std::unique_ptr<MessageTicker> recovery_ticker;
};
