// Where a clip item's waveform is drawn: the lower half of the item, under
// its label, one vertical line per pixel column from the lowest to the
// highest level of the sound that column covers at the zoom. Pure.
#pragma once

#include <vector>

#include "media/SoundPeaks.h"
#include "platform/interface/Rect.h"

namespace timeline {

// The part of the item rectangle `item` the waveform takes: inside its
// outline, from the middle down.
BRect waveform_area(BRect item);

struct waveform_line {
	float x, top, bottom;

	bool operator==(const waveform_line&) const = default;
};

// The lines of the waveform of a clip drawn in `item` at `scale` pixels per
// second whose sound starts at `sourceBegin` in its file, for the columns
// between `fromX` and `toX` (view coordinates, both included). Columns where
// the sound is silent or has ended draw nothing.
std::vector<waveform_line> waveform_lines(const SoundPeaks& peaks, BRect item,
	bigtime_t sourceBegin, double scale, float fromX, float toX);

}  // namespace timeline
