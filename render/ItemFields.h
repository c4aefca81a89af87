// The few item fields the render engine reads, in one place.
#pragma once

#include "model/EventComposant.h"

// 1 or 2 for a clip.
inline int item_track(const EventComposant* item)
{
	return item->kind == KIND_VIDEO2 ? 2 : 1;
}

// The end of the item on the timeline, saturated instead of wrapping.
inline bigtime_t item_end(const EventComposant* item)
{
	bigtime_t end;
	if (__builtin_add_overflow(item->start, item->duration, &end))
		return item->duration > 0 ? INT64_MAX : INT64_MIN;
	return end;
}
