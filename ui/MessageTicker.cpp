/*
 * Uses one semaphore as both timer and stop signal. It is created with no units, so the thread's
 * waits time out once per interval until the destructor releases a unit.
 */
#include "ui/MessageTicker.h"

MessageTicker::MessageTicker(BMessenger target_, uint32 what_, bigtime_t interval_)
	: target(target_), what(what_), interval(interval_), stop(create_sem(0, "ticker stop")),
	  thread(-1)
{
	// `thread` stays -1, so there are no ticks and the destructor has nothing to wait for.
	if (stop < 0)
		return;
	thread = spawn_thread(tick, "ticker", B_NORMAL_PRIORITY, this);
	if (thread >= 0)
		resume_thread(thread);
}

MessageTicker::~MessageTicker()
{
	if (thread >= 0) {
		release_sem(stop);
		status_t ignored;
		// The thread uses the semaphore and this object, so it must have ended before either goes.
		wait_for_thread(thread, &ignored);
	}
	if (stop >= 0)
		delete_sem(stop);
}

status_t MessageTicker::tick(void* data)
{
	MessageTicker* self = static_cast<MessageTicker*>(data);
	// Each wait that times out is one tick; the stop unit ends the loop.
	while (acquire_sem_etc(self->stop, 1, B_RELATIVE_TIMEOUT, self->interval) == B_TIMED_OUT)
		self->target.SendMessage(self->what);
	return B_OK;
}
