/*
 * Takes a render from the user's request to a running render window in two steps. Start copies
 * what the render needs into members, and RunCheck examines it on a worker thread, which posts its
 * result to the application as a message. CheckAnswered then asks, reports or opens the window.
 * The checking flag spans the whole exchange, including a second, forced check, and keeps Start
 * from changing those members while the worker reads them.
 */
#include "app/RenderStart.h"

#include "app/DrawApp.h"
#include "app/EditorAlert.h"
#include "model/EditDocument.h"
#include "model/MessageCodes.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "render/RenderChecks.h"
#include "render/VirtualRenderer.h"
#include "ui/RenderWin.h"

RenderStart::RenderStart(DrawApp& app) : app(app), run_check(check_render) {}

RenderStart::~RenderStart()
{
	// Set before the join, so that a check watching the flag can end early instead of being waited
	// for in full.
	canceled = true;
	if (worker.joinable())
		worker.join();
}

void RenderStart::Start()
{
	if (checking)
		return;  // the render starts when the check running answers
	if (app.render_window != nullptr && app.render_window->IsRendering()) {
		show_alert("Render", "A render is already running. Wait for it to end, or cancel it, "
			"before starting another.");
		return;
	}
	if (app.edit->Output().output_ref.is_empty()) {
		show_alert("Render", "No output file is chosen. Choose the movie file to write in "
			"\"Project Settings\".");
		app.ShowSettingsWindow();
		return;
	}
	// The render works on the edit as it is now; the user goes on editing.
	items = app.edit->Snapshot();
	output = app.edit->Output();
	project = app.document.Path();
	known = app.edit->KnownClips();
	RunCheck(false);
}

void RenderStart::RunCheck(bool force)
{
	// Assigning to a std::thread that is still joinable would terminate the program.
	if (worker.joinable())
		worker.join();
	checking = true;
	canceled = false;
	BMessenger target(&app);
	worker = std::thread([this, force, target]() {
		clip_facts_lookup lookup = lookup_in(&known);
		std::string error;
		status_t status = run_check(items.get(), &output, force,
			project.empty() ? nullptr : project.c_str(), &error, &canceled, &lookup);
		BMessage answer(MSG_RENDER_CHECKED);
		answer.AddInt32("status", status);
		answer.AddString("error", error.c_str());
		answer.AddBool("force", force);
		target.SendMessage(&answer);
	});
}

void RenderStart::CheckAnswered(BMessage* message)
{
	if (worker.joinable())
		worker.join();
	// An answer without a status counts as a failure.
	int32 status = B_ERROR;
	const char* error = "";
	bool force = false;
	message->FindInt32("status", &status);
	message->FindString("error", &error);
	message->FindBool("force", &force);
	std::string text = error != nullptr ? error : "";
	// A yes runs the whole check again with force set; checking stays true meanwhile, so Start
	// still returns at once.
	if (status == B_FILE_EXISTS && !force && app.AskToReplace(text)) {
		RunCheck(true);
		return;
	}
	checking = false;
	// The user has already answered the question, so no alert follows.
	if (status == B_FILE_EXISTS)
		return;
	if (status != B_OK) {
		show_alert("Render", text);
		return;
	}
	// The finished render's window makes room for the new one.
	if (app.render_window != nullptr && app.render_window->Lock())
		app.render_window->Quit();
	// The checked snapshot is the one rendered (shared with the preview).
	RenderWin* window = new RenderWin(items, output);
	DrawApp* owner = &app;
	// The comparison keeps a window that closes late from clearing the pointers of a newer render.
	window->SetClosedHook([owner, window]() {
		if (owner->render_window == window) {
			owner->render_window = nullptr;
			owner->renderer = nullptr;
		}
	});
	app.render_window = window;
	if (window->Start(force, project) != B_OK) {
		window->Lock();
		window->Quit();
		show_alert("Render", "The render cannot start: the render thread cannot be made.");
		return;
	}
	app.renderer = window->Renderer();
	window->Show();
}
