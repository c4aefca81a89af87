// Outputs that need no sound device: one that consumes at the real-time rate
// (a server, Xvfb, CI), the same writing what it consumed to a file (a test of
// the whole program listens there), and one that records what it was given
// and moves only when a test tells it to.
#pragma once

#include "platform/media/SoundPlayer.h"
#include "platform/kernel/OS.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class NullSoundOutput : public BSoundOutput {
public:
	~NullSoundOutput() override;
	status_t Start(BSoundPlayer* player) override;
	void Stop() override;
	const char* Name() const override { return "null"; }

protected:
	// Each block consumed, interleaved, on the output's thread.
	virtual void Consumed(const float* /*interleaved*/, int32 /*frames*/, int32 /*channels*/) {}

private:
	void Run();

	BSoundPlayer* fPlayer = nullptr;
	std::thread fThread;
	std::atomic<bool> fQuit{false};
};

// Consumes at the real-time rate and appends every frame it consumed
// (silence included) to a file, as interleaved 32-bit floats in the
// machine's byte order. The file is made anew when the output starts.
class FileSoundOutput : public NullSoundOutput {
public:
	explicit FileSoundOutput(std::string path) : fPath(std::move(path)) {}
	~FileSoundOutput() override;
	status_t Start(BSoundPlayer* player) override;
	void Stop() override;
	const char* Name() const override { return "file"; }

protected:
	void Consumed(const float* interleaved, int32 frames, int32 channels) override;

private:
	std::string fPath;
	FILE* fFile = nullptr;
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
