// The application object: the one looper of the program that runs on the GUI
// thread's event loop. Creating it makes the GUI thread.
#pragma once

#include <string>

#include "platform/app/Looper.h"

class BWindow;
struct entry_ref;

class BApplication : public BLooper {
public:
	explicit BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	~BApplication() override;

	// Hooks.
	virtual void ReadyToRun();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested();
	bool QuitRequested() override;
	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;

	// Runs the GUI event loop until Quit(); returns on the calling thread.
	thread_id Run() override;
	// What Run does before it enters the event loop: messages are handled
	// from then on, whenever the GUI thread's loop turns (tests turn it).
	thread_id Launch();
	bool IsQuitting() const { return fQuitting; }
	// Ends the loop; the object itself is deleted by its creator.
	void Quit() override;

	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;
	const char* Signature() const { return fSignature.c_str(); }
	bool IsLaunching() const { return !fReady; }

	// The arguments the program was started with (set by main through
	// SetArguments before Run; Run delivers the file paths among them as
	// a refs-received message and the rest to ArgvReceived).
	static void SetArguments(int argc, char** argv);

	status_t InitCheck() const { return fInit; }

private:
	void Init(const char* signature);
	std::string fSignature;
	status_t fInit;
	bool fReady;
	bool fQuitting;
};

extern BApplication* be_app;
