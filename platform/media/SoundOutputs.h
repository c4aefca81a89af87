// Outputs that need no sound device: one that consumes at the real-time rate
// (a server, Xvfb, CI), and one that records what it was given and moves only
// when a test tells it to.
#pragma once

#include "platform/media/SoundPlayer.h"
#include "platform/kernel/OS.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class NullSoundOutput : public BSoundOutput {
public:
	~NullSoundOutput() override;
	status_t Start(BSoundPlayer* player) override;
	void Stop() override;
	const char* Name() const override { return "null"; }

private:
	void Run();

	BSoundPlayer* fPlayer = nullptr;
	std::thread fThread;
	std::atomic<bool> fQuit{false};
};

class RecordingSoundOutput : public BSoundOutput {
public:
	status_t Start(BSoundPlayer* player) override;
	void Stop() override;
	const char* Name() const override { return "recording"; }

	// Plays `frames` frames: takes them from the player and keeps them.
	// Returns how many came from the player's queue.
	int32 Advance(int32 frames);
	// Every frame played so far, interleaved (silence included).
	std::vector<float> Recorded() const;
	bool Started() const { return fPlayer != nullptr; }

private:
	BSoundPlayer* fPlayer = nullptr;
	mutable std::mutex fLock;
	std::vector<float> fRecorded;
};
