// A handler with its own message loop: messages posted to it are handled one
// at a time, in arrival order, on the looper's thread. The queue is bounded:
// posting to a full queue waits a short while, then fails with B_WOULD_BLOCK.
//
// Loopers that must run on another loop (windows run on the GUI thread) set a
// dispatcher before Run(): the looper then spawns no thread and calls the
// dispatcher each time a message arrives; the dispatcher later calls
// DispatchPending() on its own thread (the thread that called Run()). The
// dispatcher may be called from any thread and must only schedule that call.
// A looper can quit between the two, so the scheduled call should capture
// Token() and find the looper again with LooperForToken() on its thread.
//
// The looper locks itself around each dispatch. It is not locked when made.
// Quit() from another thread posts a quit after the messages already queued
// and, for a looper with its own thread, waits for that thread to end and
// deletes the looper; a dispatcher looper is deleted by its DispatchPending().
#pragma once

#include <atomic>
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

	// Posts a copy of the message (the caller keeps its own) for `handler`, or
	// for the preferred handler, else the looper itself, when null. A full queue
	// waits a short while, then gives B_WOULD_BLOCK (at once on the loop's own
	// thread); a looper that is quitting gives B_BAD_PORT_ID.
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
	// A number unique to this looper within the process, never reused.
	int32 Token() const { return fToken; }
	// The live looper with this token, or null.
	static BLooper* LooperForToken(int32 token);

private:
	friend class BMessenger;
	struct Entry {
		BMessage* message;  // null: the quit request
		BHandler* handler;
	};
	static status_t ThreadEntry(void* looper);
	void Loop();
	bool TakeNext(Entry* entry, bool wait);
	// Dispatches one message; returns false once the looper must end.
	bool DispatchEntry(const Entry& entry);
	bool IsLoopThread() const;
	// Takes the looper out of the registry, so messengers fail from now on.
	void Unregister();
	status_t EnqueueLocked(BMessage* message, BHandler* handler);
	static BMessage* CopyForPosting(const BMessage* message, BHandler* replyTo);
	// Posting through a messenger: checks that the looper is alive first.
	static status_t PostTo(int32 token, const BLooper* looper, BHandler* handler,
		BMessage* message, BHandler* replyTo, bigtime_t timeout);
	static bool LockLive(int32 token, const BLooper* looper);

	BLocker fLock;
	mutable std::mutex fQueueLock;  // guards the queue, the handler list and the flags
	std::condition_variable fQueueChanged;
	std::deque<Entry> fQueue;
	size_t fCapacity;
	std::vector<BHandler*> fHandlers;
	BHandler* fPreferred;
	BMessage* fCurrentMessage;
	std::function<void()> fDispatcher;
	int32 fPriority;
	int32 fToken;
	std::atomic<thread_id> fThread;
	std::atomic<bool> fRunning;
	bool fQuitting;         // a quit was requested: no more messages are taken
	bool fQuitNow;          // Quit() from the loop's own thread, during a dispatch
	bool fExternalQuit;     // another thread waits for the loop to end and deletes
	bool fDispatching;      // DispatchPending() is running
};
