// The band runner of the transition kinds.
#include "effects/common/RowBands.h"
#include "effects/transitions/TransitionDescription.h"

void run_transition_step(const transition_description& kind, const transition_frames& frames,
	uint32 state, const int32* values, transition_state& kept)
{
	if (kind.whole || frames.width == 0) {
		kind.step(frames, state, values, kept);
		return;
	}
	const std::vector<row_band> bands = split_rows(frames.height, 1, band_minimum_lines(frames.width));
	if (bands.size() < 2) {
		kind.step(frames, state, values, kept);
		return;
	}
	run_bands(bands, [&](int32, const row_band& band) {
		transition_frames part = frames;
		part.first_row = band.first;
		part.end_row = band.end;
		// The steps that run in bands keep nothing between frames.
		transition_state unused = kept;
		kind.step(part, state, values, unused);
	});
}
