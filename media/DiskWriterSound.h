// The disk writer's sound track, mixed and encoded on a thread of its own
// beside the writer's. The mix reads ahead of the pictures; the encoder
// takes the sound only up to the end of the last picture written, so the
// track never outlasts the picture and the file interleaves as the
// pictures come.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/support/SupportDefs.h"

class BMediaTrack;
class SoundMixer;

class DiskWriterSound {
public:
	// Mixes `mixer`'s sound at most `lead` samples ahead of what may be
	// encoded, and writes it to the sound track `track`. Both outlive this.
	DiskWriterSound(SoundMixer* mixer, BMediaTrack* track, int64 lead);
	// Stops at once: what is mixed and not yet written is dropped.
	~DiskWriterSound();

	DiskWriterSound(const DiskWriterSound&) = delete;
	DiskWriterSound& operator=(const DiskWriterSound&) = delete;

	// The pictures are written up to output sample `end`: the sound may be
	// written up to there (at most to the mix's end).
	void WriteTo(int64 end);
	// Waits until the sound is written up to the last WriteTo's end and
	// stops the thread; the first failed write's status.
	status_t Finish();
	// The first failed write's status so far; the thread stops writing at it.
	status_t Status();

private:
	struct Block {
		std::vector<float> planes;  // the channels one after the other
		int32 count = 0;            // samples of each channel
		int32 taken = 0;            // samples already written
	};

	void Run();
	// Writes the first `count` samples waiting in `fMixed`.
	status_t WriteMixed(int32 count);

	SoundMixer* const fMixer;
	BMediaTrack* const fTrack;
	const int64 fLead;

	std::mutex fLock;
	std::condition_variable fChanged;
	int64 fAllowed = 0;   // the sound may be written up to here
	int64 fWritten = 0;   // written up to here
	int64 fEnd;           // the mix's end
	bool fQuit = false;
	status_t fStatus = B_OK;

	// The thread's own: mixed blocks not yet written, in order, and the
	// memory of a part of one.
	std::deque<Block> fMixed;
	std::vector<Block> fSpare;
	std::vector<float> fPart;

	std::thread fThread;
};
