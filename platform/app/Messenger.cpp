/*
 * Pairs a looper pointer with its token so that a messenger can outlive its target. Construction
 * resolves and checks the target once. After that the stored pointer is never dereferenced here:
 * posting, validity checks and locking hand it to BLooper together with the token.
 */
#include "platform/app/Messenger.h"

#include "platform/app/Handler.h"
#include "platform/app/Looper.h"
#include "platform/app/Message.h"

BMessenger::BMessenger() : fHandler(nullptr), fLooper(nullptr), fLooperToken(0) {}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
	: BMessenger()
{
	status_t error = B_OK;
	BLooper* target = nullptr;
	if (handler != nullptr) {
		target = handler->Looper();
		if (target == nullptr)
			error = B_BAD_HANDLER;
		else if (looper != nullptr && looper != target)
			error = B_MISMATCHED_VALUES;
	} else if (looper != nullptr) {
		target = const_cast<BLooper*>(looper);
	} else {
		error = B_BAD_VALUE;
	}
	if (error == B_OK) {
		int32 token = target->Token();
		// Only a looper registered under its own token is stored. On any error the fields keep the
		// null values of the default constructor, so SendMessage gives B_BAD_PORT_ID and IsValid
		// is false.
		if (BLooper::LooperForToken(token) != target) {
			error = B_BAD_PORT_ID;
		} else {
			fHandler = const_cast<BHandler*>(handler);
			fLooper = target;
			fLooperToken = token;
		}
	}
	if (result)
		*result = error;
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	if (fLooper == nullptr)
		return B_BAD_PORT_ID;
	return BLooper::PostTo(fLooperToken, fLooper, fHandler, message, replyTo, timeout);
}

bool BMessenger::IsValid() const
{
	return fLooper != nullptr && BLooper::LooperForToken(fLooperToken) == fLooper;
}

// A null return alone doesn't mean the target is gone: a messenger made from a looper only has no
// handler. Check *looper, which is null just when the messenger is invalid.
BHandler* BMessenger::Target(BLooper** looper) const
{
	bool valid = IsValid();
	if (looper)
		*looper = valid ? fLooper : nullptr;
	return valid ? fHandler : nullptr;
}

bool BMessenger::LockTarget() const
{
	return fLooper != nullptr && BLooper::LockLive(fLooperToken, fLooper);
}

bool BMessenger::operator==(const BMessenger& other) const
{
	return fLooper == other.fLooper && fLooperToken == other.fLooperToken
		&& fHandler == other.fHandler;
}
