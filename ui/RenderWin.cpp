/*
 * Runs one render and shows how far it is. Start creates the renderer and a ticker, and each tick
 * leads to Update, which turns the renderer's counters into the fraction and texts that the
 * progress view reads back when it draws. Once the renderer is done, Update calls Finish, which
 * stops the ticker, collects the outcome and turns the cancel button into a close button. Quit can
 * come before that: it cancels a running render, waits for it, and only then lets go of the items
 * and calls the closed hook.
 */
#include "ui/RenderWin.h"

#include <cstdio>
#include <filesystem>

#include "model/EditOperations.h"
#include "model/EventListCopy.h"
#include "model/MessageCodes.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Application.h"
#include "platform/interface/Button.h"
#include "platform/interface/View.h"
#include "platform/storage/Launch.h"
#include "render/RenderProgress.h"
#include "render/VirtualRenderer.h"
#include "ui/MessageTicker.h"
#include "ui/TimelineGeometry.h"

namespace fs = std::filesystem;

static constexpr bigtime_t kTickInterval = 100000;
static constexpr float kWidth = 480, kHeight = 150;

// The bar and the lines of text under it.
class RenderProgressView : public BView {
public:
	explicit RenderProgressView(BRect frame, const RenderWin* window)
		: BView(frame, "progress", B_FOLLOW_ALL, B_WILL_DRAW), window(window)
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	void Draw(BRect) override
	{
		BRect bar(10, 10, Bounds().right - 10, 26);
		SetHighColor(255, 255, 255);
		FillRect(bar);
		BRect done = bar;
		// The bar is 460 wide in a view 480 wide, so a fraction of 0.25 fills 115 of it; at 0
		// nothing is filled.
		done.right = bar.left + (bar.Width()) * window->Fraction();
		SetHighColor(60, 110, 200);
		if (done.right > done.left)
			FillRect(done);
		SetHighColor(90, 90, 90);
		StrokeRect(bar);
		SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
		DrawString(window->FramesText().c_str(), BPoint(10, 46));
		DrawString(window->SpeedText().c_str(), BPoint(10, 64));
		DrawString(window->StatusText().c_str(), BPoint(10, 86));
	}

private:
	const RenderWin* window;
};

RenderWin::RenderWin(std::shared_ptr<const EventList> items_, const output_settings& settings_)
	: BWindow(BRect(200, 200, 200 + kWidth, 200 + kHeight), "Render", B_TITLED_WINDOW,
		  B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
	  cancel_button(nullptr), play_button(nullptr), folder_button(nullptr), renderer(nullptr),
	  items(std::move(items_)), settings(settings_), began(system_time()), finished(false), fraction(0),
	  progress_view(nullptr)
{
	// A folder that no program could show gets an alert with its path.
	BMessenger self(this);
	// The outcome comes back as a message, so the alert is raised from the window's own message
	// handling and the callback holds a messenger instead of the window's pointer.
	show_folder = [self](const char* folder) {
		std::string path = folder;
		return show_in_file_manager(folder, [self, path](bool succeeded) {
			if (succeeded)
				return;
			BMessage failed(MSG_RENDER_NO_FOLDER);
			failed.AddString("folder", path.c_str());
			self.SendMessage(&failed);
		});
	};
	output_path = settings.output_ref.path();
	progress_view = new RenderProgressView(BRect(0, 0, kWidth, kHeight - 40), this);
	AddChild(progress_view);
	float y = kHeight - 34;
	cancel_button = new BButton(BRect(kWidth - 100, y, kWidth - 10, y + 24), "cancel", "Cancel",
		new BMessage(MSG_RENDER_CANCEL));
	folder_button = new BButton(BRect(kWidth - 230, y, kWidth - 110, y + 24), "folder",
		"Show in Folder", new BMessage(MSG_RENDER_SHOW));
	play_button = new BButton(BRect(kWidth - 320, y, kWidth - 240, y + 24), "play", "Play",
		new BMessage(MSG_RENDER_PLAY));
	AddChild(play_button);
	AddChild(folder_button);
	AddChild(cancel_button);
	// Both stay hidden until Finish sees a render that succeeded.
	play_button->Hide();
	folder_button->Hide();
	// The movie starts at the first item, not at 0: say so.
	start_text = timeline::movie_start_text(movie_start(items.get()));
	status_text = "Rendering to " + output_path + (start_text.empty() ? "" : " " + start_text);
}

status_t RenderWin::Start(bool force, const std::string& projectPath)
{
	// The renderer gets plain pointers to the window's snapshot and settings, so both have to stay
	// until it has ended; Quit keeps to that order.
	renderer = new VirtualRenderer(items.get(), &settings);
	renderer->SetForce(force);
	renderer->SetProjectPath(projectPath);
	status_t status = renderer->Start();
	if (status != B_OK) {
		// With this set, IsRendering is false and the cancel button closes the window. The
		// renderer is kept for Quit to dispose of.
		finished = true;
		status_text = "The render failed: the render thread cannot start";
		return -1;
	}
	// Fills the texts at once instead of at the first tick.
	Update();
	ticker = std::make_unique<MessageTicker>(BMessenger(this), MSG_RENDER_TICK, kTickInterval);
	return B_OK;
}

RenderWin::~RenderWin() = default;

void RenderWin::Update()
{
	// A tick already queued when the render ended still arrives after Finish; without this check
	// it would run Finish again.
	if (finished || renderer == nullptr)
		return;
	// Seconds since the window was constructed, which is when `began` is set.
	double elapsed = (system_time() - began) / 1e6;
	render_progress p = measure_progress(renderer->FramesWritten(), renderer->TotalFrames(),
		elapsed);
	// The total is known once the render thread has walked the timeline.
	fraction = p.total > 0 ? p.fraction : 0;
	char text[160];
	snprintf(text, sizeof(text), "%lld of %lld frames written", static_cast<long long>(p.done),
		static_cast<long long>(p.total));
	frames_text = text;
	snprintf(text, sizeof(text), "%.1f frames per second, %s left", p.frames_per_second,
		clock_text(p.seconds_left).c_str());
	speed_text = text;
	// Called after the progress texts are made, so that what Finish writes replaces them.
	if (renderer->IsDone())
		Finish();
	progress_view->Invalidate();
}

void RenderWin::Finish()
{
	finished = true;
	ticker.reset();
	// The renderer has already reported that it is done; this call is for its final status.
	status_t status = renderer->WaitForRender();
	if (status == B_OK) {
		// Fills the bar whatever the last measurement said.
		fraction = 1;
		status_text = "The movie is in " + output_path + (start_text.empty() ? "" : ", " + start_text);
		// As the command line's summary says it: frames shown black.
		for (const std::string& warning : renderer->DecodeWarnings())
			status_text += "; " + warning;
		play_button->Show();
		folder_button->Show();
	} else if (status == B_CANCELED) {
		// Nothing of the render's progress holds any more.
		status_text = "Cancelled";
		frames_text.clear();
		speed_text.clear();
	} else {
		status_text = "The render failed: " + renderer->ErrorText();
	}
	double elapsed = (system_time() - began) / 1e6;
	char text[120];
	// For example, 300 frames in 12 seconds give 25.0 frames per second, and an elapsed time of 0
	// gives 0.0 instead of a division by zero. The text is used on success only, so a failed
	// render keeps its last speed line.
	snprintf(text, sizeof(text), "Rendered in %s (%.1f frames per second)",
		clock_text(elapsed).c_str(), elapsed > 0 ? renderer->FramesWritten() / elapsed : 0.0);
	if (status == B_OK)
		speed_text = text;
	// Disabled while a cancel was under way.
	cancel_button->SetLabel("Close");
	cancel_button->SetEnabled(true);
}

void RenderWin::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_RENDER_TICK:
			Update();
			break;
		case MSG_RENDER_CANCEL:
			// The same button and message close the window when no render is running.
			if (!IsRendering()) {
				PostMessage(B_QUIT_REQUESTED);
				break;
			}
			renderer->Cancel();
			// The render ends within a second; the next ticks show it.
			cancel_button->SetEnabled(false);
			// Update does not touch this text, so it stands until Finish writes the outcome.
			status_text = "Cancelling...";
			progress_view->Invalidate();
			break;
		case MSG_RENDER_PLAY: {
			// Played as any movie opened with the program.
			BMessage refs(B_REFS_RECEIVED);
			entry_ref ref(output_path.c_str());
			refs.AddRef("refs", &ref);
			be_app->PostMessage(&refs);
			break;
		}
		case MSG_RENDER_SHOW: {
			std::string folder = fs::path(output_path).parent_path().string();
			// An error returned at once raises the alert here; with the default hook, a failure
			// found later arrives as MSG_RENDER_NO_FOLDER.
			if (show_folder && show_folder(folder.c_str()) != B_OK)
				NoFileManager(folder);
			break;
		}
		case MSG_RENDER_NO_FOLDER: {
			const char* folder = nullptr;
			if (message->FindString("folder", &folder) == B_OK)
				NoFileManager(folder);
			break;
		}
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

void RenderWin::NoFileManager(const std::string& folder)
{
	std::string text = "No file manager could show the folder. The movie is in:\n\n" + folder;
	(new BAlert("Show in Folder", text.c_str(), "OK"))->Go(nullptr);
}

void RenderWin::Quit()
{
	// Ticks stop first, since Update reads the renderer that is about to go.
	ticker.reset();
	if (renderer != nullptr) {
		if (!finished)
			renderer->Cancel();
		// A renderer that never started has no thread to wait for.
		renderer->WaitForRender();
		// Quit is called with the renderer locked, and the pointer is cleared so that nothing here
		// reaches it again.
		renderer->Lock();
		renderer->Quit();
		renderer = nullptr;
	}
	// Released only now, because the renderer was working from this snapshot.
	items.reset();
	if (closed_hook) {
		// Moved into a local, so that the function being run is not the member itself.
		std::function<void()> hook = std::move(closed_hook);
		hook();
	}
	// Has to come last: BWindow::Quit deletes the window, and no member may be touched after it.
	BWindow::Quit();
}
