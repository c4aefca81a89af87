/*
 * Ties the application's looper to Qt's event loop. Init publishes be_app and installs a
 * dispatcher that has pending messages handled on the GUI thread. Launch starts the looper and
 * posts the startup messages, which DispatchMessage turns into hook calls; Run then enters the
 * event loop. A quit request asks the open windows first, and Quit then queues the end of the
 * loop.
 */
#include "platform/interface/Application.h"

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/app/Message.h"
#include "platform/interface/QtGlue.h"
#include "platform/interface/VideoOutputNode.h"
#include "platform/interface/Window.h"

BApplication* be_app = nullptr;

namespace {
std::vector<std::string>& stored_arguments()
{
	static std::vector<std::string> args;
	return args;
}
// Tells a list that was set but is empty from one that was never set.
bool sArgumentsSet = false;

std::vector<std::string> program_arguments()
{
	if (sArgumentsSet)
		return stored_arguments();
	std::vector<std::string> args;
	// The kernel ends each argument with a NUL byte, so splitting there keeps spaces inside an
	// argument. If the file cannot be opened, the list stays empty.
	std::ifstream in("/proc/self/cmdline", std::ios::binary);
	std::string arg;
	while (std::getline(in, arg, '\0'))
		args.push_back(arg);
	return args;
}

}  // namespace

void BApplication::SetArguments(int argc, char** argv)
{
	stored_arguments().clear();
	for (int i = 0; i < argc; i++)
		stored_arguments().push_back(argv[i] ? argv[i] : "");
	sArgumentsSet = true;
}

BApplication::BApplication(const char* signature) : BLooper("application")
{
	Init(signature);
}

BApplication::BApplication(const char* signature, status_t* error) : BLooper("application")
{
	Init(signature);
	if (error != nullptr)
		*error = fInit;
}

void BApplication::Init(const char* signature)
{
	fSignature = signature ? signature : "";
	fReady = false;
	fQuitting = false;
	// A prefix test: a signature that merely contains "application/" further on gives B_BAD_VALUE.
	// The rest of the setup runs either way.
	fInit = fSignature.rfind("application/", 0) == 0 ? B_OK : B_BAD_VALUE;
	ensure_gui_application();
	be_app = this;
	BApplication* self = this;
	SetDispatcher([self]() {
		run_on_gui_thread([self]() {
			// A call that arrives after the destructor has cleared be_app must not touch the
			// deleted object.
			if (be_app == self)
				self->DispatchPending();
		});
	});
}

BApplication::~BApplication()
{
	// Windows that are still open go with the application; a file panel's
	// window belongs to its panel.
	for (bool found = true; found;) {
		// Deleting a window may change the list, so the scan starts over after each deletion
		// instead of using an old index.
		found = false;
		for (int32 i = BWindow::CountWindows() - 1; i >= 0; i--) {
			BWindow* window = BWindow::WindowAt(i);
			if (window->Private()->adopted == nullptr) {
				delete window;
				found = true;
				break;
			}
		}
	}
	if (be_app == this) {
		VideoOutputNode::RemoveDefault();
		be_app = nullptr;
	}
}

void BApplication::ReadyToRun() {}
void BApplication::ArgvReceived(int32, char**) {}
void BApplication::RefsReceived(BMessage*) {}
void BApplication::AboutRequested() {}

bool BApplication::QuitRequested()
{
	// The windows are collected first, because quitting one may shift the indices. If the second
	// of three refuses, the first has already been told to quit and the third is not asked.
	std::vector<BWindow*> windows;
	for (int32 i = 0; i < BWindow::CountWindows(); i++)
		if (BWindow::WindowAt(i)->Private()->adopted == nullptr)
			windows.push_back(BWindow::WindowAt(i));
	for (BWindow* window : windows) {
		if (!window->Lock())
			continue;
		if (!window->QuitRequested()) {
			window->Unlock();
			return false;
		}
		window->Quit();
	}
	return true;
}

void BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler == nullptr || handler == this) {
		switch (message->what) {
			case B_QUIT_REQUESTED:
				if (QuitRequested())
					Quit();
				return;
			case B_READY_TO_RUN:
				// Set before the hook, so IsLaunching() is already false inside ReadyToRun.
				fReady = true;
				ReadyToRun();
				return;
			case B_REFS_RECEIVED:
				RefsReceived(message);
				return;
			case B_ABOUT_REQUESTED:
				AboutRequested();
				return;
			case '_ARG': {
				std::vector<std::string> args;
				std::string arg;
				for (int32 i = 0; message->FindString("argv", i, &arg) == B_OK; i++)
					args.push_back(arg);
				// Pointers are taken once args is complete, since growing it could move the
				// strings. They are valid only during the hook; the closing null is not counted in
				// argc.
				std::vector<char*> argv;
				for (std::string& a : args)
					argv.push_back(a.data());
				argv.push_back(nullptr);
				ArgvReceived(int32(args.size()), argv.data());
				return;
			}
			default:
				break;
		}
	}
	BLooper::DispatchMessage(message, handler);
}

thread_id BApplication::Run()
{
	thread_id thread = Launch();
	QApplication::exec();
	return thread;
}

thread_id BApplication::Launch()
{
	fQuitting = false;
	thread_id thread = BLooper::Run();
	// The desktop's default video output, for players.
	VideoOutputNode::InstallDefault();
	// Files named on the command line arrive as files opened with the
	// program; any other arguments go to ArgvReceived.
	std::vector<std::string> args = program_arguments();
	BMessage refs(B_REFS_RECEIVED);
	BMessage argv('_ARG');
	bool otherArgs = false;
	for (size_t i = 0; i < args.size(); i++) {
		std::error_code error;
		// Index 0 is the program itself and never counts as a file. "player a.mp3 --loop" puts
		// a.mp3 into refs, and "player" and "--loop" into argv. The error_code form returns false
		// for an unreadable path instead of throwing.
		if (i > 0 && std::filesystem::is_regular_file(args[i], error)) {
			entry_ref ref(std::filesystem::absolute(args[i], error).c_str());
			refs.AddRef("refs", &ref);
		} else {
			argv.AddString("argv", args[i].c_str());
			otherArgs |= i > 0;
		}
	}
	if (otherArgs)
		PostMessage(&argv);
	if (refs.HasData("refs"))
		PostMessage(&refs);
	// Posted last, so that arguments and files are queued ahead of ReadyToRun.
	PostMessage(B_READY_TO_RUN);
	return thread;
}

void BApplication::Quit()
{
	if (fQuitting)
		return;
	fQuitting = true;
	// Off the GUI thread the caller may hold the looper's lock several times over; each level is
	// released.
	if (!on_gui_thread()) {
		while (IsLocked())
			Unlock();
	}
	QMetaObject::invokeMethod(QCoreApplication::instance(), []() { QCoreApplication::exit(0); },
		Qt::QueuedConnection);
}

int32 BApplication::CountWindows() const
{
	return BWindow::CountWindows();
}

BWindow* BApplication::WindowAt(int32 index) const
{
	return BWindow::WindowAt(index);
}
