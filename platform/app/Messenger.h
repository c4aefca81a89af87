// Sends messages to a handler in a looper. Sending to a target that is gone
// fails with B_BAD_HANDLER (or B_BAD_PORT_ID for a looper that quit).
// BMessenger(handler) targets that handler (a looper given as the handler is
// the target itself); BMessenger(nullptr, looper) targets the looper's
// preferred handler, else the looper.
#pragma once

#include "platform/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

class BMessenger {
public:
	BMessenger();
	explicit BMessenger(const BHandler* handler, const BLooper* looper = nullptr,
		status_t* result = nullptr);
	BMessenger(const BMessenger& other) = default;
	BMessenger& operator=(const BMessenger& other) = default;

	status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
	// Posts a copy. A full queue is waited on for `timeout` (B_TIMED_OUT after
	// it, B_WOULD_BLOCK for a timeout of 0); B_INFINITE_TIMEOUT waits as long
	// as BLooper::PostMessage does, then gives B_WOULD_BLOCK.
	status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;

	bool IsValid() const;
	BHandler* Target(BLooper** looper) const;
	bool IsTargetLocal() const { return true; }
	bool LockTarget() const;

	bool operator==(const BMessenger& other) const;

private:
	BHandler* fHandler;
	BLooper* fLooper;
	int32 fLooperToken;  // guards against a new looper at the old address
};
