// A handler with its own message loop: messages posted to it are handled one
// at a time, in arrival order, on the looper's thread. The queue is bounded:
// posting to a full queue waits a short while, then fails with B_WOULD_BLOCK.
//
// Loopers that must run on another loop (windows run on the GUI thread) set a
// dispatcher before Run(): the looper then spawns no thread and calls the
// dispatcher each time a message arrives; the dispatcher later calls
// DispatchPending() on its own thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/app/Handler.h"
#include "platform/kernel/OS.h"
#include "platform/support/Locker.h"

class BMessage;

class BLooper : public BHandler {
public:
	explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = 200);
	~BLooper() override;

	// Starts the loop; returns the looper thread (or the dispatching thread).
	virtual thread_id Run();
	// Ends the loop and deletes the looper. Called with the looper locked by
	// the calling thread; from the looper's own thread it ends after the
	// current message.
	virtual void Quit();
	virtual bool QuitRequested();

	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message, BHandler* handler = nullptr,
		BHandler* replyTo = nullptr);

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	void MessageReceived(BMessage* message) override;
	BMessage* CurrentMessage() const { return fCurrentMessage; }

	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	BHandler* PreferredHandler() const { return fPreferred; }
	void SetPreferredHandler(BHandler* handler) { fPreferred = handler; }

	bool Lock();
	void Unlock();
	status_t LockWithTimeout(bigtime_t timeout);
	bool IsLocked() const;
	thread_id Thread() const { return fThread; }
	bool IsRunning() const { return fRunning; }

	// For loopers driven by another loop (see above).
	void SetDispatcher(std::function<void()> dispatcher) { fDispatcher = std::move(dispatcher); }
	void DispatchPending();

	// Is this looper alive? Used by BMessenger to fail cleanly on a gone target.
	static bool IsValid(const BLooper* looper);

private:
	struct Entry {
		BMessage* message;
		BHandler* handler;
	};
	static status_t ThreadEntry(void* looper);
	void Loop();
	bool TakeNext(Entry* entry, bool wait);

	BLocker fLock;
	std::mutex fQueueLock;
	std::condition_variable fQueueChanged;
	std::deque<Entry> fQueue;
	size_t fCapacity;
	std::vector<BHandler*> fHandlers;
	BHandler* fPreferred;
	BMessage* fCurrentMessage;
	std::function<void()> fDispatcher;
	int32 fPriority;
	thread_id fThread;
	bool fRunning;
	bool fQuitting;
};
