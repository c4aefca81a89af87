// How a render splits into parts of its frame grid, for rendering them on
// several machines and joining them afterwards.
#pragma once

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

class EventList;
class OutputTiming;

// Frames first .. end - 1 of the whole render.
struct frame_span {
	int64 first = 0;
	int64 end = 0;

	int64 Count() const { return end - first; }
	bool operator==(const frame_span&) const = default;
};

// Splits frames [0, total) into at most `parts` spans of equal length, each
// at least `shortest` frames (fewer parts when the render is too short for
// that; one when it is shorter than `shortest`). An edge moves to the
// nearest of `cuts` (frame indices) within a tenth of a part's length, when
// the parts on both sides stay at least `shortest` long.
std::vector<frame_span> plan_parts(int64 total, int32 parts, int64 shortest,
	const std::vector<int64>& cuts);

// The plan of a timeline's render at `timing`: parts of at least one second,
// edges moved to the frames where items start or end.
std::vector<frame_span> plan_timeline(const EventList* timeline, const OutputTiming& timing,
	int64 total, int32 parts);

// "A:B" and its reading; B above A, A from 0.
std::string span_text(const frame_span& span);
bool parse_span(const std::string& text, frame_span* span);
