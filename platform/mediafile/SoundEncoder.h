// The encoder of a written sound track: planar float samples go through a
// FIFO so that the encoder gets frames of exactly its frame size, stamped
// in samples; its priming is declared to the container, which hides it.
// Only the sources of this folder include it.
#pragma once

#include <memory>

#include "platform/mediafile/FFmpegSupport.h"

struct AVAudioFifo;
struct MediaFileData;
struct SwrContext;

namespace mediafile {

class SoundEncoder {
public:
	~SoundEncoder();

	// Opens `codec` for `rate` samples per second and `channels` channels
	// and adds its stream to `file`. B_MEDIA_BAD_FORMAT when the encoder
	// does not take that rate or channel count.
	static status_t Create(MediaFileData* file, const EncoderEntry& entry, int32 rate,
		int32 channels, std::unique_ptr<SoundEncoder>* out);

	AVStream* Stream() const { return fStream; }
	// Takes `count` samples of each channel, the channels' planes one after
	// the other; encodes every full frame.
	status_t Write(const float* planes, int32 count);
	// Encodes what is left (a shorter or padded last frame) and flushes the
	// encoder.
	status_t Finish();

private:
	SoundEncoder() = default;
	status_t EncodeFrame(int32 count);
	status_t Send(AVFrame* frame);

	MediaFileData* fFile = nullptr;
	AVCodecContext* fEncoder = nullptr;
	AVStream* fStream = nullptr;
	AVAudioFifo* fFifo = nullptr;
	SwrContext* fConvert = nullptr;  // planar float to the encoder's samples
	AVFrame* fFloat = nullptr;       // one frame read from the FIFO
	AVFrame* fFrame = nullptr;       // the same in the encoder's format
	AVPacket* fPacket = nullptr;
	int32 fChannels = 0;
	int32 fFrameSize = 0;
	bool fSmallLast = false;
	bool fFinished = false;
	int64 fPts = 0;
};

}  // namespace mediafile
