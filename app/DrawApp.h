// The application object: shows the splash, makes the windows, routes the
// commands of the main menu and the notices of the other windows, keeps the
// file panels and the output settings, and plays movie files through the
// system's default video output.
#pragma once

#include "platform/interface/Application.h"
#include "render/OutputSettings.h"

class BFilePanel;
class BMediaRoster;
class BTimeSource;
class BWindow;
class Fxwin;
class MenuWindow;
class ProjectPrefsWin;
class PopUpWin;
class TimeWin;
class Transitwin;
class rushwin;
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
	TimeWin* time_window;
	BMediaRoster* media_roster;
	BTimeSource* time_source;
	ProjectPrefsWin* settings_window;
	VirtualRenderer* renderer;
	struct output_settings output_settings;

private:
	void Toggle(BWindow* window);
	// The alert for a file that cannot be played.
	void CannotPlay(const char* path);
	// After a change to the edit: the Edit menu's undo and redo items, and
	// the inspector, which lets go of an item that left the timeline.
	void EditChanged(BMessage* message);
	void ShowHistory();
};
