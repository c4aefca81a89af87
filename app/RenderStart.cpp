#include "app/RenderStart.h"

#include "app/DrawApp.h"
#include "app/EditorAlert.h"
#include "model/EditDocument.h"
#include "render/VirtualRenderer.h"
#include "ui/RenderWin.h"

void start_render(DrawApp& app)
{
	if (app.render_window != nullptr && app.render_window->IsRendering()) {
		show_alert("Render", "A render is already running. Wait for it to end, or cancel it, "
			"before starting another.");
		return;
	}
	const output_settings& output = app.edit->Output();
	if (output.output_ref.is_empty()) {
		show_alert("Render", "No output file is chosen. Choose the movie file to write in "
			"\"Project Settings\".");
		app.ShowSettingsWindow();
		return;
	}
	std::string error;
	bool force = false;
	status_t status = VirtualRenderer::CheckRender(app.TimelineItems(), &output, false,
		app.document.Path().c_str(), &error);
	if (status == B_FILE_EXISTS && app.AskToReplace(error)) {
		force = true;
		status = VirtualRenderer::CheckRender(app.TimelineItems(), &output, true,
			app.document.Path().c_str(), &error);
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
	if (app.render_window != nullptr && app.render_window->Lock())
		app.render_window->Quit();
	// The render works on the edit as it is now (the version's snapshot,
	// shared with the preview); the user goes on editing.
	RenderWin* window = new RenderWin(app.edit->Snapshot(), output);
	window->SetClosedHook([&app, window]() {
		if (app.render_window == window) {
			app.render_window = nullptr;
			app.renderer = nullptr;
		}
	});
	app.render_window = window;
	if (window->Start(force, app.document.Path()) != B_OK) {
		window->Lock();
		window->Quit();
		show_alert("Render", "The render cannot start: the render thread cannot be made.");
		return;
	}
	app.renderer = window->Renderer();
	window->Show();
}
