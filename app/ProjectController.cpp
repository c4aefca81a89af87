/*
 * Moves the edit between memory and project files, and keeps the recovery copy in step. Opening
 * goes through ConfirmLeaving, as the application does before New and before quitting. When that
 * needs the save panel, the wanted action waits in `pending` and `pending_path` until
 * SaveFromPanel has saved. Opened and restored items both reach the timeline through TakeEdit; the
 * application's document is replaced after it.
 */
#include "app/ProjectController.h"

#include <filesystem>

#include "app/DrawApp.h"
#include "app/EditorAlert.h"
#include "app/MenuWindow.h"
#include "model/MessageCodes.h"
#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/kernel/OS.h"

namespace fs = std::filesystem;

static const char* const kProjectExtension = ".kestrel";

ProjectController::ProjectController(DrawApp& app) : app(app) {}

bool ProjectController::IsProjectPath(const std::string& path)
{
	// The match is exact, case included: "a.kestrel" is a project, "a.KESTREL" is not, nor is a
	// file named just ".kestrel", which has no extension.
	return fs::path(path).extension() == kProjectExtension;
}

status_t ProjectController::SaveFromPanel(BMessage* message)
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
	// Appended, not substituted: "cut.v2" becomes "cut.v2.kestrel", and "cut.kestrel" stays as it
	// is.
	if (path.extension() != kProjectExtension)
		path += kProjectExtension;
	status = Save(path.string().c_str());
	if (status == B_OK)
		RunPendingAction();
	return status;
}

// Takes over `items` whatever the status: a failed conversion of the output still replaces the
// timeline, and the caller decides what to tell the user.
status_t ProjectController::TakeEdit(EventList* items, const project_output& output,
	std::string* error)
{
	output_settings settings;
	status_t status = editor_output_from_project(output, &settings, error);
	// The output first: the preview of the new edit is made at its size.
	app.edit->LoadOutput(settings);
	// The clip bin and the settings window follow the document.
	app.ReplaceTimeline(items);
	return status;
}

bool ProjectController::ConfirmLeaving(pending_action action, const std::string& next)
{
	if (!app.edit->IsModified())
		return true;
	switch (app.AskToSaveChanges()) {
		case 0:
			// A failed save counts as not leaving, so the edit stays open.
			if (app.document.HasFile())
				return Save(app.document.Path().c_str()) == B_OK;
			// A first save goes through the panel; the rest waits for its answer.
			pending = action;
			pending_path = next;
			app.OpenSavePanel();
			// Here false means "not yet": the caller stops, and RunPendingAction carries on later.
			return false;
		case 1:
			return true;
		default:
			return false;
	}
}

void ProjectController::RunPendingAction()
{
	pending_action action = pending;
	// Cleared before acting, because Open passes through ConfirmLeaving, which may set it anew.
	pending = PENDING_NONE;
	if (action == PENDING_QUIT)
		app.PostMessage(B_QUIT_REQUESTED);
	else if (action == PENDING_OPEN)
		Open(pending_path.c_str());
	else if (action == PENDING_NEW)
		New();
}

status_t ProjectController::Save(const char* path)
{
	std::string error;
	status_t status = app.document.Save(path, app.TimelineItems(),
		project_output_from_settings(app.edit->Output()), &error);
	if (status != B_OK) {
		show_alert("Save a Project", "The project was not saved: " + error);
		return status;
	}
	// Reached only once the file is written; discarding the recovery copy before that could lose
	// work when the save fails.
	app.edit->MarkSaved();
	app.recent_projects.Add(app.document.Path());
	ShowRecent();
	app.recovery.Discard(system_time());
	app.UpdateTitle();
	return B_OK;
}

status_t ProjectController::Open(const char* path)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (!ConfirmLeaving(PENDING_OPEN, path))
		return B_CANCELED;
	return Load(path);
}

status_t ProjectController::Load(const char* path)
{
	EventList* items = new EventList;
	project_output output;
	std::vector<std::string> missing;
	std::string error;
	// Read into a document of its own, so a failed open leaves the present edit and its file name
	// untouched.
	ProjectDocument opened;
	status_t status = opened.Open(path, items, &output, &missing, &error);
	if (status != B_OK) {
		delete_event_list(items);
		show_alert("Open a Project", "The project cannot be opened: " + error);
		return status;
	}
	// The edit still opens when its output cannot be used; only the output
	// has to be chosen again.
	if (TakeEdit(items, output, &error) != B_OK)
		show_alert("Open a Project", std::string(path) + ": the output cannot be used: " + error);
	app.document = opened;
	app.recent_projects.Add(app.document.Path());
	ShowRecent();
	app.recovery.Discard(system_time());
	app.UpdateTitle();
	if (!missing.empty()) {
		std::string text = "These clips of " + app.document.Name()
			+ " are missing; they are marked on the timeline:";
		for (const std::string& clip : missing)
			text += "\n" + clip;
		show_alert("Open a Project", text);
	}
	return B_OK;
}

void ProjectController::OfferRecovery()
{
	EventList* items = new EventList;
	project_output output;
	std::string project;
	if (!app.recovery.Take(items, &output, &project)) {
		delete_event_list(items);
		return;
	}
	// Supplies the name for the question; the application's own document changes only if the user
	// agrees.
	ProjectDocument restored;
	restored.Reset(project);
	if (!app.AskToRestore(restored.Name())) {
		delete_event_list(items);
		return;
	}
	std::string error;
	TakeEdit(items, output, &error);
	// The restored edit holds changes its file does not.
	app.edit->MarkUnsaved();
	app.document = restored;
	app.UpdateTitle();
}

void ProjectController::WriteRecoveryCopyIfDue()
{
	bigtime_t now = system_time();
	if (!app.recovery.Due(app.edit->IsModified(), app.edit->Version(), now))
		return;
	app.recovery.Write(app.TimelineItems(), project_output_from_settings(app.edit->Output()),
		app.document.Path(), app.edit->Version(), now);
}

// Asks nothing about unsaved changes: its callers have gone through ConfirmLeaving or have just
// saved.
void ProjectController::New()
{
	// No output chosen, no file: as at the first start.
	app.edit->LoadOutput(output_settings());
	app.ReplaceTimeline(new EventList);
	app.document = ProjectDocument();
	app.recovery.Discard(system_time());
	app.UpdateTitle();
}

void ProjectController::ShowRecent()
{
	if (app.menu_window == nullptr || !app.menu_window->Lock())
		return;
	app.menu_window->ShowRecent(app.recent_projects.Paths(), [](const std::string& path) {
		// With an error code, a path that cannot be examined gives false and greys the item
		// instead of throwing.
		std::error_code error;
		return fs::is_regular_file(path, error);
	});
	app.menu_window->Unlock();
}
