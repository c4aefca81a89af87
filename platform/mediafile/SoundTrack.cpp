// Sound tracks of written files.
#include <cstring>

#include "platform/mediafile/MediaFilePrivate.h"

using namespace mediafile;

// Adds a sound track to a file being written. The raw format is checked first, then the codec is
// matched against the container, and the encoder opened for it supplies the stream whose index
// decides the track's slot. The file keeps ownership, so the caller gets a borrowed pointer, or
// null with the reason in trackError.
BMediaTrack* BMediaFile::CreateSoundTrack(const media_format* format, const media_codec_info* codec)
{
	MediaFileData& file = *fData;
	const media_raw_audio_format& raw = format->u.raw_audio;
	const int32 rate = int32(raw.frame_rate);
	const int32 channels = int32(raw.channel_count);
	// Set before the checks so that each early return below already reports a bad format.
	file.trackError = B_MEDIA_BAD_FORMAT;
	// The comparison with the truncated rate refuses fractions: 44100.5 becomes 44100 and no
	// longer matches. A sample format of 0 passes as well as float.
	if (rate < 8000 || rate > 192000 || float(rate) != raw.frame_rate || channels < 1 || channels > 8
		|| (raw.format != 0 && raw.format != media_raw_audio_format::B_AUDIO_FLOAT))
		return nullptr;
	// The codec must be one this container takes.
	media_format input;
	input.type = B_MEDIA_RAW_AUDIO;
	input.u.raw_audio = raw;
	const EncoderEntry* entry = accepted_encoder(file.fileFormat, input, codec->short_name);
	if (entry == nullptr || entry->kind != B_MEDIA_ENCODED_AUDIO)
		return nullptr;

	std::unique_ptr<BMediaTrack> track(new BMediaTrack());
	MediaTrackData& d = *track->fData;
	d.file = fData.get();
	d.rawFormat = *format;
	status_t status = SoundEncoder::Create(fData.get(), *entry, rate, channels, &d.sound);
	if (status != B_OK) {
		file.trackError = status;
		return nullptr;
	}
	d.stream = d.sound->Stream();
	d.init = B_OK;
	file.trackError = B_OK;
	// Slots follow stream indices, so index 2 in a list of one grows it to three and leaves slot 1
	// null.
	if (file.tracks.size() <= size_t(d.stream->index))
		file.tracks.resize(d.stream->index + 1);
	file.tracks[d.stream->index] = std::move(track);
	return file.tracks[d.stream->index].get();
}

status_t MediaTrackData::WriteSound(const float* planes, int32 count)
{
	const status_t ready = ReadyToWrite();
	return ready != B_OK ? ready : sound->Write(planes, count);
}
