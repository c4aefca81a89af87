// The disk writer's sound track.
#include "media/DiskWriter.h"

#include "media/SoundMix.h"
#include "platform/mediafile/MediaFile.h"

namespace {

constexpr int32 kSoundBlock = 4096;

}  // namespace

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
		return fMediaFile->TrackError() != B_OK ? fMediaFile->TrackError() : B_MEDIA_BAD_FORMAT;
	}
	return B_OK;
}

void DiskWriter::WriteSoundFor(int64 frames)
{
	if (fSoundTrack == nullptr)
		return;
	const sound_plan& plan = fSound->Plan();
	const int64 end = sound_samples_for_frames(frames, fTrackRate, plan.rate);
	const status_t status = write_mixed_sound(fSound.get(), fSoundTrack, end, &fSoundBlock);
	if (status != B_OK) {
		NoteWrite(status);
		fSoundTrack = nullptr;
	}
}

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
