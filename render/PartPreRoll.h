// Where the render of a part of the frame grid has to begin so that its
// frames are those of the whole render: effects that keep something of the
// frames before (a kept frame, a random sequence, a frame count) run from
// their item's start, without writing what comes before the part.
#pragma once

#include "platform/support/SupportDefs.h"

class EventList;
class OutputTiming;
struct EventComposant;

// Whether the item's pictures depend on the frames it has already made.
bool keeps_earlier_frames(const EventComposant* item);

// The first frame to render for a part that begins at frame `first`: the
// earliest start of such a filter that runs at `first`, or of such a
// transition that runs at `first` or during the frames rendered before it.
int64 preroll_first(const EventList* list, const OutputTiming& timing, int64 first);
