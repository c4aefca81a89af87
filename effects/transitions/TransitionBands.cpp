// The band runner of the transition kinds.
#include "effects/common/RowBands.h"
#include "effects/transitions/TransitionDescription.h"

void run_transition_step(const transition_description& kind, const transition_frames& frames,
	uint32 state, const int32* values, transition_state& kept)
{
	if (frames.width == 0) {
		kind.step(frames, state, values, kept);
		return;
	}
	const std::vector<row_band> bands = split_rows(frames.height, 1, band_minimum_lines(frames.width));
	if (bands.size() < 2) {
		kind.step(frames, state, values, kept);
		return;
	}
	// A step moves what it keeps on the same way whatever rows it fills,
	// so every band starts from the kept state and the first band's result
	// is kept.
	std::vector<transition_state> states(bands.size(), kept);
	run_bands(bands, [&](int32 i, const row_band& band) {
		transition_frames part = frames;
		part.first_row = band.first;
		part.end_row = band.end;
		kind.step(part, state, values, states[size_t(i)]);
	});
	kept = states[0];
}
