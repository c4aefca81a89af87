// Sends a message to a target at a steady interval from a thread of its own,
// until it is destroyed (which waits for that thread).
#pragma once

#include "platform/app/Messenger.h"
#include "platform/kernel/OS.h"

class MessageTicker {
public:
	MessageTicker(BMessenger target, uint32 what, bigtime_t interval);
	~MessageTicker();

	MessageTicker(const MessageTicker&) = delete;
	MessageTicker& operator=(const MessageTicker&) = delete;

private:
	static status_t tick(void* ticker);

	BMessenger target;
	uint32 what;
	bigtime_t interval;
	sem_id stop;
	thread_id thread;
};
