// Something that sends a message to a target when it is invoked. The message
// sent is a copy of the model with "when" and "source" added.
#pragma once

#include "platform/app/Messenger.h"
#include "platform/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

class BInvoker {
public:
	BInvoker();
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
	virtual ~BInvoker();

	// Takes ownership of the message (null: nothing is sent).
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const { return fMessage; }
	uint32 Command() const;

	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const { return true; }
	BHandler* Target(BLooper** looper = nullptr) const;
	BMessenger Messenger() const { return fMessenger; }
	bool HasTarget() const { return fHasTarget; }

	virtual status_t Invoke(BMessage* message = nullptr);
	status_t InvokeNotify(BMessage* message, uint32 kind);

protected:
	// The object named as "source" (the control or item itself).
	virtual void* InvokeSource() { return this; }
	// Target used when none was set (a control's window).
	virtual BMessenger DefaultTarget() const { return BMessenger(); }
	// Fields added before sending ("index" for items).
	virtual void AddInvokeFields(BMessage*) {}

private:
	BMessage* fMessage;
	BMessenger fMessenger;
	bool fHasTarget;
};
