// The disk writer's sound track.
#include "media/DiskWriterSound.h"

#include <algorithm>

#include "media/DiskWriter.h"
#include "media/SoundMix.h"
#include "platform/mediafile/MediaFile.h"

namespace {

// Samples of each channel mixed in one go: a stereo block holds 8192 floats.
constexpr int32 kSoundBlock = 4096;
// How far the mix reads ahead of the pictures written.
constexpr bigtime_t kSoundLead = 1000000;

}  // namespace

// Having no mixer, codec name or file counts as success: fSoundTrack stays null, and StartSound
// then makes no writer.
status_t DiskWriter::CreateSoundTrack()
{
	fSoundTrack = nullptr;
	if (fSound == nullptr || fAudioCodec.short_name[0] == '\0' || fMediaFile == nullptr)
		return B_OK;
	const sound_plan& plan = fSound->Plan();
	media_format format;
	format.type = B_MEDIA_RAW_AUDIO;
	format.u.raw_audio = media_raw_audio_format::wildcard;
	format.u.raw_audio.frame_rate = float(plan.rate);
	format.u.raw_audio.channel_count = uint32(plan.channels);
	format.u.raw_audio.format = media_raw_audio_format::B_AUDIO_FLOAT;
	fSoundTrack = fMediaFile->CreateTrack(&format, &fAudioCodec);
	if (fSoundTrack == nullptr) {
		fResult->sound_refused = true;
		// The file may give no reason for the null track; the fallback keeps that from being
		// returned as B_OK.
		return fMediaFile->TrackError() != B_OK ? fMediaFile->TrackError() : B_MEDIA_BAD_FORMAT;
	}
	return B_OK;
}

// The constructor starts the thread, so the first second of sound can be mixed before any picture
// is written.
void DiskWriter::StartSound()
{
	if (fSoundTrack != nullptr) {
		fSoundWriter = std::make_unique<DiskWriterSound>(fSound.get(), fSoundTrack,
			sound_sample_at(kSoundLead, fSound->Plan().rate));
	}
}

// `frames` is the total written so far, not an increment, since WriteTo takes an absolute end.
// After a failure the writer is dropped, so the error is noted once and later calls do nothing.
void DiskWriter::WriteSoundFor(int64 frames)
{
	if (fSoundWriter == nullptr)
		return;
	fSoundWriter->WriteTo(sound_samples_for_frames(frames, fTrackRate, fSound->Plan().rate));
	const status_t status = fSoundWriter->Status();
	if (status != B_OK) {
		NoteWrite(status);
		fSoundWriter.reset();
	}
}

void DiskWriter::FinishSound()
{
	if (fSoundWriter == nullptr)
		return;
	const status_t status = fSoundWriter->Finish();
	if (status != B_OK)
		NoteWrite(status);
	fSoundWriter.reset();
}

// fThread is declared last in the class, so the members Run uses are built before the thread
// starts.
DiskWriterSound::DiskWriterSound(SoundMixer* mixer, BMediaTrack* track, int64 lead)
	:
	fMixer(mixer),
	fTrack(track),
	fLead(std::max<int64>(lead, kSoundBlock)),
	fEnd(mixer->Plan().length),
	fThread(&DiskWriterSound::Run, this)
{
}

DiskWriterSound::~DiskWriterSound()
{
	{
		// Set under the lock, or the thread could miss the change between testing its condition
		// and falling asleep.
		std::lock_guard<std::mutex> hold(fLock);
		fQuit = true;
	}
	fChanged.notify_all();
	if (fThread.joinable())
		fThread.join();
}

// Only raises the limit and wakes the thread; it doesn't wait for the encoder. An end at or below
// the present limit is ignored.
void DiskWriterSound::WriteTo(int64 end)
{
	{
		std::lock_guard<std::mutex> hold(fLock);
		if (end <= fAllowed)
			return;
		fAllowed = end;
	}
	fChanged.notify_all();
}

status_t DiskWriterSound::Status()
{
	std::lock_guard<std::mutex> hold(fLock);
	return fStatus;
}

status_t DiskWriterSound::Finish()
{
	{
		std::unique_lock<std::mutex> hold(fLock);
		const int64 allowed = fAllowed;
		// fEnd is read afresh at each check because Run may lower it. With 100000 allowed and an
		// end of 96000 the wait is for 96000; if the mixer stops at 90000, that is enough.
		fChanged.wait(hold, [&] { return fWritten >= std::min(allowed, fEnd) || fStatus != B_OK; });
		fQuit = true;
	}
	fChanged.notify_all();
	if (fThread.joinable())
		fThread.join();
	std::lock_guard<std::mutex> hold(fLock);
	return fStatus;
}

// The lock is held while the state is examined and released while mixing or encoding, so WriteTo
// and Status don't wait for either.
void DiskWriterSound::Run()
{
	const int32 channels = fMixer->Plan().channels;
	// Only this thread moves the mixer and the written position.
	int64 written = 0;
	std::unique_lock<std::mutex> hold(fLock);
	for (;;) {
		int64 writable = 0, mixable = 0;
		fChanged.wait(hold, [&] {
			const int64 mixed = fMixer->Position();
			// With 96000 allowed, a lead of 48000, 100000 mixed, 90000 written and a far end, 6000
			// samples are writable and 44000 mixable.
			writable = std::min({fAllowed, fEnd, mixed}) - written;
			mixable = std::min(fAllowed + fLead, fEnd) - mixed;
			return fQuit || writable > 0 || mixable > 0;
		});
		if (fQuit)
			return;
		hold.unlock();
		status_t status = B_OK;
		bool mixEnded = false;
		if (writable > 0) {
			// What may be written goes first: the muxer waits for it.
			status = WriteMixed(int32(std::min<int64>(writable, INT32_MAX)));
		} else {
			Block block;
			// Memory of written blocks is used again before new memory is made.
			if (!fSpare.empty()) {
				block = std::move(fSpare.back());
				fSpare.pop_back();
			}
			block.planes.resize(size_t(kSoundBlock) * channels);
			block.count = fMixer->Mix(block.planes.data(),
				int32(std::min<int64>(kSoundBlock, mixable)));
			block.taken = 0;
			if (block.count > 0)
				fMixed.push_back(std::move(block));
			else
				mixEnded = true;
		}
		hold.lock();
		if (mixEnded) {
			// The mixer gave out early: the sound ends where it stopped.
			fEnd = fMixer->Position();
			// Finish may be waiting for the old end.
			fChanged.notify_all();
		}
		if (writable > 0) {
			if (status == B_OK) {
				written += writable;
				fWritten = written;
			} else {
				fStatus = status;
			}
			fChanged.notify_all();
			if (status != B_OK)
				return;
		}
	}
}

// Runs without fLock: the block queues and fPart belong to the thread.
status_t DiskWriterSound::WriteMixed(int32 count)
{
	const int32 channels = fMixer->Plan().channels;
	while (count > 0 && !fMixed.empty()) {
		Block& block = fMixed.front();
		// For 5000 samples and a block of 4096 with 1000 taken, this round writes 3096 and the
		// next block gives 1904.
		const int32 n = std::min(count, block.count - block.taken);
		const float* planes = block.planes.data();
		if (block.taken != 0 || n != block.count) {
			// Part of a block: its planes gathered, one after the other.
			fPart.resize(size_t(n) * channels);
			for (int32 c = 0; c < channels; c++) {
				// A channel's stride is the whole block's count, but WriteFrames gets planes of n
				// samples, so a part must be packed anew.
				const float* from = block.planes.data() + size_t(c) * block.count + block.taken;
				std::copy(from, from + n, fPart.data() + size_t(c) * n);
			}
			planes = fPart.data();
		}
		const status_t status = fTrack->WriteFrames(planes, n);
		if (status != B_OK)
			return status;
		block.taken += n;
		count -= n;
		if (block.taken == block.count) {
			// Moved out before pop_front, which ends the life of what `block` refers to.
			fSpare.push_back(std::move(block));
			fMixed.pop_front();
		}
	}
	return B_OK;
}

// Mixes and writes on the caller's thread, from the mixer's position up to `end`. A mixer that
// gives out early ends the loop with B_OK.
status_t write_mixed_sound(SoundMixer* mixer, BMediaTrack* track, int64 end,
	std::vector<float>* block)
{
	const sound_plan& plan = mixer->Plan();
	end = std::min(end, plan.length);
	block->resize(size_t(kSoundBlock) * plan.channels);
	while (mixer->Position() < end) {
		const int32 count = mixer->Mix(block->data(),
			int32(std::min<int64>(kSoundBlock, end - mixer->Position())));
		if (count <= 0)
			break;
		const status_t status = track->WriteFrames(block->data(), count);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}
