// The sound of a render, mixed from its clips: what plays where (the plan,
// plain data) and the mixer that reads the clips' sound and sums it. Every
// position is an output sample counted from the render's first frame,
// computed from microsecond times by integer arithmetic, never accumulated.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/OutputFormat.h"
#include "platform/support/SupportDefs.h"

// Ramp at a clip's sound edges, so that a cut inside a sound does not click.
constexpr bigtime_t kSoundRampTime = 5000;

// Output sample of `time` µs after the render's first frame, to the nearest.
int64 sound_sample_at(bigtime_t time, int32 rate);
// Time of `samples` samples, to the nearest microsecond.
bigtime_t sound_time_of(int64 samples, int32 rate);
// Output sample where frame `frame` of a `fps` grid starts (rounded down):
// a render of n frames has sound_samples_for_frames(n) samples.
int64 sound_samples_for_frames(int64 frame, const frame_rate& fps, int32 rate);

// A linear rise of the level from 0 at `first` to 1 at `end` (a fall when
// `falls`); none when `end` is not after `first`.
struct sound_ramp {
	int64 first = 0, end = 0;
	bool falls = false;

	// The ramp's factor at sample `s` (1 before a rise's end or a fall's start).
	float At(int64 s) const;
};

// One clip's or sound's sound in the render.
struct sound_piece {
	std::string path;
	int track = 1;             // 1 or 2 for the video tracks, 3 for the audio track
	int64 first = 0, end = 0;  // output samples [first, end)
	bigtime_t source_begin = 0;  // the file's time at `first` (µs)
	float volume = 1.0f;       // 0 to 2; 0 when muted
	sound_ramp fade_in, fade_out;  // the audio track's fades
};

// Where the two video tracks' sound is cross-faded over [first, end): the main
// track from full to silent, the other from silent to full, linearly from
// `zero` to `full` (the samples of the transition's first and last picture,
// where its progress is 0 and 100 %).
struct sound_fade {
	int64 first = 0, end = 0;
	int64 zero = 0, full = 0;
	int main_track = 1;
};

struct sound_plan {
	int32 rate = 48000;
	int32 channels = 2;
	int64 length = 0;  // samples of the whole render
	std::vector<sound_piece> pieces;
	std::vector<sound_fade> fades;
};

// The level of `piece` at output sample `s`: its volume, the cross-fade of
// any fade over it (video tracks only), its fade in and out, and the ramps at its edges (at most kSoundRampTime,
// at most half the piece).
float sound_piece_gain(const sound_plan& plan, const sound_piece& piece, int64 s);

// What the mixer reads a clip's sound from.
class SoundSource {
public:
	virtual ~SoundSource() = default;
	virtual void Seek(bigtime_t time) = 0;
	// `count` samples of each channel into `planes`.
	virtual void Read(float* const* planes, int32 count) = 0;
	// Packets that could not be decoded since the last ResetDamage.
	virtual int64 Damaged() const { return 0; }
	virtual void ResetDamage() {}
};
// Opens a clip's sound: null and `error` set when it cannot be opened;
// `hasSound` false for a file without sound.
using sound_opener = std::function<std::unique_ptr<SoundSource>(const std::string& path,
	int32 rate, int32 channels, bool* hasSound, std::string* error)>;
// The opener on the movie files' own reader.
sound_opener file_sound_opener();

class SoundMixer {
public:
	explicit SoundMixer(sound_plan plan, sound_opener opener = file_sound_opener());
	~SoundMixer();

	const sound_plan& Plan() const { return fPlan; }
	int64 Position() const { return fPosition; }
	// Mixes the next `count` samples (at most to the plan's length) into
	// `planes`, the channels one after the other; gives how many.
	int32 Mix(float* planes, int32 count);

	// One line per clip whose sound could not be opened or decoded whole.
	std::vector<std::string> Warnings() const;

private:
	struct Playing;
	void Open(size_t index);

	sound_plan fPlan;
	sound_opener fOpener;
	int64 fPosition = 0;
	size_t fNext = 0;  // pieces (by first sample) not opened yet
	std::vector<size_t> fOrder;
	std::vector<std::unique_ptr<Playing>> fPlaying;
	// Sources whose piece ended, kept for a later piece of their file: a
	// cut back to a clip reads on instead of opening it again.
	std::vector<std::pair<std::string, std::unique_ptr<SoundSource>>> fIdle;
	std::vector<std::string> fUnopened;
	std::vector<std::pair<std::string, int64>> fDamage;  // path, packets
	std::vector<float> fScratch;
};

class BMediaTrack;

// Mixes `mixer`'s sound on to sample `end` (at most its plan's length) and
// writes it to the sound track `track` in blocks of `block`'s memory; the
// first failing write's status.
status_t write_mixed_sound(SoundMixer* mixer, BMediaTrack* track, int64 end,
	std::vector<float>* block);
