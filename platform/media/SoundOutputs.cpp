/*
 * Consumes a player's samples without a sound device. NullSoundOutput's thread loops in Run, pulls
 * frames through the player's FillBuffer and hands each block to Consumed, which FileSoundOutput
 * overrides to write it out. RecordingSoundOutput has no thread: the caller of Advance does the
 * pulling. Stop joins the thread, so no Consumed call is running once it returns.
 */
#include "platform/media/SoundOutputs.h"

#include <algorithm>

NullSoundOutput::~NullSoundOutput()
{
	Stop();
}

status_t NullSoundOutput::Start(BSoundPlayer* player)
{
	// Named in full because the virtual Stop would close the file that FileSoundOutput::Start has
	// just opened.
	NullSoundOutput::Stop();
	fPlayer = player;
	fQuit = false;
	fThread = std::thread([this] { Run(); });
	return B_OK;
}

void NullSoundOutput::Stop()
{
	fQuit = true;
	if (fThread.joinable())
		fThread.join();
}

// Takes as many frames as real time says have passed, in 10 ms steps, so the
// clock runs at the sound's rate as a device's would.
void NullSoundOutput::Run()
{
	const sound_format format = fPlayer->Format();
	const bigtime_t start = system_time();
	int64 consumed = 0;
	std::vector<float> scratch;
	while (!fQuit) {
		snooze(10000);
		const int64 due = (system_time() - start) * format.frame_rate / 1000000;
		// At most one second per fill; the rest stays due, since consumed grows by what was taken.
		// At 48000 Hz a 3 s stall is caught up in fills of 48000 frames.
		const int32 frames = int32(std::min<int64>(due - consumed, format.frame_rate));
		if (frames <= 0)
			continue;
		scratch.resize(size_t(frames) * format.channel_count);
		fPlayer->FillBuffer(scratch.data(), frames);
		Consumed(scratch.data(), frames, format.channel_count);
		consumed += frames;
	}
}

FileSoundOutput::~FileSoundOutput()
{
	// The thread must end while this class's Consumed and fFile still exist; the base destructor
	// would join it too late.
	Stop();
}

status_t FileSoundOutput::Start(BSoundPlayer* player)
{
	Stop();
	fFile = std::fopen(fPath.c_str(), "wb");
	if (fFile == nullptr)
		return B_ERROR;
	return NullSoundOutput::Start(player);
}

void FileSoundOutput::Stop()
{
	// Joined before the file closes, because Consumed writes to fFile on that thread.
	NullSoundOutput::Stop();
	if (fFile != nullptr)
		std::fclose(fFile);
	fFile = nullptr;
}

void FileSoundOutput::Consumed(const float* interleaved, int32 frames, int32 channels)
{
	// Written through at once: a reader of the file sees how far playback is.
	std::fwrite(interleaved, sizeof(float) * channels, size_t(frames), fFile);
	std::fflush(fFile);
}

status_t RecordingSoundOutput::Start(BSoundPlayer* player)
{
	fPlayer = player;
	return B_OK;
}

void RecordingSoundOutput::Stop()
{
	fPlayer = nullptr;
}

int32 RecordingSoundOutput::Advance(int32 frames)
{
	if (fPlayer == nullptr || frames <= 0)
		return 0;
	const int32 nc = fPlayer->Format().channel_count;
	std::vector<float> block(size_t(frames) * nc);
	const int32 got = fPlayer->FillBuffer(block.data(), frames);
	std::lock_guard<std::mutex> hold(fLock);
	// The whole block is kept, not just the queued part: Advance(480) with 100 frames queued
	// records 380 frames of silence and returns 100.
	fRecorded.insert(fRecorded.end(), block.begin(), block.end());
	return got;
}

std::vector<float> RecordingSoundOutput::Recorded() const
{
	std::lock_guard<std::mutex> hold(fLock);
	return fRecorded;
}
