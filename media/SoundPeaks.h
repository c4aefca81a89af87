// A clip's waveform: the lowest and highest level of its sound in blocks of
// samples, at several resolutions, so that the timeline draws min/max per
// pixel column at any zoom from the nearest finer resolution. Levels are
// of the mix of the channels, in -1..1, kept as 16-bit numbers.
#pragma once

#include "platform/support/SupportDefs.h"

#include <string>
#include <utility>
#include <vector>

struct PeakLevel {
	int64 samples_per_peak = 0;
	std::vector<int16> low;   // one per block
	std::vector<int16> high;
};

struct SoundPeaks {
	int32 sample_rate = 0;
	std::vector<PeakLevel> levels;  // finest first, each 4x coarser

	bool Empty() const { return levels.empty() || levels.front().low.empty(); }
	// µs of sound the finest level covers.
	bigtime_t Duration() const;
};

// The finest level has blocks of this many samples; each further level
// joins four blocks of the one before.
constexpr int64 kFinestPeakBlock = 256;

// Peaks of `samples` (mono, at `rate`): the finest level, then coarser ones
// until a level has no more than `maxCoarse` blocks.
SoundPeaks make_sound_peaks(const std::vector<float>& samples, int32 rate, size_t maxCoarse = 64);

// Min/max per pixel column for `columns` columns, column i covering
// [from + i * perColumn, from + (i + 1) * perColumn) µs; from the coarsest
// level still finer than a column. Columns outside the sound are (0, 0).
std::vector<std::pair<float, float>> column_peaks(const SoundPeaks& peaks, bigtime_t from,
	double perColumn, int32 columns);

// The peaks of a file's sound, decoded at 48 kHz mono; empty without sound.
// Returns false when the file cannot be read.
bool compute_sound_peaks(const std::string& path, SoundPeaks* peaks);

// The peak file form: a header with what identifies the clip (its path, size
// and modification time), then the levels. Reading checks every field.
std::string flatten_sound_peaks(const SoundPeaks& peaks, const std::string& key);
bool unflatten_sound_peaks(const std::string& bytes, const std::string& key, SoundPeaks* peaks);
