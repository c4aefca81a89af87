// "Render": checks the edit and its output off the window thread, with
// what the imports learned of the clips (a file read and unchanged since is
// not opened again), asks before replacing a file that is not a movie, then
// renders the edit as it was when "Render" was chosen in a render window,
// one render at a time, while the user goes on editing.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "model/ClipRecord.h"
#include "model/OutputSettings.h"
#include "platform/support/SupportDefs.h"

class BMessage;
class DrawApp;
class EventList;

class RenderStart {
public:
	// The check run off the window thread; check_render by default.
	using check_function = std::function<status_t(const EventList* items,
		const output_settings* output, bool force, const char* project, std::string* error,
		const std::atomic<bool>* canceled, const clip_facts_lookup* known)>;

	explicit RenderStart(DrawApp& app);
	// Stops a check that still runs and waits for it.
	~RenderStart();

	// "Render": refuses at once what needs no look at the files, otherwise
	// starts the check; its answer comes back as MSG_RENDER_CHECKED.
	void Start();
	// The check's answer, on the application's thread: the render starts,
	// or the alert says why not.
	void CheckAnswered(BMessage* message);
	bool IsChecking() const { return checking; }
	void SetCheck(check_function check) { run_check = std::move(check); }

private:
	void RunCheck(bool force);

	DrawApp& app;
	check_function run_check;
	// What the render is to be, taken when "Render" was chosen.
	std::shared_ptr<const EventList> items;
	output_settings output;
	std::string project;
	std::map<std::string, clip_facts> known;
	std::thread worker;
	std::atomic<bool> canceled{false};
	bool checking = false;
};
