/*
 * Helpers that both reading and writing of movies build on: they turn library results into our
 * status codes, work out rates and picture rectangles, patch the edges and alpha of 32-bit frames,
 * and ready muxers and encoders. For writing, prepare_output_file comes first, on a fresh context,
 * and prepare_output_stream follows for each video stream once its parameters are known. Encoder
 * settings come from one constant table, which accepted_encoder consults only after the container
 * has agreed to the codec. Apart from that table and the log switch, the functions keep no state
 * of their own.
 */
#include "platform/mediafile/FFmpegSupport.h"

#include "platform/kernel/SlicePool.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

namespace mediafile {

status_t status_for_averror(int error)
{
	// Library calls return counts or sizes as well as 0 on success; errors are negative.
	if (error >= 0)
		return B_OK;
	switch (error) {
		case AVERROR(ENOENT): return B_ENTRY_NOT_FOUND;
		case AVERROR(EACCES):
		case AVERROR(EPERM): return B_PERMISSION_DENIED;
		case AVERROR(EISDIR): return B_IS_A_DIRECTORY;
		case AVERROR(ENOTDIR): return B_NOT_A_DIRECTORY;
		case AVERROR(ENOMEM): return B_NO_MEMORY;
		case AVERROR(ENOSPC): return B_DEVICE_FULL;
		case AVERROR(EROFS): return B_READ_ONLY_DEVICE;
		case AVERROR(EEXIST): return B_FILE_EXISTS;
		// Here EAGAIN means that a codec wants more input or has output waiting. A caller for whom
		// it means something else must test for it first, as FinishEncoder does for threads.
		case AVERROR(EAGAIN): return B_WOULD_BLOCK;
		case AVERROR(EINVAL): return B_BAD_VALUE;
		case AVERROR(EIO): return B_IO_ERROR;
		case AVERROR_EOF: return B_LAST_BUFFER_ERROR;
		case AVERROR_INVALIDDATA: return B_MEDIA_UNSUPPORTED_FILE;
		case AVERROR_DECODER_NOT_FOUND: return B_MEDIA_NO_DECODER;
		case AVERROR_ENCODER_NOT_FOUND: return B_MEDIA_NO_ENCODER;
		case AVERROR_DEMUXER_NOT_FOUND: return B_MEDIA_UNSUPPORTED_FILE;
		case AVERROR_MUXER_NOT_FOUND: return B_MEDIA_BAD_FORMAT;
		case AVERROR_STREAM_NOT_FOUND: return B_STREAM_NOT_FOUND;
		case AVERROR_PATCHWELCOME: return B_UNSUPPORTED;
		// Failed writes keep their errno, and so the system's text.
		case AVERROR(EFBIG):
		case AVERROR(EDQUOT):
		case AVERROR(EPIPE):
		case AVERROR(ENXIO):
		case AVERROR(EMFILE):
		case AVERROR(ENFILE):
			return error;
		// B_ERROR means that nothing closer is known. The reading constructor of BMediaFile relies
		// on this and reports such a file as unsupported.
		default: return B_ERROR;
	}
}

void init_libraries()
{
	static std::once_flag once;
	std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

AVRational rational_for_rate(double rate)
{
	static const struct { double rate; AVRational q; } kExact[] = {
		{23.976, {24000, 1001}}, {29.97, {30000, 1001}}, {59.94, {60000, 1001}},
		{47.952, {48000, 1001}}, {119.88, {120000, 1001}},
	};
	for (const auto& e : kExact) {
		// The tolerance takes in the usual roundings but not the whole rates beside them: 23.98 is
		// 0.004 from 23.976 and becomes 24000/1001, while 24 is 0.024 away and stays 24/1.
		if (std::fabs(rate - e.rate) < 0.005)
			return e.q;
	}
	// Written as a negation so that NaN fails too. The 0/1 given back marks a rate that cannot be
	// used; CreateTrack tests for it by its numerator.
	if (!(rate > 0) || rate > 1000)
		return {0, 1};
	// The limit bounds numerator and denominator: 12.5 gives 25/2.
	return av_d2q(rate, 100000);
}

void fit_frame_rect(int32 srcW, int32 srcH, double par, int32 dstW, int32 dstH,
	int32* x, int32* y, int32* w, int32* h)
{
	// An aspect that is zero, negative, infinite or NaN counts as square pixels.
	if (!(par > 0) || !std::isfinite(par))
		par = 1.0;
	// Both heights must be above zero. A 720 x 576 picture of pixel aspect 16/15 has the aspect
	// 768/576 = 1.333; in 1920 x 1080 (1.778) it keeps the full height, gets the width 1080 x
	// 1.333 = 1440 and starts at x = 240.
	double srcAspect = srcW * par / srcH;
	double dstAspect = double(dstW) / dstH;
	int32 outW = dstW, outH = dstH;
	// The small margin lets aspects that differ only by rounding fill the whole destination.
	if (srcAspect > dstAspect + 1e-9)
		outH = int32(std::lround(dstW / srcAspect));
	else if (srcAspect < dstAspect - 1e-9)
		outW = int32(std::lround(dstH * srcAspect));
	// A very flat or narrow picture can round to nothing: 10000 x 1 in 100 x 100 gives the height
	// 0, raised to 1 here.
	outW = std::clamp<int32>(outW, 1, dstW);
	outH = std::clamp<int32>(outH, 1, dstH);
	*w = outW;
	*h = outH;
	*x = (dstW - outW) / 2;
	*y = (dstH - outH) / 2;
}

// The rectangle must lie inside the frame, as fit_frame_rect gives it: the sizes passed to memset
// are differences taken as unsigned numbers. The fourth byte of each filled pixel becomes 0 as
// well.
void fill_black_outside(uint8* dst, int32 dstW, int32 dstH, int32 x, int32 y, int32 w, int32 h)
{
	size_t rowBytes = size_t(dstW) * 4;
	if (y > 0)
		memset(dst, 0, rowBytes * y);
	if (y + h < dstH)
		memset(dst + rowBytes * (y + h), 0, rowBytes * (dstH - y - h));
	// Only the rows of the picture itself still need their sides filled; those above and below are
	// done.
	if (x > 0 || x + w < dstW) {
		for (int32 row = y; row < y + h; row++) {
			uint8* line = dst + rowBytes * row;
			memset(line, 0, size_t(x) * 4);
			memset(line + size_t(x + w) * 4, 0, size_t(dstW - x - w) * 4);
		}
	}
}

namespace {

bool is_mp4_family(const AVOutputFormat* format)
{
	return strcmp(format->name, "mp4") == 0 || strcmp(format->name, "mov") == 0;
}

// An MPEG program stream declares its data rate in every pack, and players
// time the stream by it: the rate must hold what the encoder may write. The
// encoders run at a fixed quantiser, with no rate of their own, so the rate
// is a bound: 3 bits a pixel, more than such a picture takes.
void declare_mux_rate(AVFormatContext* context, const AVCodecParameters* par, AVRational frameRate)
{
	const char* name = context->oformat->name;
	if (strcmp(name, "mpeg") != 0 && strcmp(name, "vob") != 0 && strcmp(name, "dvd") != 0
		&& strcmp(name, "svcd") != 0)
		return;
	constexpr int64 kMaxMuxRate = 1000000000;  // the pack header holds up to 1.6 Gbit/s
	// A stream of unknown rate is counted at 30 pictures a second.
	const double fps = frameRate.num > 0 && frameRate.den > 0 ? av_q2d(frameRate) : 30.0;
	// A 720 x 576 picture at 25 a second gives 414720 x 25 x 3 = 31104000 bits a second, unless
	// the encoder names a higher rate.
	const int64 rate = std::max<int64>(par->bit_rate,
		int64(double(par->width) * par->height * fps * 3));
	int64 declared = 0;
	av_opt_get_int(context->priv_data, "muxrate", 0, &declared);
	// The rate is added to what is declared already, so a file of several video streams ends with
	// the sum of their bounds, up to the limit.
	av_opt_set_int(context->priv_data, "muxrate", std::min(declared + rate, kMaxMuxRate), 0);
}

}  // namespace

status_t prepare_output_file(AVFormatContext* context, const std::string& path)
{
	// The context owns its url and frees it with the library's allocator, so the old one is freed
	// and the new one made by that allocator too.
	av_freep(&context->url);
	context->url = av_strdup(("file:" + path).c_str());
	if (context->url == nullptr)
		return B_NO_MEMORY;
	if (is_mp4_family(context->oformat))
		av_opt_set(context->priv_data, "movflags", "+faststart", 0);
	return B_OK;
}

void prepare_output_stream(AVFormatContext* context, AVStream* stream, AVRational frameRate)
{
	// Players know HEVC in MPEG-4 by the tag of parameter sets kept out of
	// the stream.
	if (stream->codecpar->codec_id == AV_CODEC_ID_HEVC && is_mp4_family(context->oformat))
		stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
	declare_mux_rate(context, stream->codecpar, frameRate);
}

void lay_over_black(uint8* dst, size_t stride, int32 w, int32 h)
{
	for (int32 row = 0; row < h; row++) {
		uint32* pixel = reinterpret_cast<uint32*>(dst + stride * size_t(row));
		for (int32 x = 0; x < w; x++) {
			const uint32 p = pixel[x];
			const uint32 alpha = p >> 24;
			// Opaque pixels, the common case, are left unwritten.
			if (alpha == 255)
				continue;
			uint32 out = 0xFF000000u;
			// Adding 127 rounds to the nearest value: a channel of 200 at alpha 128 gives (25600 +
			// 127) / 255 = 100. At alpha 0 each channel becomes 0, so the pixel turns opaque
			// black.
			for (int shift = 0; shift < 24; shift += 8)
				out |= (((p >> shift & 0xFF) * alpha + 127) / 255) << shift;
			pixel[x] = out;
		}
	}
}

// Video encoders, best default first; audio encoders after them. The fourth
// byte of a B_RGB32 frame is no alpha: the RGB encoders store opaque pictures.
static const EncoderEntry kEncoders[] = {
	{"libx264", "H.264 / AVC", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_YUV420P, "preset=medium:crf=18", 0},
	{"libx265", "H.265 / HEVC", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_YUV420P,
		"preset=medium:crf=20:x265-params=log-level=error", 0},
	{"libvpx-vp9", "VP9", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_YUV420P,
		"crf=24:b=0:deadline=good:cpu-used=4:row-mt=1", 0},
	{"libaom-av1", "AV1", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_YUV420P, "crf=28:b=0:cpu-used=8:row-mt=1", 0},
	{"libvpx", "VP8", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_YUV420P, "crf=8:b=4M:deadline=good:cpu-used=4", 0},
	{"libtheora", "Theora", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_YUV420P, "", 8},
	{"mpeg4", "MPEG-4 Visual", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_YUV420P, "", 2},
	{"mpeg2video", "MPEG-2 Video", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_YUV420P, "", 2},
	{"mpeg1video", "MPEG-1 Video", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_YUV420P, "", 2},
	{"mjpeg", "Motion JPEG", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_YUVJ420P, "", 2},
	{"prores_ks", "Apple ProRes 422 HQ", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_YUV422P10LE, "profile=3", 0},
	{"dnxhd", "Avid DNxHR HQ", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_YUV422P, "profile=dnxhr_hq", 0},
	{"ffv1", "FFV1 (lossless)", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_BGR0, "level=3", 0},
	{"utvideo", "Ut Video (lossless)", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_GBRP, "", 0},
	{"huffyuv", "HuffYUV (lossless)", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_RGB24, "", 0},
	{"png", "PNG (lossless, alpha)", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_RGBA, "", 0},
	{"qtrle", "QuickTime Animation (lossless, alpha)", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_ARGB, "", 0},
	{"rawvideo", "Uncompressed 32-bit RGB", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_BGRA, "", 0},
	{"flv", "Sorenson Spark (FLV)", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_YUV420P, "", 2},
	{"wmv2", "Windows Media Video 8", B_MEDIA_ENCODED_VIDEO, AV_PIX_FMT_YUV420P, "", 2},

	{"aac", "AAC", B_MEDIA_ENCODED_AUDIO, AV_PIX_FMT_NONE, "b=192k", 0},
	{"libopus", "Opus", B_MEDIA_ENCODED_AUDIO, AV_PIX_FMT_NONE, "b=128k", 0},
	{"libvorbis", "Vorbis", B_MEDIA_ENCODED_AUDIO, AV_PIX_FMT_NONE, "", 0},
	{"libmp3lame", "MP3", B_MEDIA_ENCODED_AUDIO, AV_PIX_FMT_NONE, "b=192k", 0},
	{"flac", "FLAC (lossless)", B_MEDIA_ENCODED_AUDIO, AV_PIX_FMT_NONE, "", 0},
	{"alac", "Apple Lossless", B_MEDIA_ENCODED_AUDIO, AV_PIX_FMT_NONE, "", 0},
	{"ac3", "AC-3", B_MEDIA_ENCODED_AUDIO, AV_PIX_FMT_NONE, "b=192k", 0},
	{"mp2", "MPEG Audio Layer 2", B_MEDIA_ENCODED_AUDIO, AV_PIX_FMT_NONE, "b=192k", 0},
	{"pcm_s16le", "PCM 16-bit", B_MEDIA_ENCODED_AUDIO, AV_PIX_FMT_NONE, "", 0},
	{"wmav2", "Windows Media Audio 2", B_MEDIA_ENCODED_AUDIO, AV_PIX_FMT_NONE, "", 0},
};

// The entry belongs to the constant table: it stays valid for the whole run and is never freed.
const EncoderEntry* find_encoder_entry(const char* name)
{
	if (name == nullptr)
		return nullptr;
	for (const auto& e : kEncoders) {
		if (strcmp(e.name, name) == 0)
			return &e;
	}
	return nullptr;
}

const EncoderEntry* accepted_encoder(const media_file_format& fileFormat, const media_format& input,
	const char* name)
{
	media_codec_info candidate;
	// The container's own list is walked first, so an encoder of the table that this format or
	// input does not take still gives null. `name` must not be null here.
	for (int32 cookie = 0; get_next_encoder(&cookie, &fileFormat, &input, nullptr, &candidate) == B_OK;) {
		if (strcmp(candidate.short_name, name) == 0)
			return find_encoder_entry(name);
	}
	return nullptr;
}

int codec_threads(int most)
{
	// The single thread holds whatever `most` says.
	if (kCodecThreads == 1)
		return 1;
	return codec_thread_share(most);
}

}  // namespace mediafile
