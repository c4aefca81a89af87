/*
 * Passes messages along the chain of next handlers and lets a handler lock the looper it belongs
 * to.
 */
#include "platform/app/Handler.h"

#include "platform/app/Looper.h"
#include "platform/app/Message.h"

BHandler::BHandler(const char* name) : fName(name ? name : ""), fLooper(nullptr), fNextHandler(nullptr)
{
}

BHandler::~BHandler()
{
	// A looper clears its own link before this runs.
	if (fLooper != nullptr && fLooper != this)
		fLooper->RemoveHandler(this);
}

void BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != nullptr && fNextHandler != this)
		fNextHandler->MessageReceived(message);
}

bool BHandler::LockLooper()
{
	BLooper* looper = fLooper;
	if (looper == nullptr || !looper->Lock())
		return false;
	// The handler may have changed loopers while this thread waited, and the wrong looper must not
	// stay locked.
	if (fLooper != looper) {
		looper->Unlock();
		return false;
	}
	return true;
}

void BHandler::UnlockLooper()
{
	if (fLooper != nullptr)
		fLooper->Unlock();
}
