// A desktop of its own for a test: an X server (Xvfb) on a free display, a
// window manager (openbox) on it, and the editor started there, driven by
// real input events (xdotool). Everything is stopped by its process id.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include <string>
#include <vector>

class DesktopSession {
public:
	DesktopSession() = default;
	~DesktopSession();

	// Why the session cannot run here ("" when it can): a missing program.
	static std::string Missing();
	// Starts the X server and the window manager; false with `error` set.
	bool Start(std::string* error);
	// Starts the editor in `folder` with its settings in `config`, and the
	// variables `env` ("NAME=value") in its environment.
	bool StartEditor(const std::string& folder, const std::string& config, std::string* error,
		const std::vector<std::string>& env = {});
	// Waits up to `seconds` for the editor to end; its exit status, or -1.
	int WaitForEditor(double seconds);

	// Runs xdotool with these arguments; its standard output, trimmed.
	std::string Xdotool(const std::string& arguments) const;
	// The first visible window whose name matches `pattern`, waiting up to
	// `seconds`; "" when none showed.
	std::string WaitForWindow(const std::string& pattern, double seconds = 30) const;
	// Waits for the active window's name to contain `text`; the last name seen.
	std::string WaitForActive(const std::string& text, double seconds = 30) const;
	std::string ActiveName() const;
	// Gives the window the focus through the window manager.
	void Activate(const std::string& window) const;
	// Keys as xdotool names them ("ctrl+shift+r").
	void Key(const std::string& keys) const;
	void Type(const std::string& text) const;
	// The window's position on the screen.
	bool Position(const std::string& window, int* x, int* y) const;
	// Presses the first button at screen point (x0, y0), moves in steps to
	// (x1, y1) and lets go there, as a hand drags.
	void Drag(int x0, int y0, int x1, int y1) const;
	// The colour (0xRRGGBB) shown at the middle of the window, as the X
	// server has it; -1 when it cannot be read.
	int32_t CentreColour(const std::string& window) const;

	const std::string& Display() const { return display; }

private:
	// Whether a window manager runs the display (it announces its desktops).
	bool WindowManagerRuns() const;
	pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& env,
		const std::string& folder = "", const std::string& log = "/dev/null");
	static void Stop(pid_t* pid);

	std::string display;
	pid_t server = -1;
	pid_t manager = -1;
	pid_t editor = -1;
};
