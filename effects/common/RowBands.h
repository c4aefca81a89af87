// Splits the lines of a picture into bands for the slice pool: as many as
// the pool has threads, each of at least `minimum_lines` lines, every band
// but the first starting at a multiple of `alignment` lines.
#pragma once

#include <functional>
#include <vector>

#include "platform/support/SupportDefs.h"

struct row_band {
	uint32 first;
	uint32 end;
};

// The bands of `lines` lines; a single band (the whole) when the lines do
// not make two, when the pool has one thread or when single slices are forced.
std::vector<row_band> split_rows(uint32 lines, uint32 alignment, uint64 minimum_lines);

// Lines a band should hold at least so that handing it over costs little
// beside its work: about 131072 pixels of `width` (a 320x240 frame is one
// band; waking a worker takes tens of microseconds on a busy machine).
uint64 band_minimum_lines(uint32 width);
// For tests: bands of at least `pixels` pixels; 0 goes back to the default.
void set_band_pixels(uint64 pixels);

// Runs band(i, bands[i]) for every band on the shared slice pool and
// returns when all have finished.
void run_bands(const std::vector<row_band>& bands,
	const std::function<void(int32 index, const row_band& band)>& band);
