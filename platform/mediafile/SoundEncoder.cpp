/*
 * Turns planar float samples into encoded packets on a new audio stream of an open media file.
 * Create opens the encoder, adds the stream and allocates the buffers. Write queues samples in a
 * FIFO and encodes while a full frame is there; Finish encodes the remainder and flushes. Both go
 * through EncodeFrame, which converts the samples if the encoder doesn't take planar float and
 * stamps them from a running sample count, and then Send, which passes finished packets to the
 * file. After Finish, Write is refused.
 */
#include "platform/mediafile/SoundEncoder.h"

#include <vector>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include "platform/mediafile/MediaFilePrivate.h"

namespace mediafile {

namespace {

// Frame size for encoders that take any (PCM).
constexpr int32 kFreeFrameSize = 1024;

// Planar float when the encoder takes it, else the first it lists.
AVSampleFormat sample_format_for(const AVCodec* codec)
{
	const AVSampleFormat* formats = codec->sample_fmts;
	if (formats == nullptr)
		return AV_SAMPLE_FMT_FLTP;
	for (const AVSampleFormat* f = formats; *f != AV_SAMPLE_FMT_NONE; f++) {
		if (*f == AV_SAMPLE_FMT_FLTP)
			return *f;
	}
	// Packed float is preferred to the list's first entry: a list of S16, FLT gives FLT, which
	// needs only interleaving and keeps the precision.
	for (const AVSampleFormat* f = formats; *f != AV_SAMPLE_FMT_NONE; f++) {
		if (*f == AV_SAMPLE_FMT_FLT)
			return *f;
	}
	return formats[0];
}

bool takes_rate(const AVCodec* codec, int32 rate)
{
	if (codec->supported_samplerates == nullptr)
		return true;
	for (const int* r = codec->supported_samplerates; *r != 0; r++) {
		if (*r == rate)
			return true;
	}
	return false;
}

bool takes_layout(const AVCodec* codec, const AVChannelLayout& layout)
{
	if (codec->ch_layouts == nullptr)
		return true;
	for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels != 0; l++) {
		if (av_channel_layout_compare(l, &layout) == 0)
			return true;
	}
	return false;
}

}  // namespace

// Also runs on an encoder that Create gave up halfway, so members may still be null. The stream
// isn't freed here, as it belongs to the file's format context.
SoundEncoder::~SoundEncoder()
{
	av_packet_free(&fPacket);
	av_frame_free(&fFrame);
	av_frame_free(&fFloat);
	swr_free(&fConvert);
	if (fFifo != nullptr)
		av_audio_fifo_free(fFifo);
	avcodec_free_context(&fEncoder);
}

// Sets `out` only on success; on an early return the unique_ptr frees what was built so far.
status_t SoundEncoder::Create(MediaFileData* file, const EncoderEntry& entry, int32 rate,
	int32 channels, std::unique_ptr<SoundEncoder>* out)
{
	const AVCodec* codec = avcodec_find_encoder_by_name(entry.name);
	if (codec == nullptr || codec->type != AVMEDIA_TYPE_AUDIO)
		return B_MEDIA_BAD_FORMAT;
	std::unique_ptr<SoundEncoder> e(new SoundEncoder());
	e->fFile = file;
	e->fChannels = channels;
	AVChannelLayout layout{};
	av_channel_layout_default(&layout, channels);
	const bool fits = takes_rate(codec, rate) && takes_layout(codec, layout);
	if (!fits) {
		av_channel_layout_uninit(&layout);
		return B_MEDIA_BAD_FORMAT;
	}
	e->fEncoder = avcodec_alloc_context3(codec);
	if (e->fEncoder == nullptr)
		return B_NO_MEMORY;
	AVCodecContext* enc = e->fEncoder;
	enc->sample_rate = rate;
	enc->sample_fmt = sample_format_for(codec);
	av_channel_layout_copy(&enc->ch_layout, &layout);
	av_channel_layout_uninit(&layout);
	// One tick is one sample, so fPts can simply count samples.
	enc->time_base = AVRational{1, rate};
	// Has to be set before avcodec_open2, which is when the encoder decides where its headers go.
	if (file->context->oformat->flags & AVFMT_GLOBALHEADER)
		enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
	AVDictionary* options = nullptr;
	if (entry.options[0] != '\0')
		av_dict_parse_string(&options, entry.options, "=", ":", 0);
	int err = avcodec_open2(enc, codec, &options);
	av_dict_free(&options);
	if (err < 0)
		return err == AVERROR(EINVAL) ? B_MEDIA_BAD_FORMAT : status_for_averror(err);
	// An encoder that reports frame size 0 takes any count, so it is fed 1024 samples at a time.
	e->fFrameSize = enc->frame_size > 0 ? enc->frame_size : kFreeFrameSize;
	e->fSmallLast = (codec->capabilities
		& (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0
		|| enc->frame_size == 0;

	e->fStream = avformat_new_stream(file->context, nullptr);
	// The parameters carry the encoder's priming (initial padding), which
	// the container declares (an edit list in MP4 and QuickTime).
	if (e->fStream == nullptr || avcodec_parameters_from_context(e->fStream->codecpar, enc) < 0)
		return B_NO_MEMORY;
	e->fStream->time_base = enc->time_base;

	e->fFifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, e->fFrameSize * 2);
	e->fFloat = av_frame_alloc();
	e->fFrame = av_frame_alloc();
	e->fPacket = av_packet_alloc();
	if (e->fFifo == nullptr || e->fFloat == nullptr || e->fFrame == nullptr || e->fPacket == nullptr)
		return B_NO_MEMORY;
	e->fFloat->format = AV_SAMPLE_FMT_FLTP;
	e->fFloat->nb_samples = e->fFrameSize;
	av_channel_layout_copy(&e->fFloat->ch_layout, &enc->ch_layout);
	e->fFloat->sample_rate = rate;
	e->fFrame->format = enc->sample_fmt;
	e->fFrame->nb_samples = e->fFrameSize;
	av_channel_layout_copy(&e->fFrame->ch_layout, &enc->ch_layout);
	e->fFrame->sample_rate = rate;
	// The buffers are sized from the format, sample count and layout set above, so those must come
	// first.
	if (av_frame_get_buffer(e->fFloat, 0) < 0 || av_frame_get_buffer(e->fFrame, 0) < 0)
		return B_NO_MEMORY;
	// Both sides have the same rate, so only the sample format changes and each call gives as many
	// samples as it takes.
	if (enc->sample_fmt != AV_SAMPLE_FMT_FLTP) {
		err = swr_alloc_set_opts2(&e->fConvert, &enc->ch_layout, enc->sample_fmt, rate,
			&enc->ch_layout, AV_SAMPLE_FMT_FLTP, rate, 0, nullptr);
		if (err < 0 || swr_init(e->fConvert) < 0)
			return B_MEDIA_BAD_FORMAT;
	}
	*out = std::move(e);
	return B_OK;
}

status_t SoundEncoder::Write(const float* planes, int32 count)
{
	if (fFinished)
		return B_NOT_ALLOWED;
	if (count <= 0)
		return B_OK;
	// Channel c starts at c * count: with 2 channels of 1000 samples, the second begins at planes
	// + 1000.
	std::vector<void*> data(static_cast<size_t>(fChannels));
	for (int32 c = 0; c < fChannels; c++)
		data[c] = const_cast<float*>(planes + size_t(c) * count);
	if (av_audio_fifo_write(fFifo, data.data(), count) < count)
		return B_NO_MEMORY;
	// With a frame size of 1024, 2500 queued samples give two frames and leave 452 for the next
	// Write or Finish.
	while (av_audio_fifo_size(fFifo) >= fFrameSize) {
		status_t status = EncodeFrame(fFrameSize);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

// Takes `count` samples from the FIFO into one frame (padded with silence
// to the frame size when the encoder needs full frames) and encodes it.
status_t SoundEncoder::EncodeFrame(int32 count)
{
	// The encoder may still hold references to the buffers of an earlier frame; writing into them
	// would change sound it has yet to encode.
	if (av_frame_make_writable(fFloat) < 0 || av_frame_make_writable(fFrame) < 0)
		return B_NO_MEMORY;
	// With 300 samples left and a frame size of 1024, the frame is either 300 long or filled up
	// with 724 zeros.
	const int32 size = fSmallLast ? count : fFrameSize;
	if (av_audio_fifo_read(fFifo, reinterpret_cast<void**>(fFloat->extended_data), count) < count)
		return B_ERROR;
	if (size > count) {
		for (int32 c = 0; c < fChannels; c++) {
			float* plane = reinterpret_cast<float*>(fFloat->extended_data[c]);
			std::fill(plane + count, plane + size, 0.0f);
		}
	}
	AVFrame* frame = fFloat;
	if (fConvert != nullptr) {
		if (swr_convert(fConvert, fFrame->extended_data, size,
			const_cast<const uint8**>(fFloat->extended_data), size) < 0)
			return B_ERROR;
		frame = fFrame;
	}
	frame->nb_samples = size;
	frame->pts = fPts;
	fPts += size;
	status_t status = Send(frame);
	// The frame is reused, and av_frame_make_writable sizes a replacement buffer by nb_samples, so
	// the full size is put back.
	frame->nb_samples = fFrameSize;
	return status;
}

// Sends a frame (null: the end) and writes every packet the encoder has.
status_t SoundEncoder::Send(AVFrame* frame)
{
	int err = avcodec_send_frame(fEncoder, frame);
	if (err < 0 && err != AVERROR_EOF)
		return status_for_averror(err);
	for (;;) {
		// EAGAIN means the encoder wants more input, EOF that it is fully flushed; neither is a
		// failure. One frame may yield no packet or several.
		err = avcodec_receive_packet(fEncoder, fPacket);
		if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
			return B_OK;
		if (err < 0)
			return status_for_averror(err);
		// The stream's time base can differ from the encoder's, since a muxer may pick its own
		// when the header is written.
		av_packet_rescale_ts(fPacket, fEncoder->time_base, fStream->time_base);
		fPacket->stream_index = fStream->index;
		status_t status = fFile->WritePacket(fPacket);
		av_packet_unref(fPacket);
		if (status != B_OK)
			return status;
	}
}

status_t SoundEncoder::Finish()
{
	if (fFinished)
		return B_OK;
	// Set before encoding, so a failed Finish isn't run again: a second call returns B_OK.
	fFinished = true;
	status_t status = B_OK;
	const int32 left = av_audio_fifo_size(fFifo);
	if (left > 0)
		status = EncodeFrame(left);
	// The encoder is flushed even if the last frame failed, and the earlier error is the one
	// reported.
	status_t flushed = Send(nullptr);
	return status != B_OK ? status : flushed;
}

}  // namespace mediafile
