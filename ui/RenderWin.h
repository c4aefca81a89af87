// The render window: follows one render with a progress bar, the frames
// written of the total, the speed and the time left, and "Cancel". At the
// end it says where the movie is and offers "Play" and "Show in Folder",
// or says why the render failed. The render runs on the renderer's own
// thread; the window looks at it ten times a second.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/interface/Window.h"
#include "model/OutputSettings.h"

class BButton;
class EventList;
class MessageTicker;
class RenderProgressView;
class VirtualRenderer;

class RenderWin : public BWindow {
public:
	// Renders `items` (a snapshot, held while the window is there) into the
	// output that `settings` names (copied, so the choice cannot change
	// under the render).
	RenderWin(std::shared_ptr<const EventList> items, const output_settings& settings);
	~RenderWin() override;

	// Starts the render and the progress display; -1 when the renderer
	// cannot start. A render still running when the window goes is
	// cancelled first.
	// `force`: an existing file that is not a movie may be replaced;
	// `projectPath`: the project file, never written over.
	status_t Start(bool force = false, const std::string& projectPath = "");

	void MessageReceived(BMessage* message) override;
	void Quit() override;

	// Called once, as the window goes.
	void SetClosedHook(std::function<void()> hook) { closed_hook = std::move(hook); }
	// Opens a folder for "Show in Folder" (the desktop's file manager).
	void SetShowFolderHook(std::function<status_t(const char*)> hook)
	{
		show_folder = std::move(hook);
	}

	bool IsRendering() const { return renderer != nullptr && !finished; }
	VirtualRenderer* Renderer() const { return renderer; }
	std::string OutputPath() const { return output_path; }
	// What the window shows.
	double Fraction() const { return fraction; }
	const std::string& FramesText() const { return frames_text; }
	const std::string& SpeedText() const { return speed_text; }
	const std::string& StatusText() const { return status_text; }

	BButton* cancel_button;
	BButton* play_button;
	BButton* folder_button;

private:
	void Update();
	void Finish();
	// The alert for a folder that no program could show.
	void NoFileManager(const std::string& folder);

	VirtualRenderer* renderer;
	std::shared_ptr<const EventList> items;
	output_settings settings;
	std::string output_path;
	bigtime_t began;
	bool finished;
	double fraction;
	std::string frames_text;
	std::string speed_text;
	std::string status_text;
	// "from 0:00.36" when the movie starts after 0.
	std::string start_text;
	RenderProgressView* progress_view;
	std::unique_ptr<MessageTicker> ticker;
	std::function<void()> closed_hook;
	std::function<status_t(const char*)> show_folder;
};
