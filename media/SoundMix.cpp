/*
 * Mixes the sound pieces of a plan into blocks of float samples, one plane per channel. SoundMixer
 * orders the pieces by first sample; Mix opens those that begin before the block's end, adds what
 * the playing sources deliver, weighted by sound_piece_gain, and limits the sum. Each call
 * continues at fPosition, where the last one ended, so sources are read straight on without a new
 * seek. Finished sources wait in fIdle for a later piece of the same file.
 */
#include "media/SoundMix.h"

#include <algorithm>
#include <map>

#include "platform/mediafile/SoundReader.h"
#include "platform/support/Errors.h"

namespace {

// a * b / c rounded down, without overflow for the values a render meets.
int64 mul_div_floor(int64 a, int64 b, int64 c)
{
	__int128 product = __int128(a) * b;
	// Division truncates towards zero, so an inexact negative quotient is lowered by one: -7 * 1 /
	// 2 gives -3 here and -4 in the end.
	__int128 q = product / c;
	if ((product % c != 0) && ((product < 0) != (c < 0)))
		q--;
	return int64(q);
}

class FileSound : public SoundSource {
public:
	FileSound(const std::string& path, int32 rate, int32 channels)
		: fReader(path.c_str(), rate, channels) {}
	SoundReader& Reader() { return fReader; }
	void Seek(bigtime_t time) override { fReader.Seek(time); }
	void Read(float* const* planes, int32 count) override { fReader.Read(planes, count); }
	int64 Damaged() const override { return fReader.DamagedPackets() - fCounted; }
	void ResetDamage() override { fCounted = fReader.DamagedPackets(); }

private:
	SoundReader fReader;
	// The reader's total at the last ResetDamage; Damaged reports only what came after it, so a
	// reused source does not count the same packets twice.
	int64 fCounted = 0;
};

}  // namespace

// a * b / c to the nearest (halves up): twice the quotient, rounded down,
// halved with its last bit carried.
static int64 mul_div_round(int64 a, int64 b, int64 c)
{
	// For 5 / 2, twice is 5 and the result 2 + 1 = 3; for -5 / 2, twice is -5 and the result -3 +
	// 1 = -2.
	const int64 twice = mul_div_floor(2 * a, b, c);
	return (twice >> 1) + (twice & 1);
}

int64 sound_sample_at(bigtime_t time, int32 rate)
{
	return mul_div_round(time, rate, 1000000);
}

bigtime_t sound_time_of(int64 samples, int32 rate)
{
	return mul_div_round(samples, 1000000, rate);
}

int64 sound_samples_for_frames(int64 frame, const frame_rate& fps, int32 rate)
{
	// Counted from frame 0 each time, so rounding does not add up: at 30000/1001 frames per second
	// and 48000 Hz, frames 1 and 2 start at samples 1601 and 3203.
	return mul_div_floor(frame, int64(rate) * fps.den, fps.num);
}

float sound_ramp::At(int64 s) const
{
	// An empty ramp leaves the gain alone, even a falling one. Otherwise the clamp holds the end
	// values outside the ramp.
	if (end <= first)
		return 1.0f;
	const float p = std::clamp(float(double(s - first) / double(end - first)), 0.0f, 1.0f);
	return falls ? 1.0f - p : p;
}

float sound_piece_gain(const sound_plan& plan, const sound_piece& piece, int64 s)
{
	if (s < piece.first || s >= piece.end)
		return 0.0f;
	float gain = piece.volume * piece.fade_in.At(s) * piece.fade_out.At(s);
	for (const sound_fade& fade : plan.fades) {
		// The audio track's sound takes no part in the video tracks' cross-fades.
		if (piece.track != 1 && piece.track != 2)
			continue;
		if (s < fade.first || s >= fade.end)
			continue;
		// Progress is measured from zero to full, separately from the range first to end in which
		// the fade applies. With zero at 0 and full at 100, sample 25 gives the main track 0.75
		// and the other 0.25.
		const int64 span = fade.full - fade.zero;
		const float p = span <= 0 ? 1.0f
			: std::clamp(float(double(s - fade.zero) / double(span)), 0.0f, 1.0f);
		gain *= piece.track == fade.main_track ? 1.0f - p : p;
	}
	// A short ramp at both edges of the piece, at most half its length so the two do not overlap.
	// With a ramp of 3 samples the piece starts at 1/4, 2/4, 3/4 and then its full gain.
	const int64 ramp = std::min<int64>(sound_sample_at(kSoundRampTime, plan.rate),
		(piece.end - piece.first) / 2);
	if (ramp > 0) {
		const int64 in = s - piece.first, out = piece.end - 1 - s;
		const int64 edge = std::min(in, out);
		if (edge < ramp)
			gain *= float(edge + 1) / float(ramp + 1);
	}
	return gain;
}

sound_opener file_sound_opener()
{
	return [](const std::string& path, int32 rate, int32 channels, bool* hasSound,
		std::string* error) -> std::unique_ptr<SoundSource> {
		auto source = std::make_unique<FileSound>(path, rate, channels);
		const status_t status = source->Reader().InitCheck();
		if (status != B_OK) {
			*error = strerror_status(status);
			return nullptr;
		}
		*hasSound = source->Reader().HasSound();
		return source;
	};
}

// Sources kept open for later pieces of their files.
constexpr size_t kIdleSources = 4;

struct SoundMixer::Playing {
	size_t piece;
	std::unique_ptr<SoundSource> source;
};

SoundMixer::SoundMixer(sound_plan plan, sound_opener opener)
	: fPlan(std::move(plan)), fOpener(std::move(opener))
{
	for (size_t i = 0; i < fPlan.pieces.size(); i++)
		fOrder.push_back(i);
	// Sorted so that Mix can stop at the first piece beyond its block; pieces with equal starts
	// keep the plan's order.
	std::stable_sort(fOrder.begin(), fOrder.end(), [this](size_t a, size_t b) {
		return fPlan.pieces[a].first < fPlan.pieces[b].first;
	});
}

SoundMixer::~SoundMixer() = default;

void SoundMixer::Open(size_t index)
{
	const sound_piece& piece = fPlan.pieces[index];
	// Mix has already moved fNext on, so a piece skipped here is not tried again.
	if (piece.end <= fPosition || piece.volume <= 0.0f)
		return;
	bool hasSound = false;
	std::string error;
	std::unique_ptr<SoundSource> source;
	for (auto idle = fIdle.begin(); idle != fIdle.end(); ++idle) {
		if (idle->first == piece.path) {
			source = std::move(idle->second);
			fIdle.erase(idle);
			// Only sources with sound get into fPlaying, and from there into fIdle.
			hasSound = true;
			break;
		}
	}
	if (source == nullptr)
		source = fOpener(piece.path, fPlan.rate, fPlan.channels, &hasSound, &error);
	if (source == nullptr) {
		const std::string line = "the sound of " + piece.path + " cannot be read (" + error
			+ "): its picture plays without it";
		if (std::find(fUnopened.begin(), fUnopened.end(), line) == fUnopened.end())
			fUnopened.push_back(line);
		return;
	}
	if (!hasSound)
		return;
	// Joining late (a mix that starts inside the piece): from that point on.
	const int64 from = std::max(piece.first, fPosition);
	// A reused source still stands where its last piece ended, so it needs the seek as much as a
	// new one.
	source->Seek(piece.source_begin + sound_time_of(from - piece.first, fPlan.rate));
	fPlaying.push_back(std::make_unique<Playing>(Playing{index, std::move(source)}));
}

int32 SoundMixer::Mix(float* planes, int32 count)
{
	// The planes are packed by this shortened count, which is returned: with 1000 samples asked
	// for and 300 left, the second channel starts at planes + 300.
	count = int32(std::clamp<int64>(fPlan.length - fPosition, 0, count));
	const int32 channels = fPlan.channels;
	std::fill(planes, planes + size_t(count) * channels, 0.0f);
	if (count == 0)
		return 0;
	const int64 end = fPosition + count;
	while (fNext < fOrder.size() && fPlan.pieces[fOrder[fNext]].first < end)
		Open(fOrder[fNext++]);
	fScratch.resize(size_t(count) * channels);
	std::vector<float*> scratch(static_cast<size_t>(channels));
	for (int32 c = 0; c < channels; c++)
		scratch[size_t(c)] = fScratch.data() + size_t(c) * count;
	for (auto it = fPlaying.begin(); it != fPlaying.end();) {
		Playing& playing = **it;
		const sound_piece& piece = fPlan.pieces[playing.piece];
		const int64 from = std::max(piece.first, fPosition);
		const int64 to = std::min(piece.end, end);
		if (to > from) {
			const int32 n = int32(to - from);
			playing.source->Read(scratch.data(), n);
			for (int64 s = from; s < to; s++) {
				const float gain = sound_piece_gain(fPlan, piece, s);
				const size_t at = size_t(s - fPosition);
				for (int32 c = 0; c < channels; c++)
					planes[size_t(c) * count + at] += gain * scratch[size_t(c)][s - from];
			}
		}
		if (piece.end <= end) {
			// Kept for a later piece of the file (the damage it counted so
			// far is counted now; the source counts on from there).
			if (playing.source->Damaged() > 0)
				fDamage.emplace_back(piece.path, playing.source->Damaged());
			playing.source->ResetDamage();
			fIdle.emplace_back(piece.path, std::move(playing.source));
			// The front has waited longest, so a fifth idle source pushes that one out.
			if (fIdle.size() > kIdleSources)
				fIdle.erase(fIdle.begin());
			it = fPlaying.erase(it);
		} else {
			++it;
		}
	}
	// Limited at full scale: a loud sum never wraps around.
	for (size_t i = 0; i < size_t(count) * channels; i++)
		planes[i] = std::clamp(planes[i], -1.0f, 1.0f);
	fPosition = end;
	return count;
}

std::vector<std::string> SoundMixer::Warnings() const
{
	std::vector<std::string> lines = fUnopened;
	std::map<std::string, int64> damaged;
	for (const auto& [path, packets] : fDamage)
		damaged[path] += packets;
	// Sources still playing have not been entered in fDamage yet; adding them here gives correct
	// totals in the middle of a mix too.
	for (const auto& playing : fPlaying) {
		if (playing->source->Damaged() > 0)
			damaged[fPlan.pieces[playing->piece].path] += playing->source->Damaged();
	}
	for (const auto& [path, packets] : damaged) {
		lines.push_back(std::to_string(packets) + " packets of sound of " + path
			+ " could not be decoded (played silent)");
	}
	return lines;
}
