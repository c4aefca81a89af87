/*
 * Turns a navigation key into a new playhead time. Frame steps convert a time to a frame count on
 * one shared output grid and back again, while edge steps scan the whole item list, so the items
 * may be in any order. The result is clamped and written only for a known key; otherwise the
 * caller's value stays untouched.
 */
#include "ui/Playhead.h"

#include <algorithm>

#include "model/EditOperations.h"
#include "model/EventList.h"
#include "platform/interface/InterfaceDefs.h"
#include "render/ItemFields.h"
#include "render/OutputTiming.h"

namespace timeline {

namespace {

const OutputTiming kFrames(0);

}  // namespace

bigtime_t previous_frame_time(bigtime_t time)
{
	// FramesBefore leaves out a frame exactly at the time, so count - 1 is the index of the latest
	// earlier frame. At time 0 the count is 0, and the inner max keeps the index from going to -1.
	return std::max<bigtime_t>(0, kFrames.FrameTime(std::max<int64>(0, kFrames.FramesBefore(time) - 1)));
}

bigtime_t next_frame_time(bigtime_t time)
{
	if (time < 0)
		return 0;
	// FramesBefore(time + 1) counts the frames at or before `time`: the next one.
	return kFrames.FrameTime(kFrames.FramesBefore(time + 1));
}

bigtime_t previous_item_edge(const EventList* items, bigtime_t time)
{
	bigtime_t best = 0;
	bool found = false;
	for (int32 i = 0; items != nullptr && i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		for (bigtime_t edge : {item->start, item_end(item)}) {
			// The strict comparison skips an edge at the playhead itself, so repeated presses keep
			// moving: with edges 0, 40 and 100, time 100 gives 40.
			if (edge < time && (!found || edge > best)) {
				best = edge;
				found = true;
			}
		}
	}
	return std::max<bigtime_t>(0, best);
}

bigtime_t next_item_edge(const EventList* items, bigtime_t time)
{
	bigtime_t best = time;
	bool found = false;
	for (int32 i = 0; items != nullptr && i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		for (bigtime_t edge : {item->start, item_end(item)}) {
			if (edge > time && (!found || edge < best)) {
				best = edge;
				found = true;
			}
		}
	}
	return best;
}

bool playhead_for_key(uint32 key, bool shift, bigtime_t time, const EventList* items,
	bigtime_t* result)
{
	bigtime_t to;
	switch (key) {
		case B_HOME: to = 0; break;
		case B_END: to = edit_end(items); break;
		case B_LEFT_ARROW: to = shift ? previous_item_edge(items, time) : previous_frame_time(time); break;
		case B_RIGHT_ARROW: to = shift ? next_item_edge(items, time) : next_frame_time(time); break;
		default: return false;
	}
	*result = std::max<bigtime_t>(0, to);
	return true;
}

}  // namespace timeline
