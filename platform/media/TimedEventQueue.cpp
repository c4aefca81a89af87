/*
 * Keeps events in a list sorted by time and handles what their pointers need when they are
 * flushed. AddEvent holds the order on insertion, and the lookups depend on it: the front is the
 * earliest event and the back the latest. Taking an event out by RemoveEvent, RemoveFirstEvent or
 * a DoForEach hook leaves its cleanup to the caller, while FlushEvents and the destructor pass it
 * to CleanUpEvent. The lock is recursive, so a DoForEach hook may call back into the queue.
 */
#include "platform/media/TimedEventQueue.h"

#include <algorithm>
#include <vector>

#include "platform/kernel/OS.h"
#include "platform/media/Buffer.h"

// Starts as B_NO_EVENT, a type that AddEvent refuses, so the type has to be set before queueing.
media_timed_event::media_timed_event()
	: media_timed_event(0, BTimedEventQueue::B_NO_EVENT)
{
}

media_timed_event::media_timed_event(bigtime_t inTime, int32 inType)
	: media_timed_event(inTime, inType, nullptr, BTimedEventQueue::B_NO_CLEANUP)
{
}

media_timed_event::media_timed_event(bigtime_t inTime, int32 inType, void* inPointer,
	uint32 inCleanup)
	: media_timed_event(inTime, inType, inPointer, inCleanup, 0, 0)
{
}

media_timed_event::media_timed_event(bigtime_t inTime, int32 inType, void* inPointer,
	uint32 inCleanup, int32 inData, int64 inBigdata, const char* inUserData, size_t dataSize)
	: event_time(inTime), type(inType), pointer(inPointer), cleanup(inCleanup), data(inData),
	  bigdata(inBigdata), enqueue_time(0)
{
	// Zeroed first so that the bytes after a short copy are defined. Input beyond the 64-byte
	// array is cut off.
	std::memset(user_data, 0, sizeof(user_data));
	if (inUserData != nullptr)
		std::memcpy(user_data, inUserData, std::min(dataSize, sizeof(user_data)));
}

BTimedEventQueue::BTimedEventQueue() : fCleanupHook(nullptr), fCleanupContext(nullptr) {}

// A cleanup hook may run from here, so its context must outlive the queue.
BTimedEventQueue::~BTimedEventQueue()
{
	FlushEvents(0, B_ALWAYS);
}

void BTimedEventQueue::SetAddHook(std::function<void()> hook)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	fAddHook = std::move(hook);
}

status_t BTimedEventQueue::AddEvent(const media_timed_event& event)
{
	if (event.type == B_NO_EVENT || event.type == B_ANY_EVENT)
		return B_BAD_VALUE;
	std::function<void()> hook;
	{
		std::lock_guard<std::recursive_mutex> lock(fLock);
		// After the last event whose time is not later: equal times stay FIFO.
		auto it = fEvents.end();
		// Searches from the back, which is quick when events arrive in time order. With 10, 20,
		// 20, 30 queued, a new 20 passes only the 30 and lands behind the second 20.
		while (it != fEvents.begin() && std::prev(it)->event_time > event.event_time)
			--it;
		auto added = fEvents.insert(it, event);
		// Stamps the queued copy; the caller's event is unchanged.
		added->enqueue_time = system_time();
		hook = fAddHook;
	}
	// Called on a copy after the lock taken here is released, so the hook does not run under it
	// and a concurrent SetAddHook cannot replace it mid-call.
	if (hook)
		hook();
	return B_OK;
}

status_t BTimedEventQueue::RemoveEvent(const media_timed_event* event)
{
	if (event == nullptr)
		return B_BAD_VALUE;
	std::lock_guard<std::recursive_mutex> lock(fLock);
	for (auto it = fEvents.begin(); it != fEvents.end(); ++it) {
		// Matches by address or by content, so both a pointer from FirstEvent and a separately
		// built event work. The cleanup flag and user data are not compared. If the argument
		// points to the erased event, it dangles afterwards.
		if (&*it == event
			|| (it->event_time == event->event_time && it->type == event->type
				&& it->pointer == event->pointer && it->data == event->data
				&& it->bigdata == event->bigdata)) {
			fEvents.erase(it);
			return B_OK;
		}
	}
	return B_ERROR;
}

status_t BTimedEventQueue::RemoveFirstEvent(media_timed_event* outEvent)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	if (fEvents.empty())
		return B_ERROR;
	if (outEvent != nullptr)
		*outEvent = fEvents.front();
	fEvents.pop_front();
	return B_OK;
}

bool BTimedEventQueue::HasEvents() const
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	return !fEvents.empty();
}

int32 BTimedEventQueue::EventCount() const
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	return int32(fEvents.size());
}

const media_timed_event* BTimedEventQueue::FirstEvent() const
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	return fEvents.empty() ? nullptr : &fEvents.front();
}

bigtime_t BTimedEventQueue::FirstEventTime() const
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	return fEvents.empty() ? B_INFINITE_TIMEOUT : fEvents.front().event_time;
}

const media_timed_event* BTimedEventQueue::LastEvent() const
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	return fEvents.empty() ? nullptr : &fEvents.back();
}

bigtime_t BTimedEventQueue::LastEventTime() const
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	return fEvents.empty() ? B_INFINITE_TIMEOUT : fEvents.back().event_time;
}

// The one test shared by searching, iterating and flushing. For an event at 100 and eventTime 100,
// B_BEFORE_TIME matches if inclusive and fails if not; B_AT_TIME ignores that flag, and B_ALWAYS
// ignores the time as well.
bool BTimedEventQueue::Matches(const media_timed_event& event, bigtime_t eventTime,
	time_direction direction, bool inclusive, int32 eventType)
{
	if (eventType != B_ANY_EVENT && event.type != eventType)
		return false;
	switch (direction) {
		case B_ALWAYS:
			return true;
		case B_BEFORE_TIME:
			return event.event_time < eventTime || (inclusive && event.event_time == eventTime);
		case B_AT_TIME:
			return event.event_time == eventTime;
		case B_AFTER_TIME:
			return event.event_time > eventTime || (inclusive && event.event_time == eventTime);
	}
	return false;
}

const media_timed_event* BTimedEventQueue::FindFirstMatch(bigtime_t eventTime,
	time_direction direction, bool inclusive, int32 eventType) const
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	for (const media_timed_event& event : fEvents) {
		if (Matches(event, eventTime, direction, inclusive, eventType))
			return &event;
	}
	return nullptr;
}

status_t BTimedEventQueue::DoForEach(for_each_hook hook, bigtime_t eventTime,
	time_direction direction, bool inclusive, int32 eventType)
{
	if (!hook)
		return B_BAD_VALUE;
	std::lock_guard<std::recursive_mutex> lock(fLock);
	bool resort = false;
	for (auto it = fEvents.begin(); it != fEvents.end();) {
		if (!Matches(*it, eventTime, direction, inclusive, eventType)) {
			++it;
			continue;
		}
		// Runs with the lock held, so other threads wait until the hook returns. The hook should
		// drop the current event by returning B_REMOVE_EVENT, since erasing it through another
		// call would invalidate the iterator.
		queue_action action = hook(&*it);
		if (action == B_REMOVE_EVENT) {
			it = fEvents.erase(it);
			continue;
		}
		if (action == B_RESORT_QUEUE)
			resort = true;
		if (action == B_DONE)
			break;
		++it;
	}
	// Sorting waits until the walk ends, so that moved events are not skipped or visited twice,
	// and it still happens after B_DONE. A hook that changes event_time must ask for it: changing
	// 10 to 25 in 10, 20, 30 then gives 20, 25, 30. The list sort is stable, so equal times keep
	// their order.
	if (resort) {
		fEvents.sort([](const media_timed_event& a, const media_timed_event& b) {
			return a.event_time < b.event_time;
		});
	}
	return B_OK;
}

status_t BTimedEventQueue::FlushEvents(bigtime_t eventTime, time_direction direction,
	bool inclusive, int32 eventType)
{
	std::vector<media_timed_event> removed;
	{
		std::lock_guard<std::recursive_mutex> lock(fLock);
		for (auto it = fEvents.begin(); it != fEvents.end();) {
			if (Matches(*it, eventTime, direction, inclusive, eventType)) {
				removed.push_back(*it);
				it = fEvents.erase(it);
			} else {
				++it;
			}
		}
	}
	// Cleanup works on copies after this call's lock is released, so recycling a buffer or running
	// the hook does not happen in the middle of the erase loop.
	for (const media_timed_event& event : removed)
		CleanUpEvent(&event);
	return B_OK;
}

void BTimedEventQueue::SetCleanupHook(cleanup_hook hook, void* context)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	fCleanupHook = hook;
	fCleanupContext = context;
}

// Acts on the flag alone and does not remove the event, so someone who took an event out can call
// it once when finished. Flags below B_USER_CLEANUP other than B_RECYCLE_BUFFER do nothing.
void BTimedEventQueue::CleanUpEvent(const media_timed_event* event) const
{
	if (event == nullptr)
		return;
	if (event->cleanup == B_RECYCLE_BUFFER) {
		if (event->pointer != nullptr)
			static_cast<BBuffer*>(event->pointer)->Recycle();
	} else if (event->cleanup >= B_USER_CLEANUP) {
		cleanup_hook hook;
		void* context;
		{
			// Reads hook and context under one lock, so a concurrent SetCleanupHook cannot pair an
			// old hook with a new context.
			std::lock_guard<std::recursive_mutex> lock(fLock);
			hook = fCleanupHook;
			context = fCleanupContext;
		}
		if (hook != nullptr)
			hook(event, context);
	}
}
