/*
 * Turns a sound's peaks into vertical lines in view coordinates: the wanted columns are clipped to
 * the waveform area, their levels fetched in one call, then scaled around the area's middle.
 */
#include "ui/WaveformGeometry.h"

#include <algorithm>
#include <cmath>

namespace timeline {

BRect waveform_area(BRect item)
{
	return BRect(item.left + 1, std::floor((item.top + item.bottom) / 2), item.right - 1,
		item.bottom - 1);
}

std::vector<waveform_line> waveform_lines(const SoundPeaks& peaks, BRect item,
	bigtime_t sourceBegin, double scale, float fromX, float toX)
{
	std::vector<waveform_line> lines;
	const BRect area = waveform_area(item);
	// A scale of zero would break the division below, and an item under two pixels wide leaves no
	// valid area.
	if (peaks.Empty() || scale <= 0 || !area.IsValid())
		return lines;
	const float first = std::max(area.left, std::ceil(fromX));
	const float last = std::min(area.right, std::floor(toX));
	if (first > last)
		return lines;
	// Column x covers the sound from the item's left edge on.
	const double perColumn = 1000000.0 / scale;
	// At scale 50 a column covers 20000 microseconds; with `first` 11 pixels right of the item's
	// left edge, reading starts 220000 after `sourceBegin`.
	const bigtime_t from = sourceBegin + bigtime_t(std::llround((first - item.left) * perColumn));
	const int32 columns = int32(last - first) + 1;
	const auto levels = column_peaks(peaks, from, perColumn, columns);
	const float middle = (area.top + area.bottom) / 2;
	const float half = (area.bottom - area.top) / 2;
	for (int32 i = 0; i < columns; i++) {
		const auto [low, high] = levels[size_t(i)];
		if (low == 0 && high == 0)
			continue;
		// View y grows downward, so the high level gives the upper end.
		const float top = std::round(middle - std::clamp(high, -1.0f, 1.0f) * half);
		const float bottom = std::round(middle - std::clamp(low, -1.0f, 1.0f) * half);
		lines.push_back({first + float(i), std::min(top, bottom), std::max(top, bottom)});
	}
	return lines;
}

}  // namespace timeline
