// What the movie file services share about the FFmpeg libraries. Only the
// sources of this folder include it.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <string>

#include "platform/media/MediaDefs.h"
#include "platform/mediafile/MediaFormats.h"
#include "platform/support/SupportDefs.h"

namespace mediafile {

// Turns a library error code into one of our status codes.
status_t status_for_averror(int error);

// Threads the codecs may use: 0 lets them choose. Under ThreadSanitizer
// they run on the calling thread, since the uninstrumented libraries' own
// synchronisation is invisible to it.
#if defined(__SANITIZE_THREAD__)
constexpr int kCodecThreads = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kCodecThreads = 1;
#else
constexpr int kCodecThreads = 0;
#endif
#else
constexpr int kCodecThreads = 0;
#endif

// Threads a decoder gets: 1 where kCodecThreads is 1, else its share beside
// the slice pool (half the cores), at most `most`. A render runs a decoder
// per clip in view while the pool runs the picture steps, so the decoders
// get at most kDecoderThreads each. The encoder chooses its own.
int codec_threads(int most);
constexpr int kDecoderThreads = 8;

// Quiets the libraries' own log (once per process).
void init_libraries();

// The rational closest to a field rate, with the NTSC rates made exact.
AVRational rational_for_rate(double rate);

// Places a srcW x srcH picture of pixel aspect `par` inside dstW x dstH,
// centred, aspect kept. Gives the picture's rectangle in the destination.
void fit_frame_rect(int32 srcW, int32 srcH, double par, int32 dstW, int32 dstH,
	int32* x, int32* y, int32* w, int32* h);

// Fills every row of a B_RGB32 frame outside the rectangle with black.
void fill_black_outside(uint8* dst, int32 dstW, int32 dstH, int32 x, int32 y, int32 w, int32 h);

// Readies a muxer context made for `path`: names the file protocol
// outright (a path with a colon is still a path; the MPEG-4 muxer opens the
// file again by this name to move its index) and has MPEG-4 and QuickTime
// files put their index first, so that a player can start before it has
// the whole file. B_NO_MEMORY when the name cannot be kept.
status_t prepare_output_file(AVFormatContext* context, const std::string& path);

// Readies a video stream whose parameters are filled, at `frameRate`:
// HEVC in MPEG-4 tagged hvc1, a program stream's mux rate declared.
void prepare_output_stream(AVFormatContext* context, AVStream* stream, AVRational frameRate);

// Lays the w x h B_RGB32 pixels at `dst` (rows `stride` bytes apart) with
// their alpha over black: the picture as it shows, opaque.
void lay_over_black(uint8* dst, size_t stride, int32 w, int32 h);

// A video or audio encoder this layer knows, with its quality settings.
struct EncoderEntry {
	const char* name;            // the libraries' encoder name
	const char* pretty;          // shown in the settings window
	media_type kind;             // B_MEDIA_ENCODED_VIDEO or _AUDIO
	AVPixelFormat pixelFormat;   // what the encoder is fed (video)
	const char* options;         // "key=value:key=value"
	int qscale;                  // fixed quantiser, or 0
};

const EncoderEntry* find_encoder_entry(const char* name);

// The encoder `name` when the file format takes it for `input` (raw audio
// or video) and this layer knows it; null otherwise.
const EncoderEntry* accepted_encoder(const media_file_format& fileFormat, const media_format& input,
	const char* name);

}  // namespace mediafile
