// A sound player: the program hands it buffers of float samples; an output
// (a sound device, or a stand-in that consumes at the real-time rate, or a
// recorder for tests) pulls them in its own time. Handing buffers over never
// blocks: what does not fit is refused and handed again later. The frames the
// output has played are the playback clock that pictures follow.
#pragma once

#include "platform/support/SupportDefs.h"

#include <atomic>
#include <memory>
#include <vector>

struct sound_format {
	int32 frame_rate = 48000;
	int32 channel_count = 2;
};

class BSoundOutput;

class BSoundPlayer {
public:
	// `queueFrames`: how much may wait between the program and the output.
	BSoundPlayer(const sound_format& format, std::unique_ptr<BSoundOutput> output,
		int32 queueFrames = 9600);
	~BSoundPlayer();

	BSoundPlayer(const BSoundPlayer&) = delete;
	BSoundPlayer& operator=(const BSoundPlayer&) = delete;

	const sound_format& Format() const { return fFormat; }

	status_t Start();
	void Stop();
	bool IsPlaying() const { return fPlaying; }

	// Copies up to `frames` frames of planar samples (one pointer per channel)
	// into the queue; returns how many it took. Call from one thread only.
	int32 PlayBuffer(const float* const* channels, int32 frames);
	// Hands over `frames` frames in place of whatever still waits in the
	// queue: the output plays on what waits until it next fills, then goes
	// straight to these, so it never runs dry in between. Takes as many as
	// there is room for beside what waits. Call from PlayBuffer's thread.
	int32 ReplaceQueued(const float* const* channels, int32 frames);
	// Room in the queue for PlayBuffer, in frames; what waits in it to be
	// heard (less what a flush or a replacement drops).
	int32 FramesFree() const;
	int32 FramesQueued() const;
	// Frames ever handed over, and ever taken by the output.
	int64 FramesHandedOver() const { return fWritten.load(std::memory_order_acquire); }
	int64 FramesTaken() const { return fRead.load(std::memory_order_acquire); }
	// Drops what waits in the queue (a seek, a stop). Returns the position
	// (in frames ever handed over) where the next buffer handed over starts;
	// the clock passes the dropped frames at once.
	int64 Flush();

	// Where the output is in what was handed over: the frames heard so far,
	// dropped ones counted. Stops while the queue is dry, so pictures timed
	// by it wait for the sound.
	int64 FramesPlayed() const;
	// The same as microseconds of sound.
	bigtime_t CurrentTime() const;
	// How often the output asked for more than the queue held.
	int64 Underruns() const { return fUnderruns.load(); }
	// The output's name, for a diagnostic ("device", "null", "recording").
	const char* OutputName() const;

	// For the output, on its own thread: fills `frames` interleaved frames,
	// with the queue's samples first and silence where it ran dry; returns how
	// many frames came from the queue.
	int32 FillBuffer(float* interleaved, int32 frames);

private:
	sound_format fFormat;
	std::unique_ptr<BSoundOutput> fOutput;
	std::vector<float> fRing;  // interleaved frames
	int64 fCapacity;
	std::atomic<int64> fWritten{0};  // frames ever queued
	std::atomic<int64> fRead{0};     // frames ever taken by the output
	std::atomic<int64> fFlushTo{-1};  // a flush asked of the reader
	std::atomic<int64> fUnderruns{0};
	mutable std::atomic<int64> fLastPlayed{0};
	bool fDry = true;  // the output's side: the last fill ran short
	bool fPlaying = false;
};

// Where a player's samples go. Start and Stop are called by the player.
class BSoundOutput {
public:
	virtual ~BSoundOutput() = default;
	virtual status_t Start(BSoundPlayer* player) = 0;
	virtual void Stop() = 0;
	// Frames taken from the player that have not been heard yet (a device's
	// own buffer); the clock subtracts them.
	virtual int64 FramesPending() const { return 0; }
	virtual const char* Name() const = 0;
};
