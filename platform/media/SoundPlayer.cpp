#include "platform/media/SoundPlayer.h"

#include "platform/media/SoundOutputs.h"

#include <algorithm>
#include <cstring>

BSoundPlayer::BSoundPlayer(const sound_format& format, std::unique_ptr<BSoundOutput> output,
	int32 queueFrames)
	:
	fFormat(format),
	fOutput(output ? std::move(output) : std::make_unique<NullSoundOutput>()),
	fCapacity(std::max<int32>(queueFrames, 1))
{
	fFormat.channel_count = std::max<int32>(fFormat.channel_count, 1);
	fFormat.frame_rate = std::max<int32>(fFormat.frame_rate, 1);
	fRing.assign(size_t(fCapacity) * fFormat.channel_count, 0.0f);
}

BSoundPlayer::~BSoundPlayer()
{
	Stop();
}

status_t BSoundPlayer::Start()
{
	if (fPlaying)
		return B_OK;
	// A device that will not start leaves the stand-in: playback goes on,
	// timed at the real-time rate, and never waits for a device.
	if (fOutput->Start(this) != B_OK) {
		fOutput = std::make_unique<NullSoundOutput>();
		status_t status = fOutput->Start(this);
		if (status != B_OK)
			return status;
	}
	fPlaying = true;
	return B_OK;
}

void BSoundPlayer::Stop()
{
	if (!fPlaying)
		return;
	fOutput->Stop();
	fPlaying = false;
}

int32 BSoundPlayer::FramesFree() const
{
	return int32(fCapacity - (fWritten.load(std::memory_order_relaxed)
		- fRead.load(std::memory_order_acquire)));
}

int32 BSoundPlayer::FramesQueued() const
{
	const int64 read = std::max(fRead.load(std::memory_order_acquire),
		fFlushTo.load(std::memory_order_acquire));
	return int32(std::max<int64>(fWritten.load(std::memory_order_acquire) - read, 0));
}

int32 BSoundPlayer::PlayBuffer(const float* const* channels, int32 frames)
{
	if (channels == nullptr || frames <= 0)
		return 0;
	const int32 count = std::min(frames, FramesFree());
	const int64 start = fWritten.load(std::memory_order_relaxed);
	const int32 nc = fFormat.channel_count;
	for (int32 i = 0; i < count; i++) {
		float* slot = &fRing[size_t((start + i) % fCapacity) * nc];
		for (int32 c = 0; c < nc; c++)
			slot[c] = channels[c][i];
	}
	fWritten.store(start + count, std::memory_order_release);
	return count;
}

int32 BSoundPlayer::ReplaceQueued(const float* const* channels, int32 frames)
{
	const int64 waiting = fWritten.load(std::memory_order_relaxed);
	const int32 count = PlayBuffer(channels, frames);
	// The new frames are in before the reader is told to skip to them, so
	// it never finds the skip without them.
	if (!fPlaying)
		fRead.store(waiting, std::memory_order_release);
	else
		fFlushTo.store(waiting, std::memory_order_release);
	return count;
}

int64 BSoundPlayer::Flush()
{
	// The reader drops up to this point the next time it fills; if the output
	// is not running, drop at once.
	const int64 written = fWritten.load(std::memory_order_acquire);
	if (!fPlaying)
		fRead.store(written, std::memory_order_release);
	else
		fFlushTo.store(written, std::memory_order_release);
	return written;
}

int32 BSoundPlayer::FillBuffer(float* interleaved, int32 frames)
{
	const int32 nc = fFormat.channel_count;
	int64 read = fRead.load(std::memory_order_relaxed);
	const int64 flushTo = fFlushTo.exchange(-1, std::memory_order_acq_rel);
	if (flushTo > read)
		read = flushTo;
	const int64 written = fWritten.load(std::memory_order_acquire);
	const int32 count = int32(std::min<int64>(frames, written - read));
	for (int32 i = 0; i < count; i++) {
		const float* slot = &fRing[size_t((read + i) % fCapacity) * nc];
		std::memcpy(interleaved + size_t(i) * nc, slot, sizeof(float) * nc);
	}
	if (count < frames) {
		std::memset(interleaved + size_t(count) * nc, 0, sizeof(float) * nc * (frames - count));
		// Running dry while sound flows is an underrun; staying dry is not.
		if (count > 0 || !fDry)
			fUnderruns.fetch_add(1, std::memory_order_relaxed);
		fDry = true;
	} else {
		fDry = false;
	}
	fRead.store(read + count, std::memory_order_release);
	return count;
}

int64 BSoundPlayer::FramesPlayed() const
{
	// Silence a device plays while the queue is dry sits in its buffer too,
	// so the reading may dip for a moment: the clock never runs backwards.
	const int64 played = fRead.load(std::memory_order_acquire) - fOutput->FramesPending();
	int64 last = fLastPlayed.load(std::memory_order_relaxed);
	while (played > last && !fLastPlayed.compare_exchange_weak(last, played))
		;
	return std::max(played, last);
}

bigtime_t BSoundPlayer::CurrentTime() const
{
	return bigtime_t(FramesPlayed() * 1000000 / fFormat.frame_rate);
}

const char* BSoundPlayer::OutputName() const
{
	return fOutput->Name();
}
