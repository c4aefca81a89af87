// Playback's sound: the edit's mix from the playhead on, made by the same
// mixer as a render's and fed to a sound player by a thread of its own. The
// sound heard is playback's clock: pictures follow Elapsed().
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "media/SoundMix.h"
#include "platform/media/SoundPlayer.h"

// `plan` as heard from its sample `start` on: every position moved by
// `start` (a negative start puts that much silence first), pieces that end
// before it dropped, a piece under way cut there, so that it comes in on the
// short ramp every piece starts with; without `cut`, a piece under way goes
// on as it was, at the render's level from the first sample.
sound_plan sound_plan_from(const sound_plan& plan, int64 start, bool cut = true);

class PlaybackSound {
public:
	explicit PlaybackSound(std::unique_ptr<BSoundOutput> output, sound_format format = {});
	~PlaybackSound();

	PlaybackSound(const PlaybackSound&) = delete;
	PlaybackSound& operator=(const PlaybackSound&) = delete;

	// Plays `plan` from its sample `start`, dropping whatever still waits to
	// be heard. With a `length` (samples), only that much is played and then
	// nothing (a scrub's burst); without, the end of the edit is followed by
	// silence, so the clock runs on. `seamless` (a change of the edit while
	// it plays, `start` the sample heard now): what waits plays on until the
	// new mix is there, which then goes on from the sample the output has
	// reached, so there is neither silence nor a repeat between the two.
	void Play(const sound_plan& plan, int64 start, int64 length = -1,
		const sound_opener& opener = file_sound_opener(), bool seamless = false);
	// Stops feeding and drops what waits: silence at once.
	void Stop();
	bool Playing() const { return fFeeder.joinable(); }

	// µs of sound heard since the last Play.
	bigtime_t Elapsed() const;
	const sound_format& Format() const { return fPlayer.Format(); }
	BSoundPlayer& Player() { return fPlayer; }
	// The mixer's lines (a clip whose sound could not be read), of the last
	// Play that has ended.
	std::vector<std::string> Warnings() const;

private:
	void Feed(std::unique_ptr<SoundMixer> mixer, int64 length, bool seamless, int64 heardAtPlay);
	// Ends the feeder; what it queued stays.
	void StopFeeding();

	BSoundPlayer fPlayer;
	std::thread fFeeder;
	std::atomic<bool> fQuit{false};
	std::atomic<int64> fStart{0};  // the player's position where this Play began
	mutable std::mutex fLock;
	std::condition_variable fWake;
	std::vector<std::string> fWarnings;
};
