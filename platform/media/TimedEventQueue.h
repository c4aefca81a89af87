// A queue of timed events, kept in time order. Events with the same time
// keep the order in which they were added. The calls are thread-safe, but
// pointers to queued events are only good while the queue is unchanged:
// use them on the node's own thread.
#pragma once

#include <functional>
#include <list>
#include <mutex>

#include "platform/media/MediaDefs.h"

struct media_timed_event {
	media_timed_event();
	media_timed_event(bigtime_t inTime, int32 inType);
	media_timed_event(bigtime_t inTime, int32 inType, void* inPointer, uint32 inCleanup);
	media_timed_event(bigtime_t inTime, int32 inType, void* inPointer, uint32 inCleanup,
		int32 inData, int64 inBigdata, const char* inUserData = nullptr, size_t dataSize = 0);

	bigtime_t event_time;
	int32 type;
	void* pointer;      // a BBuffer* for B_HANDLE_BUFFER events
	uint32 cleanup;     // what to do with `pointer` when the event is dropped
	int32 data;         // e.g. the status of a B_DATA_STATUS event
	int64 bigdata;      // e.g. the media time of a B_SEEK event
	char user_data[64];
	bigtime_t enqueue_time;
};

class BTimedEventQueue {
public:
	enum event_type {
		B_NO_EVENT = -1,
		B_ANY_EVENT = 0,
		B_START = 1,
		B_STOP = 2,
		B_SEEK = 3,
		B_WARP = 4,
		B_TIMER = 5,
		B_HANDLE_BUFFER = 6,
		B_DATA_STATUS = 7,
		B_HARDWARE = 8,
		B_PARAMETER = 9,
		B_USER_EVENT = 0x4000,
	};

	enum cleanup_flag {
		B_NO_CLEANUP = 0,
		B_RECYCLE_BUFFER = 1,  // pointer is a BBuffer*; it is recycled
		B_EXPIRE_TIMER = 2,
		B_USER_CLEANUP = 0x4000,  // the cleanup hook is called
	};

	enum time_direction {
		B_ALWAYS = -1,      // every event, whatever its time
		B_BEFORE_TIME = 0,
		B_AT_TIME = 1,
		B_AFTER_TIME = 2,
	};

	// Return value of a ForEach function.
	enum queue_action {
		B_DONE = 0,
		B_NO_ACTION = 1,
		B_REMOVE_EVENT = 2,
		B_RESORT_QUEUE = 3,
	};

	typedef std::function<queue_action(media_timed_event* event)> for_each_hook;
	typedef void (*cleanup_hook)(const media_timed_event* event, void* context);

	BTimedEventQueue();
	virtual ~BTimedEventQueue();  // flushes every event with its cleanup

	// B_BAD_VALUE for an event of type B_NO_EVENT or B_ANY_EVENT.
	status_t AddEvent(const media_timed_event& event);
	// Removes the first event equal to `event` (same time, type, pointer,
	// data and bigdata) without cleaning it up. B_ERROR when there is none.
	status_t RemoveEvent(const media_timed_event* event);
	// Takes the earliest event out into `outEvent` (if not null), without
	// cleanup. B_ERROR when the queue is empty.
	status_t RemoveFirstEvent(media_timed_event* outEvent = nullptr);

	bool HasEvents() const;
	int32 EventCount() const;
	// Null when empty. The pointer stays valid until the queue changes.
	const media_timed_event* FirstEvent() const;
	bigtime_t FirstEventTime() const;  // B_INFINITE_TIMEOUT when empty
	const media_timed_event* LastEvent() const;
	bigtime_t LastEventTime() const;

	// The first event, in time order, of the given type (B_ANY_EVENT: any)
	// whose time lies in `direction` from `eventTime` (inclusive: an event
	// exactly at `eventTime` counts for B_BEFORE_TIME and B_AFTER_TIME).
	const media_timed_event* FindFirstMatch(bigtime_t eventTime, time_direction direction,
		bool inclusive = true, int32 eventType = B_ANY_EVENT) const;

	// Calls `hook` for every matching event in time order; the hook's answer
	// says whether to keep going, remove the event (no cleanup) or re-sort.
	status_t DoForEach(for_each_hook hook, bigtime_t eventTime = 0,
		time_direction direction = B_ALWAYS, bool inclusive = true,
		int32 eventType = B_ANY_EVENT);

	// Removes every matching event, cleaning each one up.
	status_t FlushEvents(bigtime_t eventTime, time_direction direction, bool inclusive = true,
		int32 eventType = B_ANY_EVENT);

	// Called for events with B_USER_CLEANUP (or higher) when they are flushed.
	void SetCleanupHook(cleanup_hook hook, void* context);

	// Does the cleanup of one event: recycles its buffer for
	// B_RECYCLE_BUFFER, calls the cleanup hook for user cleanups.
	void CleanUpEvent(const media_timed_event* event) const;

	// For the event looper: called after every AddEvent (to wake its loop).
	void SetAddHook(std::function<void()> hook);

private:
	static bool Matches(const media_timed_event& event, bigtime_t eventTime,
		time_direction direction, bool inclusive, int32 eventType);

	mutable std::recursive_mutex fLock;
	std::list<media_timed_event> fEvents;
	std::function<void()> fAddHook;
	cleanup_hook fCleanupHook;
	void* fCleanupContext;
};
