// Where the keys move the timeline's playhead: Home to the start, End to the
// end of the edit, Left and Right one output frame, with Shift to the
// previous or next item edge. Pure functions over the items.
#pragma once

#include "platform/support/SupportDefs.h"

class EventList;

namespace timeline {

// The output frame times next to `time`: the latest before it and the
// earliest after it (frames of the render's grid, from 0). Never below 0.
bigtime_t previous_frame_time(bigtime_t time);
bigtime_t next_frame_time(bigtime_t time);

// The nearest item start or end before (after) `time`; 0 (`time`) when there
// is none.
bigtime_t previous_item_edge(const EventList* items, bigtime_t time);
bigtime_t next_item_edge(const EventList* items, bigtime_t time);

// The playhead after `key` (B_HOME, B_END, B_LEFT_ARROW, B_RIGHT_ARROW) from
// `time`, kept at 0 or after. False for any other key.
bool playhead_for_key(uint32 key, bool shift, bigtime_t time, const EventList* items,
	bigtime_t* result);

}  // namespace timeline
