// The edit's sound for playback on the timeline: the sound plan of the
// document's present version (the plan a render mixes, made again only when
// the version changes), played from a timeline time on a PlaybackSound, or
// as a short burst where the playhead is scrubbed to. Without a sound
// output it plays nothing and playback keeps to the system clock.
#pragma once

#include <memory>

#include "media/SoundMix.h"
#include "platform/support/SupportDefs.h"

class EditDocument;
class PlaybackSound;

// The length of a scrub's burst of sound.
constexpr bigtime_t kScrubBurstTime = 40000;

class TimelineSound {
public:
	explicit TimelineSound(const EditDocument& document);
	~TimelineSound();

	// Where the sound goes (null: nowhere), and what clips' sound is read with.
	void SetOutput(std::shared_ptr<PlaybackSound> sound,
		sound_opener opener = file_sound_opener());
	bool HasOutput() const { return fSound != nullptr; }

	// Plays the edit from timeline time `from` on, dropping whatever waited
	// to be heard; Elapsed() starts again from 0. False without an output.
	// `seamless`: the edit changed while it played, `from` is the time heard
	// now; the sound goes on without a gap (PlaybackSound::Play).
	bool Play(bigtime_t from, bool seamless = false);
	// Plays kScrubBurstTime of the edit at `at`, then silence.
	void Burst(bigtime_t at);
	// Silence at once.
	void Stop();
	// µs of sound heard since the last Play.
	bigtime_t Elapsed() const;

	// The plan of the present version, made when it is out of date.
	const sound_plan& Plan();

private:
	// The plan's sample at timeline time `time`.
	int64 SampleAt(bigtime_t time) const;

	const EditDocument& fDocument;
	std::shared_ptr<PlaybackSound> fSound;
	sound_opener fOpener;
	sound_plan fPlan;
	bigtime_t fOrigin = 0;  // the timeline time of the plan's first sample
	int64 fPlanVersion = -1;
};
