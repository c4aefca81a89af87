// The band runner of the filter kinds.
#include <algorithm>
#include <cstring>

#include "effects/common/RowBands.h"
#include "effects/filters/FilterDescription.h"

// A band's copy of its rows and the rows around them, and the state its
// step may use (the scratch of the kinds that keep one).
struct filter_band_space {
	std::vector<uint32> rows;
	filter_state state;
};

filter_state::filter_state() = default;
filter_state::~filter_state() = default;
filter_state::filter_state(filter_state&&) = default;
filter_state& filter_state::operator=(filter_state&&) = default;

namespace {

// Band `band` of the lines of `frame` as a frame of its own: its words up
// to the next band (the last to the frame's last word) and its part of
// the frame's height.
filter_band band_of(const filter_frame& frame, const row_band& band, uint32 lines)
{
	const size_t first = size_t(band.first) * frame.width;
	const size_t end = band.end >= lines ? frame.count : std::min(frame.count, size_t(band.end) * frame.width);
	const uint32 height = frame.height > band.first
		? (band.end >= lines ? frame.height - band.first : std::min(frame.height, band.end) - band.first)
		: 0;
	return {{frame.pixels + first, end - first, frame.width, height}, first, band.first, band.end};
}

filter_band_space& band_space(filter_state& state, int32 index)
{
	if (state.bands.size() <= size_t(index))
		state.bands.resize(size_t(index) + 1);
	if (!state.bands[size_t(index)])
		state.bands[size_t(index)] = std::make_unique<filter_band_space>();
	return *state.bands[size_t(index)];
}

// The kinds that read the rows around a pixel: each band copies its rows
// and `halo` rows on either side (as far as the frame goes) while nothing
// is written, then runs the step on its copy and puts its own rows back.
void run_halo_bands(const filter_description& kind, const filter_frame& frame, int32* values,
	filter_state& state, const std::vector<row_band>& bands, uint32 rows, uint64 halo)
{
	for (size_t i = 0; i < bands.size(); i++)
		band_space(state, int32(i));
	auto reach = [&](const row_band& band) {
		const uint32 top = uint32(band.first > halo ? band.first - halo : 0);
		const uint32 bottom = uint32(std::min<uint64>(uint64(band.end) + halo, rows));
		return row_band{top, bottom};
	};
	const size_t width = frame.width;
	run_bands(bands, [&](int32 i, const row_band& band) {
		const row_band copy = reach(band);
		std::vector<uint32>& space = state.bands[size_t(i)]->rows;
		space.resize(size_t(copy.end - copy.first) * width);
		memcpy(space.data(), frame.pixels + copy.first * width, space.size() * sizeof(uint32));
	});
	run_bands(bands, [&](int32 i, const row_band& band) {
		const row_band copy = reach(band);
		filter_band_space& space = *state.bands[size_t(i)];
		const filter_frame part{space.rows.data(), space.rows.size(), frame.width,
			copy.end - copy.first};
		kind.step(part, values, space.state);
		memcpy(frame.pixels + band.first * width, space.rows.data() + (band.first - copy.first) * width,
			size_t(band.end - band.first) * width * sizeof(uint32));
	});
}

}  // namespace

void run_filter_step(const filter_description& kind, const filter_frame& frame, int32* values,
	filter_state& state)
{
	const filter_bands& how = kind.bands;
	if (how.kind == BANDS_WHOLE || kind.memory_bound || frame.width == 0 || frame.pixels == nullptr) {
		kind.step(frame, values, state);
		return;
	}
	const uint32 alignment = how.alignment != nullptr ? how.alignment(values) : 1;
	if (how.kind == BANDS_HALO) {
		const uint32 rows = whole_rows(frame);
		const uint64 halo = how.halo(values);
		// Bands at least as tall as their halo, or the copies cost more
		// than the bands gain.
		const std::vector<row_band> bands = split_rows(rows, alignment,
			std::max<uint64>(band_minimum_lines(frame.width), 2 * halo));
		if (bands.size() < 2) {
			kind.step(frame, values, state);
			return;
		}
		run_halo_bands(kind, frame, values, state, bands, rows, halo);
		return;
	}
	// Lines that hold any of the frame's words.
	const uint64 lines64 = (uint64(frame.count) + frame.width - 1) / frame.width;
	const uint32 lines = uint32(std::min<uint64>(lines64, UINT32_MAX));
	const std::vector<row_band> bands = split_rows(lines, alignment, band_minimum_lines(frame.width));
	if (bands.size() < 2 || lines64 > UINT32_MAX) {
		kind.step(frame, values, state);
		return;
	}
	if (how.kind == BANDS_PIXELS) {
		run_bands(bands, [&](int32, const row_band& band) {
			kind.step(band_of(frame, band, lines).frame, values, state);
		});
		return;
	}
	if (how.before != nullptr)
		how.before(frame, values, state);
	run_bands(bands, [&](int32, const row_band& band) {
		how.band(frame, band_of(frame, band, lines), values, state);
	});
	if (how.after != nullptr)
		how.after(state);
}
