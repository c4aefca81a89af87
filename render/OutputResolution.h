// The output format a render writes: the chosen one with "same as the first
// clip" replaced by that clip's display size, and sides the encoders take.
#pragma once

#include <string>

#include "model/ClipRecord.h"
#include "model/OutputFormat.h"

class EventList;

// The display size (pixel aspect applied) of the video track of the movie
// at `path`; an error line when it has none.
status_t clip_display_size(const std::string& path, int32* width, int32* height,
	std::string* error);

// `chosen` made ready to render: a 0 x 0 size becomes the display size of
// the first clip in start order (the earliest start, list order among equal
// starts), and each side is rounded down to an even number by
// encodable_side. An error line when that clip gives no size or the
// timeline has no clip. A clip file `known` (may be null) has facts for is
// not opened.
status_t resolve_output_format(const EventList* items, const output_format& chosen,
	output_format* resolved, std::string* error, const clip_facts_lookup* known = nullptr);
