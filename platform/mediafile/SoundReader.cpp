#include "platform/mediafile/SoundReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libswresample/swresample.h>
}

#include "platform/mediafile/MediaFilePrivate.h"

using namespace mediafile;

namespace {

// How far before the asked time a seek lands, so that the decoder has run
// in (priming, overlapping transforms) by the time it gets there.
constexpr bigtime_t kSeekLead = 200000;
// Timestamps of consecutive packets may be this far off their contiguous
// place (rounded by the container) and still count as contiguous.
constexpr int64 kJitterMicros = 2000;
// How far ahead (s) a seek only reads on: decoding that much sound costs
// less than a seek and the decoder's run-in.
constexpr int64 kReadOn = 1;
// Samples the resampler is given and asked for at a time.
constexpr int32 kChunk = 4096;

}  // namespace

struct SoundReaderData {
	std::string path;
	std::unique_ptr<BMediaFile> file;
	status_t init = B_NO_INIT;
	int32 rate = 48000;
	int32 channels = 2;
	AVFormatContext* context = nullptr;
	AVStream* stream = nullptr;
	AVCodecContext* decoder = nullptr;
	AVPacket* packet = nullptr;
	AVFrame* frame = nullptr;
	SwrContext* resampler = nullptr;
	int32 resampledChannels = 0;   // 1 for a mono source (copied to every channel)
	int32 sourceRate = 0;
	AVChannelLayout sourceLayout{};
	int64 origin = 0;              // stream timestamp of time 0

	// Decoded, resampled samples waiting to be read: planes[c][head ...].
	std::vector<std::vector<float>> planes;
	size_t head = 0;
	int64 queuedPos = 0;           // output sample index of planes[c][head]
	bool anchored = false;         // queuedPos is known
	int64 nextSource = 0;          // source sample expected next
	int64 readPos = 0;             // output sample of the next Read
	bool ended = false;            // nothing more will decode
	bool demuxEnded = false;
	bool started = false;          // packets were read or a seek made
	int64 damaged = 0;

	~SoundReaderData()
	{
		swr_free(&resampler);
		av_channel_layout_uninit(&sourceLayout);
		av_frame_free(&frame);
		av_packet_free(&packet);
		avcodec_free_context(&decoder);
	}

	size_t Queued() const { return planes.empty() ? 0 : planes[0].size() - head; }
	void ClearQueue()
	{
		for (auto& p : planes)
			p.clear();
		head = 0;
	}
	void Append(float* const* data, int32 count, int32 have)
	{
		for (int32 c = 0; c < channels; c++) {
			const float* from = data[std::min(c, have - 1)];
			planes[c].insert(planes[c].end(), from, from + count);
		}
	}
	void AppendSilence(int64 count)
	{
		for (auto& p : planes)
			p.insert(p.end(), size_t(count), 0.0f);
	}
	// The next resampled sample is at output index `position`: the queue
	// is padded with silence or cut back to meet it.
	void MeetAt(int64 position)
	{
		if (!anchored) {
			ClearQueue();
			queuedPos = position;
			anchored = true;
			return;
		}
		const int64 end = queuedPos + int64(Queued());
		if (position > end) {
			AppendSilence(position - end);
		} else if (position < end) {
			const size_t keep = size_t(std::max<int64>(0, position - queuedPos));
			for (auto& p : planes)
				p.resize(head + keep);
		}
	}

	status_t Open(const char* path);
	status_t Configure(const AVFrame* decoded);
	void Resample(const uint8* const* in, int32 count);
	void Drain();
	void TakeFrame();
	bool DecodeMore();
	void DropConsumed();
};

status_t SoundReaderData::Open(const char* path)
{
	this->path = path;
	entry_ref ref(path);
	file = std::make_unique<BMediaFile>(&ref);
	status_t status = file->InitCheck();
	if (status != B_OK)
		return status;
	context = file->fData->context;
	int index = -1;
	// The first audio track, as the file lists them.
	for (unsigned i = 0; i < context->nb_streams; i++) {
		if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
			index = int(i);
			break;
		}
	}
	planes.assign(size_t(channels), {});
	if (index < 0)
		return B_OK;  // no sound: silence
	stream = context->streams[index];
	const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
	if (codec == nullptr)
		return B_MEDIA_NO_DECODER;
	decoder = avcodec_alloc_context3(codec);
	packet = av_packet_alloc();
	frame = av_frame_alloc();
	if (decoder == nullptr || packet == nullptr || frame == nullptr)
		return B_NO_MEMORY;
	if (avcodec_parameters_to_context(decoder, stream->codecpar) < 0)
		return B_MEDIA_BAD_FORMAT;
	decoder->pkt_timebase = stream->time_base;
	int err = avcodec_open2(decoder, codec, nullptr);
	if (err < 0)
		return status_for_averror(err) == B_ERROR ? B_MEDIA_NO_DECODER : status_for_averror(err);
	if (decoder->sample_rate <= 0 || decoder->ch_layout.nb_channels <= 0)
		return B_MEDIA_BAD_FORMAT;
	stream->discard = AVDISCARD_DEFAULT;

	// Time 0 is where the picture starts (the sound of a file without one
	// counts from its own start).
	const AVStream* picture = nullptr;
	for (unsigned i = 0; i < context->nb_streams; i++) {
		const AVStream* s = context->streams[i];
		if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
			picture = s;
			break;
		}
	}
	if (picture != nullptr && picture->start_time != AV_NOPTS_VALUE)
		origin = av_rescale_q(picture->start_time, picture->time_base, stream->time_base);
	else if (stream->start_time != AV_NOPTS_VALUE)
		origin = stream->start_time;
	return B_OK;
}

// Sets the resampler up for the decoded frames' rate and layout.
status_t SoundReaderData::Configure(const AVFrame* decoded)
{
	swr_free(&resampler);
	av_channel_layout_uninit(&sourceLayout);
	if (decoded->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
		av_channel_layout_default(&sourceLayout, decoded->ch_layout.nb_channels);
	else if (av_channel_layout_copy(&sourceLayout, &decoded->ch_layout) < 0)
		return B_NO_MEMORY;
	sourceRate = decoded->sample_rate;
	// Mono stays mono through the resampler and is copied to every channel
	// at full level (mixing it to stereo would lower it by 3 dB).
	resampledChannels = sourceLayout.nb_channels == 1 ? 1 : channels;
	AVChannelLayout out{};
	av_channel_layout_default(&out, resampledChannels);
	int err = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_FLTP, rate, &sourceLayout,
		AVSampleFormat(decoded->format), sourceRate, 0, nullptr);
	av_channel_layout_uninit(&out);
	// Mixing down keeps every sum within full scale.
	if (err >= 0 && resampledChannels < sourceLayout.nb_channels)
		av_opt_set_double(resampler, "rematrix_maxval", 1.0, 0);
	if (err < 0 || swr_init(resampler) < 0) {
		swr_free(&resampler);
		return B_MEDIA_BAD_FORMAT;
	}
	return B_OK;
}

void SoundReaderData::Resample(const uint8* const* in, int32 count)
{
	std::vector<float> scratch(size_t(resampledChannels) * kChunk);
	float* out[8];
	for (int32 c = 0; c < resampledChannels; c++)
		out[c] = scratch.data() + size_t(c) * kChunk;
	const uint8** input = const_cast<const uint8**>(in);
	int32 left = count;
	while (true) {
		int got = swr_convert(resampler, reinterpret_cast<uint8**>(out), kChunk, input, left);
		if (got < 0)
			return;
		if (got > 0)
			Append(out, got, resampledChannels);
		// Input goes in whole on the first call; the rest only drains.
		input = nullptr;
		left = 0;
		if (got < kChunk)
			return;
	}
}

// Whatever the resampler still holds, at the end or before a jump.
void SoundReaderData::Drain()
{
	if (resampler != nullptr)
		Resample(nullptr, 0);
}

// Places the decoded frame on the output's time line and resamples it.
void SoundReaderData::TakeFrame()
{
	bool restart = !anchored;
	if (resampler == nullptr || frame->sample_rate != sourceRate
		|| av_channel_layout_compare(&frame->ch_layout, &sourceLayout) != 0) {
		Drain();
		if (Configure(frame) != B_OK)
			return;
		restart = true;
	}
	int64 first = nextSource;
	// The frame's own time: the decoder moves it past samples it drops.
	const int64 pts = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
	if (pts != AV_NOPTS_VALUE)
		first = av_rescale_q(pts - origin, stream->time_base, AVRational{1, sourceRate});
	int32 skip = 0;
	const int64 jitter = int64(sourceRate) * kJitterMicros / 1000000;
	if (restart || first > nextSource + jitter) {
		// A start, or a gap in the sound: the next output sample is where
		// this frame's first sample belongs.
		Drain();
		MeetAt(av_rescale(first, rate, sourceRate));
		nextSource = first;
	} else if (first < nextSource - jitter) {
		// Overlaps what came already: only its new part is taken.
		skip = int32(std::min<int64>(frame->nb_samples, nextSource - first));
	}
	const int32 count = frame->nb_samples - skip;
	if (count <= 0)
		return;
	const int bytes = av_get_bytes_per_sample(AVSampleFormat(frame->format));
	const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
	const int32 channelsIn = frame->ch_layout.nb_channels;
	const uint8* in[AV_NUM_DATA_POINTERS] = {};
	for (int32 c = 0; c < (planar ? std::min(channelsIn, AV_NUM_DATA_POINTERS) : 1); c++) {
		in[c] = frame->extended_data[c]
			+ size_t(skip) * bytes * (planar ? 1 : size_t(channelsIn));
	}
	Resample(in, count);
	nextSource += count;
}

// Reads and decodes until at least one more frame has been taken; false
// when the sound has ended.
bool SoundReaderData::DecodeMore()
{
	while (!ended) {
		int err = avcodec_receive_frame(decoder, frame);
		if (err == 0) {
			TakeFrame();
			av_frame_unref(frame);
			return true;
		}
		if (err == AVERROR_EOF || (err == AVERROR(EAGAIN) && demuxEnded)) {
			Drain();
			ended = true;
			return false;
		}
		if (err != AVERROR(EAGAIN))
			damaged++;  // a frame that did not decode; read on
		started = true;
		err = av_read_frame(context, packet);
		if (err < 0) {
			// A read error other than the end is a damaged or cut file.
			if (err != AVERROR_EOF)
				damaged++;
			demuxEnded = true;
			avcodec_send_packet(decoder, nullptr);
			continue;
		}
		if (packet->stream_index == stream->index) {
			err = avcodec_send_packet(decoder, packet);
			if (err < 0 && err != AVERROR(EAGAIN))
				damaged++;
		}
		av_packet_unref(packet);
	}
	return false;
}

void SoundReaderData::DropConsumed()
{
	// The queue's storage is compacted once its read part is large.
	if (head > size_t(kChunk) * 4 && head * 2 > planes[0].size()) {
		for (auto& p : planes)
			p.erase(p.begin(), p.begin() + ptrdiff_t(head));
		head = 0;
	}
}

SoundReader::SoundReader(const char* path, int32 rate, int32 channels)
	: fData(std::make_unique<SoundReaderData>())
{
	init_libraries();
	if (path == nullptr || rate <= 0 || rate > 384000 || channels < 1 || channels > 8) {
		fData->init = B_BAD_VALUE;
		return;
	}
	fData->rate = rate;
	fData->channels = channels;
	fData->init = fData->Open(path);
	if (fData->init != B_OK)
		fData->stream = nullptr;
}

SoundReader::~SoundReader() = default;

status_t SoundReader::InitCheck() const
{
	return fData->init;
}

bool SoundReader::HasSound() const
{
	return fData->init == B_OK && fData->stream != nullptr;
}

bigtime_t SoundReader::Duration() const
{
	const SoundReaderData& d = *fData;
	if (!HasSound())
		return 0;
	int64 length = d.stream->duration;
	if (length != AV_NOPTS_VALUE && length > 0) {
		int64 start = d.stream->start_time != AV_NOPTS_VALUE ? d.stream->start_time : d.origin;
		return std::max<bigtime_t>(0, av_rescale_q(start + length - d.origin, d.stream->time_base,
			AVRational{1, 1000000}));
	}
	if (d.context->duration != AV_NOPTS_VALUE && d.context->duration > 0)
		return d.context->duration;
	return 0;
}

status_t SoundReader::Seek(bigtime_t time)
{
	SoundReaderData& d = *fData;
	if (d.init != B_OK)
		return d.init;
	d.readPos = av_rescale(time, d.rate, 1000000);
	if (d.stream == nullptr)
		return B_OK;
	// Already decoded up to there and not past it, or near the start of a
	// file not read yet: read on. (Reading from the start keeps what the
	// container says of the first packets, such as the priming to drop.)
	const int64 queuedEnd = d.queuedPos + int64(d.Queued());
	if (d.anchored && d.readPos >= d.queuedPos && d.readPos <= queuedEnd + kReadOn * d.rate)
		return B_OK;
	if (time < kSeekLead && d.started) {
		// Back to the start: opened afresh, since a seek there would skip
		// the first packets and what the container says of them.
		const int64 readPos = d.readPos;
		auto fresh = std::make_unique<SoundReaderData>();
		fresh->rate = d.rate;
		fresh->channels = d.channels;
		fresh->init = fresh->Open(d.path.c_str());
		fresh->readPos = readPos;
		if (fresh->init != B_OK)
			fresh->stream = nullptr;
		fData = std::move(fresh);
		return fData->init;
	}
	if (time < kSeekLead && !d.started)
		return B_OK;
	d.started = true;
	const int64 target = av_rescale_q(std::max<bigtime_t>(0, time - kSeekLead), AVRational{1, 1000000},
		d.stream->time_base) + d.origin;
	int err = avformat_seek_file(d.context, d.stream->index, INT64_MIN, target, target, 0);
	if (err < 0)
		err = av_seek_frame(d.context, d.stream->index, target, AVSEEK_FLAG_BACKWARD);
	avcodec_flush_buffers(d.decoder);
	swr_free(&d.resampler);
	d.ClearQueue();
	d.anchored = false;
	d.ended = false;
	d.demuxEnded = false;
	if (err < 0) {
		// Not seekable: read again from the start.
		avformat_seek_file(d.context, -1, INT64_MIN, 0, 0, 0);
		avcodec_flush_buffers(d.decoder);
	}
	return B_OK;
}

void SoundReader::Read(float* const* planes, int32 count)
{
	SoundReaderData& d = *fData;
	if (count <= 0)
		return;
	int32 done = 0;
	while (done < count) {
		if (d.stream == nullptr || d.init != B_OK)
			break;
		if (d.anchored) {
			// Drop what lies before the read position.
			if (d.queuedPos < d.readPos) {
				const size_t drop = size_t(std::min<int64>(int64(d.Queued()), d.readPos - d.queuedPos));
				d.head += drop;
				d.queuedPos += int64(drop);
			}
			if (d.Queued() > 0 && d.queuedPos > d.readPos) {
				// The sound starts later: silence until it does.
				const int32 n = int32(std::min<int64>(count - done, d.queuedPos - d.readPos));
				for (int32 c = 0; c < d.channels; c++)
					std::fill(planes[c] + done, planes[c] + done + n, 0.0f);
				done += n;
				d.readPos += n;
				continue;
			}
			if (d.Queued() > 0 && d.queuedPos == d.readPos) {
				const int32 n = int32(std::min<int64>(count - done, int64(d.Queued())));
				for (int32 c = 0; c < d.channels; c++)
					memcpy(planes[c] + done, d.planes[c].data() + d.head, size_t(n) * sizeof(float));
				d.head += size_t(n);
				d.queuedPos += n;
				d.readPos += n;
				done += n;
				d.DropConsumed();
				continue;
			}
		}
		if (!d.DecodeMore() && d.Queued() == 0)
			break;
	}
	if (done < count) {
		for (int32 c = 0; c < d.channels; c++)
			std::fill(planes[c] + done, planes[c] + count, 0.0f);
		d.readPos += count - done;
	}
}

int64 SoundReader::DamagedPackets() const
{
	return fData->damaged;
}
