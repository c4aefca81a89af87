/*
 * Cuts a picture's lines into contiguous bands and runs a callback on each through the shared
 * slice pool. A caller takes a minimum height from band_minimum_lines, passes it to split_rows and
 * hands the bands to run_bands.
 */
#include "effects/common/RowBands.h"

#include <algorithm>
#include <atomic>

#include "platform/kernel/SlicePool.h"

std::vector<row_band> split_rows(uint32 lines, uint32 alignment, uint64 minimum_lines)
{
	const uint32 step = std::max<uint32>(alignment, 1);
	// Groups of `step` lines, the last one possibly shorter.
	const uint64 groups = (uint64(lines) + step - 1) / step;
	const uint64 group_minimum = std::max<uint64>((minimum_lines + step - 1) / step, 1);
	const int32 count = SlicePool::Shared().SlicesFor(groups, group_minimum);
	std::vector<row_band> bands;
	bands.reserve(size_t(count));
	for (int32 i = 0; i < count; i++) {
		// Scaling by i / count before multiplying by `step` keeps bands adjacent and aligned. With
		// 100 lines, step 8 and two bands, 13 groups split into 0..48 and 48..100, the end being
		// cut from 104.
		const uint64 first = groups * uint64(i) / uint64(count) * step;
		const uint64 end = groups * uint64(i + 1) / uint64(count) * step;
		bands.push_back({uint32(first), uint32(std::min<uint64>(end, lines))});
	}
	if (bands.empty())
		bands.push_back({0, lines});
	return bands;
}

namespace {

constexpr uint64 kBandPixels = 131072;
std::atomic<uint64> sBandPixels{kBandPixels};

}  // namespace

uint64 band_minimum_lines(uint32 width)
{
	const uint64 pixels = sBandPixels.load(std::memory_order_relaxed);
	// Rounds up: 131072 pixels at width 320 need 410 lines.
	return width == 0 ? 1 : std::max<uint64>((pixels + width - 1) / width, 1);
}

void set_band_pixels(uint64 pixels)
{
	sBandPixels.store(pixels == 0 ? kBandPixels : pixels, std::memory_order_relaxed);
}

void run_bands(const std::vector<row_band>& bands,
	const std::function<void(int32 index, const row_band& band)>& band)
{
	if (bands.size() == 1) {
		band(0, bands[0]);
		return;
	}
	SlicePool::Shared().Run(int32(bands.size()), [&](int32 i) { band(i, bands[size_t(i)]); });
}
