/*
 * Runs a private X desktop for a test and drives the editor on it. Start must come first: it
 * claims a display by starting a server there and then brings up the window manager, and the
 * display name it stores is used by the calls that follow. Processes are started by Spawn and
 * ended by Stop, with -1 in a process field meaning that none is running. Input and window queries
 * go through xdotool in a shell, and waiting is done by asking again at short intervals up to a
 * limit.
 */
#include "DesktopSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
// The process's own environment, which POSIX leaves to the program to declare; Spawn copies from
// it.
extern char** environ;

namespace {
// Displays for the tests, above the ones people use: enough for every
// desktop case of several suites running at once, each case holding one
// for a minute or more on a loaded machine.
constexpr int kFirstDisplay = 97;
// Displays :97 to :112.
constexpr int kDisplays = 16;

bool on_path(const std::string& program)
{
	const char* path = std::getenv("PATH");
	std::string list = path ? path : "";
	size_t start = 0;
	// For "/usr/bin:/bin" the first pass ends at 8 and the next starts at 9, where no colon is
	// left and the loop breaks. An empty list makes one pass that finds nothing.
	while (start <= list.size()) {
		size_t end = list.find(':', start);
		std::string folder = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
		if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0)
			return true;
		if (end == std::string::npos)
			break;
		start = end + 1;
	}
	return false;
}

void pause(double seconds)
{
	std::this_thread::sleep_for(std::chrono::microseconds(int64_t(seconds * 1e6)));
}

// The process that holds display n (its lock file names it), or -1.
pid_t lock_owner(int n)
{
	// The lock file can be there before its number can be read, so it is tried for about a second.
	for (int i = 0; i < 20; i++) {
		std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
		long pid = -1;
		if (lock >> pid)
			return pid_t(pid);
		pause(0.05);
	}
	return -1;
}

// Makes one shell word of the text. A quote inside closes the string, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
	std::string out = "'";
	for (char c : text) {
		if (c == '\'')
			out += "'\\''";
		else
			out += c;
	}
	return out + "'";
}
}  // namespace

// The reverse of the starting order, so the X clients end before the server they are connected to.
DesktopSession::~DesktopSession()
{
	Stop(&editor);
	Stop(&manager);
	Stop(&server);
}

std::string DesktopSession::Missing()
{
	for (const char* program : {"Xvfb", "openbox", "xdotool", "import"})
		if (!on_path(program))
			return std::string(program) + " is not installed (scripts/install-deps installs it)";
	return "";
}

pid_t DesktopSession::Spawn(const std::vector<std::string>& arguments,
	const std::vector<std::string>& env, const std::string& folder, const std::string& log)
{
	std::vector<std::string> environment;
	for (char** e = environ; *e != nullptr; e++) {
		std::string entry = *e;
		bool replaced = false;
		// Only the names before the '=' are compared, so DISPLAY=:97 takes the place of an
		// inherited DISPLAY=:0 instead of standing beside it.
		for (const std::string& mine : env)
			replaced |= entry.substr(0, entry.find('=')) == mine.substr(0, mine.find('='));
		if (!replaced)
			environment.push_back(entry);
	}
	environment.insert(environment.end(), env.begin(), env.end());
	// These point into the strings of environment and args, so neither vector may change from here
	// until the process is spawned.
	std::vector<char*> envp, argv;
	for (std::string& e : environment)
		envp.push_back(e.data());
	envp.push_back(nullptr);
	std::vector<std::string> args = arguments;
	for (std::string& a : args)
		argv.push_back(a.data());
	argv.push_back(nullptr);

	// The actions run in the order they are added: standard error copies standard output after
	// that is opened, and the log is opened before the folder changes, so a relative log path
	// counts from the caller's folder.
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_adddup2(&actions, 1, 2);
	if (!folder.empty())
		posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
	pid_t pid = -1;
	// The error number is the return value, not errno. The program is searched for on PATH.
	int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	return error == 0 ? pid : -1;
}

void DesktopSession::Stop(pid_t* pid)
{
	// More than a shortcut: kill with 0 or -1 would signal a whole group of processes, or all that
	// this one may signal.
	if (*pid <= 0)
		return;
	::kill(*pid, SIGTERM);
	// Two seconds to end by itself, then it is killed. Waiting also reaps the process, and the -1
	// makes a second Stop harmless.
	for (int i = 0; i < 100; i++) {
		if (waitpid(*pid, nullptr, WNOHANG) == *pid) {
			*pid = -1;
			return;
		}
		pause(0.02);
	}
	::kill(*pid, SIGKILL);
	waitpid(*pid, nullptr, 0);
	*pid = -1;
}

bool DesktopSession::Start(std::string* error)
{
	// A display no other test holds: its lock file is taken by the server
	// that gets it, so two tests never share one; busy ones are tried again.
	for (int round = 0; round < 120 && server < 0; round++) {
		// Setting server ends this loop and the one around it through their conditions.
		for (int n = kFirstDisplay; n < kFirstDisplay + kDisplays && server < 0; n++) {
			std::string name = ":" + std::to_string(n);
			// Either the lock file or the socket is enough to count the display as taken.
			if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")
				|| fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
				continue;
			pid_t pid = Spawn({"Xvfb", name, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, {});
			if (pid < 0)
				continue;
			// Up to five seconds for the socket to appear. A server that exits first, as when
			// another took the display, is reaped here, and its -1 skips both branches below.
			for (int i = 0; i < 100; i++) {
				if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
					break;
				if (waitpid(pid, nullptr, WNOHANG) == pid) {
					pid = -1;
					break;
				}
				pause(0.05);
			}
			// Another test may have started a server there at the same time:
			// the display is ours only when the lock file names our server.
			if (pid > 0 && fs::exists("/tmp/.X11-unix/X" + std::to_string(n))
				&& lock_owner(n) == pid) {
				server = pid;
				display = name;
			} else if (pid > 0) {
				Stop(&pid);
			}
		}
		if (server < 0)
			pause(0.5);
	}
	if (server < 0) {
		*error = "no free display to start Xvfb on";
		return false;
	}
	// The server takes clients once its display answers. Openbox gives up at
	// once when it cannot open the display (a loaded machine may get there
	// first): it is started again until it runs the desktop.
	for (int i = 0; i < 200 && Xdotool("getdisplaygeometry").empty(); i++)
		pause(0.05);
	// The condition is checked before each attempt, so nothing is started once a manager answers.
	// An attempt that hung is stopped before the next one begins.
	for (int attempt = 0; attempt < 5 && !WindowManagerRuns(); attempt++) {
		Stop(&manager);
		manager = Spawn({"openbox"}, {"DISPLAY=" + display});
		if (manager < 0) {
			*error = "openbox does not start";
			return false;
		}
		for (int i = 0; i < 200 && !WindowManagerRuns(); i++) {
			if (waitpid(manager, nullptr, WNOHANG) == manager) {
				manager = -1;
				break;
			}
			pause(0.05);
		}
	}
	if (!WindowManagerRuns()) {
		*error = "openbox does not take the display " + display;
		return false;
	}
	return true;
}

bool DesktopSession::WindowManagerRuns() const
{
	// When xdotool fails its output is empty, which atoi turns into 0.
	return std::atoi(Xdotool("get_num_desktops").c_str()) > 0;
}

bool DesktopSession::StartEditor(const std::string& folder, const std::string& config,
	std::string* error, const std::vector<std::string>& env)
{
	std::vector<std::string> environment{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
		"XDG_CONFIG_HOME=" + config};
	environment.insert(environment.end(), env.begin(), env.end());
	editor = Spawn({KESTREL_PATH}, environment, folder, folder + "/kestrel.log");
	if (editor < 0) {
		*error = "the editor does not start";
		return false;
	}
	// True says only that the process was started; its windows have to be waited for separately.
	return true;
}

// Twenty looks a second, so 30 seconds are 600. A timeout and an end by a signal both give -1, but
// only the timeout leaves the editor for the destructor to stop.
int DesktopSession::WaitForEditor(double seconds)
{
	for (int i = 0; i < int(seconds * 20); i++) {
		int status = 0;
		if (waitpid(editor, &status, WNOHANG) == editor) {
			editor = -1;
			return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		}
		pause(0.05);
	}
	return -1;
}

std::string DesktopSession::Xdotool(const std::string& arguments) const
{
	// The shell reads this line, so free text in the arguments has to go through quoted first.
	// Errors are dropped and show as empty output.
	std::string command = "DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null";
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return "";
	std::string out;
	char buffer[256];
	while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
		out += buffer;
	pclose(pipe);
	while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
		out.pop_back();
	return out;
}

std::string DesktopSession::WaitForWindow(const std::string& pattern, double seconds) const
{
	for (int i = 0; i < int(seconds * 10); i++) {
		// Matches come one id to a line and the first is taken. The time xdotool itself needs adds
		// to the limit.
		std::string found = Xdotool("search --onlyvisible --name " + quoted(pattern));
		if (!found.empty())
			return found.substr(0, found.find('\n'));
		pause(0.1);
	}
	return "";
}

std::string DesktopSession::ActiveName() const
{
	return Xdotool("getactivewindow getwindowname");
}

std::string DesktopSession::WaitForActive(const std::string& text, double seconds) const
{
	std::string name;
	for (int i = 0; i < int(seconds * 10); i++) {
		name = ActiveName();
		if (name.find(text) != std::string::npos)
			return name;
		pause(0.1);
	}
	// The last name is returned even when it does not match, so callers must compare it.
	return name;
}

void DesktopSession::Activate(const std::string& window) const
{
	Xdotool("windowactivate --sync " + window);
	pause(0.2);
}

void DesktopSession::Key(const std::string& keys) const
{
	Xdotool("key --clearmodifiers " + keys);
	pause(0.2);
}

void DesktopSession::Type(const std::string& text) const
{
	Xdotool("type --delay 5 " + quoted(text));
	pause(0.2);
}

bool DesktopSession::Position(const std::string& window, int* x, int* y) const
{
	// The pointer put at the window's origin tells where that is on the
	// screen (the geometry xdotool reports counts the frame twice).
	std::string out = Xdotool("mousemove --sync --window " + window + " 0 0 getmouselocation --shell");
	// The output has lines such as X=120; the two characters of the name are skipped before the
	// number is read. When either is absent, x and y stay untouched.
	size_t px = out.find("X="), py = out.find("Y=");
	if (px == std::string::npos || py == std::string::npos)
		return false;
	*x = std::atoi(out.c_str() + px + 2);
	*y = std::atoi(out.c_str() + py + 2);
	return true;
}

void DesktopSession::Drag(int x0, int y0, int x1, int y1) const
{
	const std::string from = std::to_string(x0) + " " + std::to_string(y0);
	Xdotool("mousemove --sync " + from + " mousedown 1");
	for (int step = 1; step <= 10; step++) {
		// Multiplying before dividing keeps short drags exact: from 100 to 125 the first step is
		// at 102 and the tenth at 125.
		int x = x0 + (x1 - x0) * step / 10;
		int y = y0 + (y1 - y0) * step / 10;
		Xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
		pause(0.04);
	}
	Xdotool("mouseup 1");
	pause(0.5);
}

int32_t DesktopSession::CentreColour(const std::string& window) const
{
	// ImageMagick prints the one pixel as "0,0: (r,g,b)  #RRGGBB  name",
	// with 8 or 16 bits a channel.
	std::string command = "DISPLAY=" + display + " import -window " + window
		+ " -gravity center -crop 1x1+0+0 -depth 8 txt:- 2>/dev/null";
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return -1;
	std::string out;
	char buffer[256];
	while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
		out += buffer;
	pclose(pipe);
	// The search starts after the first line, because that heading begins with a '#' of its own.
	// The colour needs the '#' and six digits after it: "#3070C0" gives 0x3070c0.
	size_t hash = out.find('#', out.find('\n'));
	if (hash == std::string::npos || hash + 7 > out.size())
		return -1;
	return int32_t(std::strtol(out.substr(hash + 1, 6).c_str(), nullptr, 16));
}
