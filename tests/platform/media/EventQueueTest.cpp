/*
 * Checks that the timed event queue hands out events by time, filters them by time and type, and
 * gives buffers back when it drops their events. The tests use the queue directly on one thread,
 * without a node. Buffer return is observed from outside, by counting the free buffers of the
 * group they came from. A group must outlive the queue that holds its buffers.
 */
#include <gtest/gtest.h>

#include "platform/media/BufferGroup.h"
#include "platform/media/TimedEventQueue.h"

TEST(TimedEventQueue, KeepsTimeOrderAndArrivalOrderForEqualTimes)
{
	BTimedEventQueue queue;
	// Events are added out of order on purpose. The seek and the start share time 100, so only
	// their order of arrival can decide between them.
	EXPECT_EQ(queue.AddEvent(media_timed_event(300, BTimedEventQueue::B_STOP)), B_OK);
	EXPECT_EQ(queue.AddEvent(media_timed_event(100, BTimedEventQueue::B_SEEK, nullptr,
		BTimedEventQueue::B_NO_CLEANUP, 0, 42)), B_OK);
	EXPECT_EQ(queue.AddEvent(media_timed_event(100, BTimedEventQueue::B_START)), B_OK);
	EXPECT_EQ(queue.AddEvent(media_timed_event(200, BTimedEventQueue::B_TIMER)), B_OK);
	EXPECT_EQ(queue.AddEvent(media_timed_event(5, BTimedEventQueue::B_NO_EVENT)), B_BAD_VALUE);
	// Four, not five: the B_NO_EVENT entry was refused, and its time of 5 does not become the
	// first event time either.
	EXPECT_EQ(queue.EventCount(), 4);
	EXPECT_EQ(queue.FirstEventTime(), 100);
	EXPECT_EQ(queue.LastEventTime(), 300);

	// With the inclusive flag set, an event exactly at 100 counts as after 100. The seek stands
	// before the start but is passed over because of its type.
	const media_timed_event* start = queue.FindFirstMatch(100, BTimedEventQueue::B_AFTER_TIME,
		true, BTimedEventQueue::B_START);
	ASSERT_NE(start, nullptr);
	EXPECT_EQ(start->event_time, 100);
	// Without the flag the start at 100 no longer matches, and there is no later start.
	EXPECT_EQ(queue.FindFirstMatch(100, BTimedEventQueue::B_AFTER_TIME, false,
		BTimedEventQueue::B_START), nullptr);
	// The stop lies at 300, outside the range up to 250.
	EXPECT_EQ(queue.FindFirstMatch(250, BTimedEventQueue::B_BEFORE_TIME, true,
		BTimedEventQueue::B_STOP), nullptr);

	int32 expected[] = {BTimedEventQueue::B_SEEK, BTimedEventQueue::B_START,
		BTimedEventQueue::B_TIMER, BTimedEventQueue::B_STOP};
	for (int32 type : expected) {
		media_timed_event event;
		ASSERT_EQ(queue.RemoveFirstEvent(&event), B_OK);
		EXPECT_EQ(event.type, type);
		// The payload has to survive sorting and removal together with its event.
		if (type == BTimedEventQueue::B_SEEK) {
			EXPECT_EQ(event.bigdata, 42);
		}
	}
	EXPECT_FALSE(queue.HasEvents());
	EXPECT_EQ(queue.RemoveFirstEvent(), B_ERROR);
	EXPECT_EQ(queue.FirstEvent(), nullptr);
}

TEST(TimedEventQueue, FlushRecyclesBuffersOfDroppedEvents)
{
	// Declared before the queue and so destroyed after it: the buffer still queued at the end can
	// go back to a living group.
	BBufferGroup group(16, 3);
	BTimedEventQueue queue;
	for (int i = 0; i < 3; i++) {
		BBuffer* buffer = group.RequestBuffer(16, 0);
		ASSERT_NE(buffer, nullptr);
		// The events lie at 0, 10 and 20. The cleanup flag tells the queue to recycle the buffer
		// if the event is dropped.
		queue.AddEvent(media_timed_event(i * 10, BTimedEventQueue::B_HANDLE_BUFFER, buffer,
			BTimedEventQueue::B_RECYCLE_BUFFER));
	}
	queue.AddEvent(media_timed_event(15, BTimedEventQueue::B_DATA_STATUS));
	int32 free = -1;
	group.CountFreeBuffers(&free);
	EXPECT_EQ(free, 0);

	// Only the handle-buffer events at or after 10 go.
	queue.FlushEvents(10, BTimedEventQueue::B_AFTER_TIME, true,
		BTimedEventQueue::B_HANDLE_BUFFER);
	group.CountFreeBuffers(&free);
	EXPECT_EQ(free, 2);
	EXPECT_EQ(queue.EventCount(), 2);

	int visited = 0;
	// Removing an event from within the callback must neither end the walk nor skip an event,
	// hence the count of visits.
	queue.DoForEach([&](media_timed_event* event) {
		visited++;
		return event->type == BTimedEventQueue::B_DATA_STATUS ? BTimedEventQueue::B_REMOVE_EVENT
															   : BTimedEventQueue::B_NO_ACTION;
	});
	EXPECT_EQ(visited, 2);
	EXPECT_EQ(queue.EventCount(), 1);
	// The rest is cleaned up with the queue.
}

TEST(TimedEventQueue, DestroyingTheQueueCleansUp)
{
	BBufferGroup group(16, 1);
	{
		// The inner scope ends the queue's life before the count, while the group lives on.
		BTimedEventQueue queue;
		queue.AddEvent(media_timed_event(0, BTimedEventQueue::B_HANDLE_BUFFER,
			group.RequestBuffer(16, 0), BTimedEventQueue::B_RECYCLE_BUFFER));
	}
	// Starts at 0, so the 1 below has to come from the group.
	int32 free = 0;
	group.CountFreeBuffers(&free);
	EXPECT_EQ(free, 1);
}
