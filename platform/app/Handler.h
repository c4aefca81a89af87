// An object that receives messages from its looper.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

// Holds a handler's links to its looper and to the next handler in the chain. BLooper, as a
// friend, sets and clears fLooper when handlers are added and removed; neither link owns its
// target.
class BLooper;
class BMessage;

class BHandler {
public:
	explicit BHandler(const char* name = nullptr);
	virtual ~BHandler();

	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const { return fLooper; }
	const char* Name() const { return fName.c_str(); }
	void SetName(const char* name) { fName = name ? name : ""; }
	BHandler* NextHandler() const { return fNextHandler; }
	void SetNextHandler(BHandler* handler) { fNextHandler = handler; }

	bool LockLooper();
	void UnlockLooper();

private:
	friend class BLooper;
	std::string fName;
	BLooper* fLooper;
	BHandler* fNextHandler;
};
