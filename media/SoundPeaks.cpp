/*
 * Reduces a sound to the lowest and highest level of each block of samples, and answers what range
 * a pixel column of the waveform spans. Samples pass through FinestLevel in portions of any
 * length, then with_coarser_levels joins blocks by fours into further levels. column_peaks reads
 * from the one level that suits the zoom. Flattening writes all levels to bytes, and unflattening
 * accepts only bytes with the same key and the same progression of block sizes, so the two must
 * change together.
 */
#include "media/SoundPeaks.h"

#include "platform/mediafile/SoundReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr char kMagic[8] = {'K', 'P', 'E', 'A', 'K', 'S', '1', '\n'};
constexpr int32 kPeakRate = 48000;
// More levels than this would mean a sound of years.
constexpr uint32 kMaxLevels = 24;

int16 to_level(float v)
{
	// Clamped first, as a sample beyond full scale would not fit 16 bits: 1.5 gives 32767 instead
	// of 49151. Scaling by 32767 both ways brings -1 and 1 back exactly in from_level.
	return int16(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

float from_level(int16 v)
{
	return v / 32767.0f;
}

PeakLevel coarser(const PeakLevel& finer)
{
	PeakLevel level;
	level.samples_per_peak = finer.samples_per_peak * 4;
	// Rounded up, so that the tail of the sound keeps a block: 10 finer blocks make 3, the last
	// from blocks 8 and 9 alone.
	const size_t count = (finer.low.size() + 3) / 4;
	level.low.resize(count);
	level.high.resize(count);
	for (size_t i = 0; i < count; i++) {
		const size_t first = i * 4, end = std::min(first + 4, finer.low.size());
		level.low[i] = *std::min_element(finer.low.begin() + first, finer.low.begin() + end);
		level.high[i] = *std::max_element(finer.high.begin() + first, finer.high.begin() + end);
	}
	return level;
}

template <typename T>
void put(std::string& out, T value)
{
	out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
bool take(const std::string& in, size_t& at, T* value)
{
	if (in.size() - at < sizeof(T))
		return false;
	std::memcpy(value, in.data() + at, sizeof(T));
	at += sizeof(T);
	return true;
}

}  // namespace

bigtime_t SoundPeaks::Duration() const
{
	if (Empty() || sample_rate <= 0)
		return 0;
	const PeakLevel& finest = levels.front();
	// A partly filled last block counts as a full one: 300 samples at 48 kHz make 2 blocks, so the
	// result is 512 samples or 10666 µs.
	return bigtime_t(finest.low.size()) * finest.samples_per_peak * 1000000 / sample_rate;
}

namespace {

// The finest level, block by block, from sound handed over in any pieces.
class FinestLevel {
public:
	void Add(const float* samples, size_t count)
	{
		for (size_t i = 0; i < count; i++) {
			// fFill outlives the call, so a block may start in one portion and end in the next.
			// The first sample sets both limits; starting them at 0 would stretch a block that
			// lies wholly above zero down to it.
			if (fFill == 0) {
				fLow = samples[i];
				fHigh = samples[i];
			} else {
				fLow = std::min(fLow, samples[i]);
				fHigh = std::max(fHigh, samples[i]);
			}
			if (++fFill == kFinestPeakBlock)
				Close();
		}
	}

	PeakLevel Finish()
	{
		// Leftover samples make a last, shorter block. The level is moved out, so one object gives
		// its peaks once.
		if (fFill > 0)
			Close();
		fLevel.samples_per_peak = kFinestPeakBlock;
		return std::move(fLevel);
	}

private:
	void Close()
	{
		fLevel.low.push_back(to_level(fLow));
		fLevel.high.push_back(to_level(fHigh));
		fFill = 0;
	}

	PeakLevel fLevel;
	int64 fFill = 0;
	float fLow = 0, fHigh = 0;
};

SoundPeaks with_coarser_levels(PeakLevel finest, int32 rate, size_t maxCoarse)
{
	SoundPeaks peaks;
	peaks.sample_rate = rate;
	if (finest.low.empty())
		return peaks;
	peaks.levels.push_back(std::move(finest));
	// A minute at 48 kHz has 11250 blocks, then 2813, 704, 176 and 44, where a limit of 64 stops.
	// The limit is at least 1 because a single block joined again is still one block, and the loop
	// would run on to kMaxLevels.
	while (peaks.levels.back().low.size() > std::max<size_t>(maxCoarse, 1)
		&& peaks.levels.size() < kMaxLevels)
		peaks.levels.push_back(coarser(peaks.levels.back()));
	return peaks;
}

}  // namespace

SoundPeaks make_sound_peaks(const std::vector<float>& samples, int32 rate, size_t maxCoarse)
{
	FinestLevel finest;
	finest.Add(samples.data(), samples.size());
	return with_coarser_levels(finest.Finish(), rate, maxCoarse);
}

std::vector<std::pair<float, float>> column_peaks(const SoundPeaks& peaks, bigtime_t from,
	double perColumn, int32 columns)
{
	std::vector<std::pair<float, float>> out(std::max<int32>(columns, 0), {0.0f, 0.0f});
	if (peaks.Empty() || perColumn <= 0 || peaks.sample_rate <= 0)
		return out;
	// The coarsest level whose blocks are no wider than a column.
	const double samplesPerColumn = perColumn * peaks.sample_rate / 1e6;
	size_t pick = 0;
	// A column of 0.1 s at 48 kHz holds 4800 samples, so blocks of 4096 are taken, not 16384. When
	// even the finest blocks are wider than a column, pick stays 0 and neighbouring columns share
	// a block.
	while (pick + 1 < peaks.levels.size()
		&& double(peaks.levels[pick + 1].samples_per_peak) <= samplesPerColumn)
		pick++;
	const PeakLevel& level = peaks.levels[pick];
	const double blocksPerMicro = peaks.sample_rate / 1e6 / double(level.samples_per_peak);
	const int64 blockCount = int64(level.low.size());
	for (int32 c = 0; c < columns; c++) {
		const double start = (double(from) + c * perColumn) * blocksPerMicro;
		const double end = (double(from) + (c + 1) * perColumn) * blocksPerMicro;
		// A hair's tolerance, so a column that ends on a block's edge does
		// not take the next block in by rounding.
		int64 first = int64(std::floor(start + 1e-6));
		int64 last = std::max(int64(std::ceil(end - 1e-6)), first + 1);  // at least one block
		// Clamped only after `last` is known: a column wholly before the sound then has `last` at
		// 0 or less and stays empty. Clamping earlier would give it block 0.
		first = std::max<int64>(first, 0);
		last = std::min(last, blockCount);
		if (first >= last)
			continue;
		int16 low = level.low[first], high = level.high[first];
		for (int64 b = first + 1; b < last; b++) {
			low = std::min(low, level.low[b]);
			high = std::max(high, level.high[b]);
		}
		out[c] = {from_level(low), from_level(high)};
	}
	return out;
}

bool compute_sound_peaks(const std::string& path, SoundPeaks* peaks)
{
	SoundReader reader(path.c_str(), kPeakRate, 1);
	if (reader.InitCheck() != B_OK)
		return false;
	*peaks = SoundPeaks();
	// Set before the sound is looked for, so a file without sound yields true with a rate and no
	// levels.
	peaks->sample_rate = kPeakRate;
	if (!reader.HasSound())
		return true;
	// In pieces, so an hour of sound takes no more memory than its peaks.
	const int64 total = reader.Duration() * kPeakRate / 1000000;
	constexpr int32 kStep = 1 << 16;
	std::vector<float> piece(kStep);
	FinestLevel finest;
	for (int64 at = 0; at < total; at += kStep) {
		const int32 count = int32(std::min<int64>(kStep, total - at));
		float* planes[] = {piece.data()};
		reader.Read(planes, count);
		finest.Add(piece.data(), size_t(count));
	}
	*peaks = with_coarser_levels(finest.Finish(), kPeakRate, 64);
	return true;
}

std::string flatten_sound_peaks(const SoundPeaks& peaks, const std::string& key)
{
	std::string out(kMagic, sizeof kMagic);
	// Numbers go out as they lie in memory, so their order and widths must match the takes in
	// unflatten_sound_peaks.
	put(out, uint32(key.size()));
	out += key;
	put(out, int32(peaks.sample_rate));
	put(out, uint32(peaks.levels.size()));
	for (const PeakLevel& level : peaks.levels) {
		put(out, int64(level.samples_per_peak));
		put(out, uint64(level.low.size()));
		out.append(reinterpret_cast<const char*>(level.low.data()), level.low.size() * sizeof(int16));
		out.append(reinterpret_cast<const char*>(level.high.data()), level.high.size() * sizeof(int16));
	}
	return out;
}

bool unflatten_sound_peaks(const std::string& bytes, const std::string& key, SoundPeaks* peaks)
{
	if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
		return false;
	size_t at = sizeof kMagic;
	uint32 keySize = 0;
	if (!take(bytes, at, &keySize) || bytes.size() - at < keySize
		|| bytes.compare(at, keySize, key) != 0 || keySize != key.size())
		return false;
	at += keySize;
	SoundPeaks read;
	uint32 levelCount = 0;
	if (!take(bytes, at, &read.sample_rate) || !take(bytes, at, &levelCount)
		|| levelCount > kMaxLevels || read.sample_rate <= 0)
		return false;
	// Levels must run 256, 1024, 4096 and so on, as coarser makes them. With kMaxLevels levels the
	// product ends at 2^56, within int64.
	int64 expected = kFinestPeakBlock;
	for (uint32 i = 0; i < levelCount; i++) {
		PeakLevel level;
		uint64 count = 0;
		// A block takes 4 bytes, 2 for its low and 2 for its high. The count is held against the
		// bytes left before the vectors are resized, by a division that cannot overflow as count *
		// 4 could.
		if (!take(bytes, at, &level.samples_per_peak) || !take(bytes, at, &count)
			|| level.samples_per_peak != expected || count > (bytes.size() - at) / (2 * sizeof(int16)))
			return false;
		level.low.resize(count);
		level.high.resize(count);
		std::memcpy(level.low.data(), bytes.data() + at, count * sizeof(int16));
		at += count * sizeof(int16);
		std::memcpy(level.high.data(), bytes.data() + at, count * sizeof(int16));
		at += count * sizeof(int16);
		read.levels.push_back(std::move(level));
		expected *= 4;
	}
	// Bytes left over fail the read too. `peaks` is assigned only past this point, so a failure
	// leaves the caller's peaks alone.
	if (at != bytes.size())
		return false;
	*peaks = std::move(read);
	return true;
}
