/*
 * Keeps a model message and a target, and on Invoke sends a stamped copy of the model. The invoker
 * owns the model and deletes it when it is replaced or the invoker goes. Subclasses shape the
 * sending through InvokeSource, AddInvokeFields and DefaultTarget.
 */
#include "platform/interface/Invoker.h"

#include "platform/app/Handler.h"
#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/kernel/OS.h"

BInvoker::BInvoker() : fMessage(nullptr), fHasTarget(false) {}

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
	: fMessage(message), fHasTarget(false)
{
	SetTarget(handler, looper);
}

BInvoker::~BInvoker()
{
	delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
	// Setting the same message again must not delete it.
	if (message != fMessage)
		delete fMessage;
	fMessage = message;
	return B_OK;
}

uint32 BInvoker::Command() const
{
	return fMessage != nullptr ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	// With neither given, later invocations go to DefaultTarget() again.
	if (handler == nullptr && looper == nullptr) {
		fMessenger = BMessenger();
		fHasTarget = false;
		return B_OK;
	}
	status_t status = B_OK;
	fMessenger = BMessenger(handler, looper, &status);
	fHasTarget = true;
	return status;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
	fMessenger = messenger;
	fHasTarget = messenger.IsValid();
	return B_OK;
}

BHandler* BInvoker::Target(BLooper** looper) const
{
	return fMessenger.Target(looper);
}

status_t BInvoker::Invoke(BMessage* message)
{
	BMessage* model = message != nullptr ? message : fMessage;
	if (model == nullptr)
		return B_BAD_VALUE;
	// The added fields go into a copy, so the model can be sent again without piling up old
	// values.
	BMessage copy(*model);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", InvokeSource());
	AddInvokeFields(&copy);
	BMessenger target = fHasTarget ? fMessenger : DefaultTarget();
	return target.SendMessage(&copy);
}

status_t BInvoker::InvokeNotify(BMessage* message, uint32)
{
	return Invoke(message);
}
