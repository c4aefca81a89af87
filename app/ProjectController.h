// The project files of the editor: saving, opening (after asking about
// unsaved changes, a first save going through the save panel), the recovery
// copy of unsaved changes and the offer to restore it. Works for the
// application object, whose alerts it asks.
#pragma once

#include <string>

#include "model/ProjectFile.h"
#include "platform/support/SupportDefs.h"

class BMessage;
class DrawApp;
class EventList;

class ProjectController {
public:
	enum pending_action { PENDING_NONE, PENDING_QUIT, PENDING_OPEN, PENDING_NEW };

	explicit ProjectController(DrawApp& app);

	static bool IsProjectPath(const std::string& path);

	// Writes the project to `path`; an alert says why when it cannot.
	status_t Save(const char* path);
	// The save panel's answer: the folder and name it gives, ".kestrel" added.
	status_t SaveFromPanel(BMessage* message);
	// Opens the project at `path` in place of the edit, after asking about
	// unsaved changes.
	status_t Open(const char* path);
	// Whether the edit may be left now; with unsaved changes the user is
	// asked. When a first save needs the save panel, `action` is done
	// after it and false is returned.
	bool ConfirmLeaving(pending_action action, const std::string& next = "");
	// The save panel closed without a save: what waited for it is dropped.
	void DropPendingAction() { pending = PENDING_NONE; }
	void OfferRecovery();
	void WriteRecoveryCopyIfDue();
	// "New": an empty edit with no file and no output chosen.
	void New();
	// The "Open Recent" submenu after a change of the list.
	void ShowRecent();

private:
	void RunPendingAction();
	status_t Load(const char* path);
	// Puts an opened or restored edit and its output in place of the old.
	status_t TakeEdit(EventList* items, const project_output& output, std::string* error);

	DrawApp& app;
	pending_action pending = PENDING_NONE;
	std::string pending_path;
};
