/*
 * Runs message loops: posting queues a copy of a message under fQueueLock, and TakeNext() and
 * DispatchEntry() deliver it under the looper lock. Delivery happens in Loop() on a spawned thread
 * or, with a dispatcher, in DispatchPending(). A registry of tokens lets messengers check that a
 * looper is alive before touching it. The queue lock comes last: no other lock is taken while it
 * is held. A looper deletes itself when its loop ends, unless another thread has claimed that task
 * through fExternalQuit.
 */
#include "platform/app/Looper.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <unordered_map>

#include "platform/app/Message.h"
#include "platform/app/Messenger.h"

namespace {

// Every live looper under a token that is never reused, so that a messenger
// to a looper that quit fails even when a new looper takes the same address.
struct Registry {
	// Recursive, so that a dispatcher, which PostTo() calls with this held, can still look up
	// loopers on the same thread.
	std::recursive_mutex lock;
	std::map<int32, BLooper*> byToken;
	std::unordered_map<const BLooper*, int32> byPointer;
	int32 nextToken = 1;
};

// Never destroyed: looper threads may still run while the process exits.
Registry& registry()
{
	static Registry* sRegistry = new Registry;
	return *sRegistry;
}

// The caller must hold the registry lock for as long as it relies on the looper staying alive.
BLooper* live_looper(int32 token)
{
	Registry& r = registry();
	auto it = r.byToken.find(token);
	return it == r.byToken.end() ? nullptr : it->second;
}

// How long posting to a full queue waits for room.
constexpr bigtime_t kPostWait = 200000;

// Reads `when` as microseconds since the steady clock's epoch, so system_time() must count from
// the same point. kPostWait is thus 0.2 seconds.
std::chrono::steady_clock::time_point steady_time(bigtime_t when)
{
	return std::chrono::steady_clock::time_point{std::chrono::microseconds(when)};
}

}  // namespace

// A capacity of zero or less becomes 1, as a queue without room would refuse every message.
BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
	: BHandler(name),
	  fLock(nullptr),
	  fCapacity(portCapacity > 0 ? size_t(portCapacity) : 1),
	  fPreferred(nullptr),
	  fCurrentMessage(nullptr),
	  fPriority(priority),
	  fToken(0),
	  fThread(-1),
	  fRunning(false),
	  fQuitting(false),
	  fQuitNow(false),
	  fExternalQuit(false),
	  fDispatching(false)
{
	// The looper is its own handler without being listed in fHandlers, which is why lookups test
	// for `this` separately.
	fLooper = this;
	Registry& r = registry();
	std::lock_guard<std::recursive_mutex> lock(r.lock);
	fToken = r.nextToken++;
	r.byToken[fToken] = this;
	r.byPointer[this] = fToken;
}

// Erasing a missing key does nothing, so the second call from the destructor does no harm.
void BLooper::Unregister()
{
	Registry& r = registry();
	std::lock_guard<std::recursive_mutex> lock(r.lock);
	r.byToken.erase(fToken);
	r.byPointer.erase(this);
}

BLooper::~BLooper()
{
	Unregister();

	// Deleted directly while its thread runs: stop the thread first.
	bool stopThread = false;
	if (fRunning && !fDispatcher && !IsLoopThread()) {
		std::lock_guard<std::mutex> lock(fQueueLock);
		// Already set when Quit() on another thread has waited for the loop; waiting a second time
		// must be avoided.
		if (!fExternalQuit) {
			stopThread = true;
			// Makes Loop() return without deleting the looper, which is being destroyed here.
			fExternalQuit = true;
			if (!fQuitting) {
				fQuitting = true;
				fQueue.push_back(Entry{nullptr, nullptr});
				fQueueChanged.notify_all();
			}
		}
	}
	if (stopThread) {
		// The loop needs the lock to finish. It can be nested, so it is released until this thread
		// no longer holds it.
		while (fLock.IsLocked())
			fLock.Unlock();
		wait_for_thread(fThread, nullptr);
	}

	std::deque<Entry> left;
	std::vector<BHandler*> handlers;
	{
		std::lock_guard<std::mutex> lock(fQueueLock);
		fQuitting = true;
		left.swap(fQueue);
		handlers.swap(fHandlers);
	}
	for (const Entry& entry : left)
		delete entry.message;
	// Handlers are not owned: they are unlinked, and whoever made them still has to delete them.
	for (BHandler* handler : handlers) {
		handler->fLooper = nullptr;
		if (handler->fNextHandler == this)
			handler->fNextHandler = nullptr;
	}
	fLooper = nullptr;
}

// #pragma mark - running

thread_id BLooper::Run()
{
	if (fRunning)
		return B_ALREADY_RUNNING;
	// The calling thread becomes the looper's thread. Messages posted before Run() caused no
	// dispatcher call, because posting makes one only once fRunning is set, so one call here makes
	// up for them.
	if (fDispatcher) {
		fThread = find_thread(nullptr);
		fRunning = true;
		bool pending;
		{
			std::lock_guard<std::mutex> lock(fQueueLock);
			pending = !fQueue.empty();
		}
		if (pending)
			fDispatcher();
		return fThread;
	}
	thread_id thread = spawn_thread(ThreadEntry, Name(), fPriority, this);
	if (thread < 0)
		return thread;
	// Set before the thread is resumed, so that its loop finds them when it asks IsLoopThread().
	fThread = thread;
	fRunning = true;
	resume_thread(thread);
	return thread;
}

status_t BLooper::ThreadEntry(void* looper)
{
	static_cast<BLooper*>(looper)->Loop();
	return B_OK;
}

void BLooper::Loop()
{
	Entry entry;
	while (TakeNext(&entry, true)) {
		// A null message is the quit entry; false from DispatchEntry() means that Quit() ran
		// during that dispatch.
		if (entry.message == nullptr || !DispatchEntry(entry))
			break;
	}
	// The looper ends: it deletes itself unless another thread's Quit() waits
	// to do it. Holding the lock keeps such a Quit() out until this is decided.
	fLock.Lock();
	bool external;
	{
		std::lock_guard<std::mutex> lock(fQueueLock);
		fQuitting = true;
		external = fExternalQuit;
	}
	if (external) {
		fLock.Unlock();
		return;
	}
	// Done before the delete, because ~BLooper() runs only after the derived class's part is gone,
	// and no messenger may reach the looper by then.
	Unregister();
	delete this;
}

// Empties the queue in one go. After three posts the first scheduled call may handle all three
// messages, and the other two calls find nothing to do.
void BLooper::DispatchPending()
{
	if (fDispatching)
		return;  // a nested loop inside a dispatch: the outer call goes on
	fDispatching = true;
	bool end = false;
	Entry entry;
	while (TakeNext(&entry, false)) {
		if (entry.message == nullptr || !DispatchEntry(entry)) {
			end = true;
			break;
		}
	}
	fDispatching = false;
	if (end) {
		fLock.Lock();
		Unregister();
		delete this;
	}
}

bool BLooper::TakeNext(Entry* entry, bool wait)
{
	std::unique_lock<std::mutex> lock(fQueueLock);
	if (wait)
		fQueueChanged.wait(lock, [this] { return !fQueue.empty(); });
	if (fQueue.empty())
		return false;
	*entry = fQueue.front();
	fQueue.pop_front();
	fQueueChanged.notify_all();  // room for a waiting poster
	return true;
}

bool BLooper::DispatchEntry(const Entry& entry)
{
	fLock.Lock();
	BHandler* handler = entry.handler;
	bool known;
	{
		std::lock_guard<std::mutex> lock(fQueueLock);
		// A null handler is resolved at delivery, so a preferred handler set after the posting
		// still gets the message.
		if (handler == nullptr)
			handler = fPreferred ? fPreferred : this;
		// RemoveHandler() purges the queue but cannot reach an entry already taken out of it, so
		// the handler is looked up again. The message for an unknown one is dropped.
		known = handler == this
			|| std::find(fHandlers.begin(), fHandlers.end(), handler) != fHandlers.end();
	}
	if (known) {
		fCurrentMessage = entry.message;
		DispatchMessage(entry.message, handler);
		fCurrentMessage = nullptr;
	}
	delete entry.message;
	bool keepGoing = !fQuitNow;
	fLock.Unlock();
	return keepGoing;
}

bool BLooper::IsLoopThread() const
{
	return fRunning && find_thread(nullptr) == fThread;
}

// A looper that never ran is deleted at once, as is a dispatcher looper outside a dispatch. During
// a dispatch only flags are set, since the calling frames still use the looper. From another
// thread a quit entry goes behind the waiting messages.
void BLooper::Quit()
{
	if (!fRunning) {
		Unregister();
		delete this;
		return;
	}
	if (find_thread(nullptr) == fThread) {
		if (fDispatcher && !fDispatching) {
			fLock.Lock();
			Unregister();
			delete this;
			return;
		}
		fQuitNow = true;  // the loop ends after the current message
		std::lock_guard<std::mutex> lock(fQueueLock);
		// Messages still in the queue are not dispatched any more; ~BLooper() deletes them.
		fQuitting = true;  // nothing more is taken in
		return;
	}

	// From another thread: queue the quit behind what is already there.
	std::function<void()> dispatcher = fDispatcher;
	{
		std::lock_guard<std::mutex> lock(fQueueLock);
		if (!dispatcher)
			fExternalQuit = true;
		// One quit entry is enough. It skips the capacity check, so a full queue cannot hold up
		// quitting.
		if (!fQuitting) {
			fQuitting = true;
			fQueue.push_back(Entry{nullptr, nullptr});
			fQueueChanged.notify_all();
		}
	}
	// The caller holds the lock; the loop needs it to finish its work.
	while (fLock.IsLocked())
		fLock.Unlock();
	if (dispatcher) {
		dispatcher();  // DispatchPending() deletes the looper
		return;
	}
	wait_for_thread(fThread, nullptr);
	Unregister();
	delete this;
}

bool BLooper::QuitRequested()
{
	return true;
}

// #pragma mark - messages

BMessage* BLooper::CopyForPosting(const BMessage* message, BHandler* replyTo)
{
	BMessage* copy = new BMessage(*message);
	// Set even without a `replyTo`, so the copy does not inherit the reply target of the message
	// it was made from.
	copy->SetReplyTarget(replyTo ? BMessenger(replyTo) : BMessenger());
	return copy;
}

// Call with fQueueLock held. The queue owns the message only after B_OK; on an error the caller
// must still delete it. B_WOULD_BLOCK is the one result worth trying again.
status_t BLooper::EnqueueLocked(BMessage* message, BHandler* handler)
{
	if (fQuitting)
		return B_BAD_PORT_ID;
	if (handler != nullptr && handler != this
		&& std::find(fHandlers.begin(), fHandlers.end(), handler) == fHandlers.end())
		return B_BAD_HANDLER;
	if (fQueue.size() >= fCapacity)
		return B_WOULD_BLOCK;
	fQueue.push_back(Entry{message, handler});
	fQueueChanged.notify_all();
	return B_OK;
}

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	BMessage* copy = CopyForPosting(message, replyTo);
	// Only the loop's thread empties the queue, so waiting for room on that thread would be in
	// vain.
	bool ownThread = IsLoopThread();
	std::function<void()> dispatcher;
	status_t status;
	{
		std::unique_lock<std::mutex> lock(fQueueLock);
		bigtime_t deadline = system_time() + kPostWait;
		// The deadline is fixed beforehand, so wake-ups that bring no room do not lengthen the
		// wait.
		while ((status = EnqueueLocked(copy, handler)) == B_WOULD_BLOCK && !ownThread) {
			if (fQueueChanged.wait_until(lock, steady_time(deadline)) == std::cv_status::timeout) {
				// One last try, since room may have appeared just as the time ran out.
				status = EnqueueLocked(copy, handler);
				break;
			}
		}
		// Copied here: once the lock is released the looper may quit on its thread.
		if (status == B_OK && fDispatcher && fRunning)
			dispatcher = fDispatcher;
	}
	if (status != B_OK) {
		delete copy;
		return status == B_BAD_HANDLER ? B_MISMATCHED_VALUES : status;
	}
	// Called after the queue lock is released, so the dispatcher may lead to code that takes it.
	if (dispatcher)
		dispatcher();
	return B_OK;
}

status_t BLooper::PostTo(int32 token, const BLooper* target, BHandler* handler, BMessage* message,
	BHandler* replyTo, bigtime_t timeout)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	BMessage* copy = CopyForPosting(message, replyTo);
	bool bounded = timeout != B_INFINITE_TIMEOUT;
	// B_INFINITE_TIMEOUT is limited to kPostWait, and a timeout of zero or less gives a single
	// try.
	bigtime_t deadline = system_time() + (bounded ? std::max<bigtime_t>(timeout, 0) : kPostWait);
	Registry& r = registry();
	// Polls rather than waiting on fQueueChanged, because the looper may be deleted between tries.
	// Each round looks it up afresh, and the registry lock is free during the snooze.
	for (;;) {
		{
			// Held while posting, so the looper cannot be deleted meanwhile.
			std::lock_guard<std::recursive_mutex> lock(r.lock);
			BLooper* looper = live_looper(token);
			if (looper == nullptr || looper != target) {
				delete copy;
				return B_BAD_PORT_ID;
			}
			status_t status;
			std::function<void()> dispatcher;
			{
				std::lock_guard<std::mutex> queueLock(looper->fQueueLock);
				status = looper->EnqueueLocked(copy, handler);
				if (status == B_OK && looper->fDispatcher && looper->fRunning)
					dispatcher = looper->fDispatcher;
			}
			if (status == B_OK) {
				if (dispatcher)
					dispatcher();
				return B_OK;
			}
			if (status != B_WOULD_BLOCK || looper->IsLoopThread()) {
				delete copy;
				return status;
			}
		}
		if (system_time() >= deadline) {
			delete copy;
			// A timeout of 50000 that runs out gives B_TIMED_OUT; zero, negative and infinite ones
			// give B_WOULD_BLOCK.
			return bounded && timeout > 0 ? B_TIMED_OUT : B_WOULD_BLOCK;
		}
		snooze(1000);
	}
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		// On the loop's thread during a dispatch Quit() only marks the end, so DispatchEntry() can
		// go on using the looper. For any other handler the same code is an ordinary message.
		if (QuitRequested())
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

// #pragma mark - handlers

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr || handler == this)
		return;
	if (handler->fLooper != nullptr && handler->fLooper != this)
		return;  // it belongs to another looper
	{
		std::lock_guard<std::mutex> lock(fQueueLock);
		if (std::find(fHandlers.begin(), fHandlers.end(), handler) != fHandlers.end())
			return;
		fHandlers.push_back(handler);
	}
	handler->fLooper = this;
	// Messages the handler does not take go on to the looper, unless a next handler was chosen
	// earlier.
	if (handler->fNextHandler == nullptr)
		handler->fNextHandler = this;
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == nullptr || handler == this)
		return false;
	std::vector<BMessage*> dropped;
	{
		std::lock_guard<std::mutex> lock(fQueueLock);
		auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
		if (it == fHandlers.end())
			return false;
		fHandlers.erase(it);
		// Messages still queued for it would reach a handler that may be gone.
		for (auto entry = fQueue.begin(); entry != fQueue.end();) {
			if (entry->handler == handler) {
				dropped.push_back(entry->message);
				entry = fQueue.erase(entry);
			} else {
				++entry;
			}
		}
		if (!dropped.empty())
			fQueueChanged.notify_all();
		// DispatchEntry() would otherwise pick the removed handler for messages without one.
		if (fPreferred == handler)
			fPreferred = nullptr;
	}
	handler->fLooper = nullptr;
	if (handler->fNextHandler == this)
		handler->fNextHandler = nullptr;
	for (BMessage* message : dropped)
		delete message;
	return true;
}

int32 BLooper::CountHandlers() const
{
	std::lock_guard<std::mutex> lock(fQueueLock);
	return int32(fHandlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	std::lock_guard<std::mutex> lock(fQueueLock);
	if (index < 0 || size_t(index) >= fHandlers.size())
		return nullptr;
	return fHandlers[index];
}

// #pragma mark - locking and lookup

bool BLooper::Lock()
{
	return fLock.Lock();
}

void BLooper::Unlock()
{
	fLock.Unlock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	return fLock.LockWithTimeout(timeout);
}

bool BLooper::IsLocked() const
{
	return fLock.IsLocked();
}

// Compares the address without reading through it, so a pointer to a deleted looper may be passed.
bool BLooper::IsValid(const BLooper* looper)
{
	Registry& r = registry();
	std::lock_guard<std::recursive_mutex> lock(r.lock);
	return r.byPointer.count(looper) != 0;
}

// The registry lock is released on return, so the caller must be where the looper cannot be
// deleted meanwhile, as on the looper's own thread.
BLooper* BLooper::LooperForToken(int32 token)
{
	Registry& r = registry();
	std::lock_guard<std::recursive_mutex> lock(r.lock);
	return live_looper(token);
}

bool BLooper::LockLive(int32 token, const BLooper* target)
{
	Registry& r = registry();
	for (;;) {
		{
			std::lock_guard<std::recursive_mutex> lock(r.lock);
			BLooper* looper = live_looper(token);
			if (looper == nullptr || looper != target)
				return false;
			// Does not wait: a thread holding this looper's lock may need the registry lock, for
			// instance in Unregister(), and both would then wait forever.
			if (looper->fLock.LockWithTimeout(0) == B_OK)
				return true;
		}
		snooze(500);
	}
}
