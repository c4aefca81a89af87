#include "platform/mediafile/MediaTrack.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/mediafile/FrameRotation.h"
#include "platform/mediafile/KeyFrameSeek.h"
#include "platform/mediafile/MediaFilePrivate.h"
#include "platform/mediafile/PictureColour.h"

extern "C" {
#include <libavutil/display.h>
}

using namespace mediafile;

namespace {

constexpr AVRational kMicroseconds = {1, 1000000};
// Seeking forward beats decoding forward only for long jumps.
constexpr bigtime_t kSeekAheadThreshold = 5000000;
// A stream that gives this many bad packets in a row is given up.
constexpr int kMaxBadPackets = 256;
}  // namespace

// Our own times are whole microseconds, rounded down: a picture on the
// grid counts this much before its time.
constexpr bigtime_t kRoundingSlack = 2;

namespace {

// Cover art is stored as a video stream with the attached-picture flag; it has no time line to
// play, so it does not count as video.
bool is_video(const AVStream* stream)
{
	return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
		&& !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// The 64-bit arguments keep the product from overflowing. 16384 x 4096 is exactly the pixel limit
// and passes; 16384 x 16384 meets both side limits but has four times too many pixels.
bool size_ok(int64 w, int64 h)
{
	return w > 0 && h > 0 && w <= kMaxMediaFrameWidth && h <= kMaxMediaFrameHeight
		&& w * h <= kMaxMediaFramePixels;
}

void reduce_aspect(AVRational sar, uint16* w, uint16* h)
{
	*w = 1;
	*h = 1;
	// An unset or broken ratio leaves the 1:1 set above, so callers do not see a zero term.
	if (sar.num <= 0 || sar.den <= 0)
		return;
	// The closest ratio whose terms fit 16 bits.
	int num = 0, den = 0;
	av_reduce(&num, &den, sar.num, sar.den, 65535);
	if (num > 0 && den > 0) {
		*w = uint16(num);
		*h = uint16(den);
	}
}

// The quarter turns (counter-clockwise) that show the stream upright: its
// display matrix, or else its rotate tag (clockwise degrees).
int32 stream_turns(const AVStream* stream)
{
	const uint8* matrix = nullptr;
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 31, 102)
	const AVPacketSideData* side = av_packet_side_data_get(stream->codecpar->coded_side_data,
		stream->codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
	size_t size = side != nullptr ? side->size : 0;
	matrix = side != nullptr ? side->data : nullptr;
#else
	size_t size = 0;
	matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
#endif
	// The matrix is nine 32-bit values, and shorter side data would be read past its end. A matrix
	// without a finite angle falls through to the tag.
	if (matrix != nullptr && size >= 9 * sizeof(int32_t)) {
		double degrees = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
		if (std::isfinite(degrees))
			return quarter_turns(degrees);
	}
	const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "rotate", nullptr, 0);
	if (tag != nullptr && tag->value != nullptr) {
		char* end = nullptr;
		double degrees = strtod(tag->value, &end);
		// strtod leaves `end` at the start when it finds no number, so a tag without one means no
		// turn. The sign flips because the tag is clockwise: "90" is passed on as -90.
		if (end != tag->value)
			return quarter_turns(-degrees);
	}
	return 0;
}

// Width, height and pixel aspect of the stream as shown, turned.
void shown_size(const AVStream* stream, int32* w, int32* h, AVRational* sar)
{
	const AVCodecParameters* par = stream->codecpar;
	AVRational aspect = stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio
		: par->sample_aspect_ratio;
	// An odd number of quarter turns exchanges the sides of a pixel as well as of the picture: an
	// aspect of 4:3 is shown as 3:4.
	int32 turns = stream_turns(stream);
	turned_size(par->width, par->height, turns, w, h);
	if (sar != nullptr)
		*sar = (turns & 1) != 0 && aspect.num > 0 && aspect.den > 0 ? AVRational{aspect.den, aspect.num}
			: aspect;
}

// A count of microseconds or frames from a double that a damaged file
// may have made enormous.
int64 clamp_to_int64(double value)
{
	// Written as a negated comparison so that NaN lands here too and gives 0. The bounds of 9.0e18
	// lie just inside the 64-bit range, which keeps llround to values it can represent.
	if (!(value > -9.0e18))
		return value != value ? 0 : -INT64_MAX;
	if (value > 9.0e18)
		return INT64_MAX;
	return int64(std::llround(value));
}

// a + b, held at the ends of the range instead of wrapping.
int64 add_saturated(int64 a, int64 b)
{
	int64 sum;
	// A sum overflows only when both terms have the same sign, so the sign of b tells which end
	// was passed.
	if (__builtin_add_overflow(a, b, &sum))
		return b > 0 ? INT64_MAX : INT64_MIN;
	return sum;
}

// The track time of a stream timestamp (from the stream's start); false
// when there is none or it does not fit.
bool track_time(const AVStream* stream, int64 timestamp, bigtime_t* out)
{
	// Taking off the stream's start puts its first timestamp near 0. With a start of 9000, a
	// timestamp of 12600 and a time base of 1/90000, the offset 3600 becomes 40000 microseconds.
	const int64 start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
	int64 offset;
	if (timestamp == AV_NOPTS_VALUE || __builtin_sub_overflow(timestamp, start, &offset))
		return false;
	*out = av_rescale_q(offset, stream->time_base, kMicroseconds);
	return true;
}

}  // namespace

MediaTrackData::~MediaTrackData()
{
	if (opening.joinable())
		opening.join();
	av_frame_free(&shown.frame);
	av_frame_free(&peek.frame);
	av_packet_free(&packet);
	avcodec_free_context(&decoder);
	av_frame_free(&shrunk);
	encoderThread.reset();
	avcodec_free_context(&encoder);
}

// The average rate is preferred, then the stream's guessed base rate. 0 means unknown, also for
// rates above 1000, and callers must test for it before dividing.
double MediaTrackData::FrameRate() const
{
	AVRational rate = stream->avg_frame_rate;
	if (rate.num <= 0 || rate.den <= 0)
		rate = stream->r_frame_rate;
	if (rate.num <= 0 || rate.den <= 0)
		return 0;
	double value = av_q2d(rate);
	return value > 0 && value <= 1000 ? value : 0;
}

status_t MediaTrackData::OpenDecoder()
{
	if (decoder != nullptr)
		return B_OK;
	if (!is_video(stream))
		return B_MEDIA_BAD_FORMAT;
	const AVCodecParameters* par = stream->codecpar;
	if (!size_ok(par->width, par->height))
		return B_MEDIA_BAD_FORMAT;
	const AVCodec* codec = avcodec_find_decoder(par->codec_id);
	// VP9 keeps alpha beside the picture, which only libvpx's decoder reads.
	const AVDictionaryEntry* alpha = av_dict_get(stream->metadata, "alpha_mode", nullptr, 0);
	if (par->codec_id == AV_CODEC_ID_VP9 && alpha != nullptr && strcmp(alpha->value, "1") == 0) {
		const AVCodec* withAlpha = avcodec_find_decoder_by_name("libvpx-vp9");
		if (withAlpha != nullptr)
			codec = withAlpha;
	}
	if (codec == nullptr)
		return B_MEDIA_NO_DECODER;
	decoder = avcodec_alloc_context3(codec);
	packet = av_packet_alloc();
	shown.frame = av_frame_alloc();
	peek.frame = av_frame_alloc();
	if (decoder == nullptr || packet == nullptr || shown.frame == nullptr || peek.frame == nullptr)
		return B_NO_MEMORY;
	if (avcodec_parameters_to_context(decoder, par) < 0)
		return B_MEDIA_BAD_FORMAT;
	decoder->thread_count = codec_threads(kDecoderThreads);
	decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
	decoder->max_pixels = kMaxMediaFramePixels;
	decoder->pkt_timebase = stream->time_base;
	int err = avcodec_open2(decoder, codec, nullptr);
	if (err < 0) {
		avcodec_free_context(&decoder);
		// Opening fails with EAGAIN when its threads cannot be made.
		if (err == AVERROR(EAGAIN))
			return B_NO_MORE_THREADS;
		return status_for_averror(err) == B_ERROR ? B_MEDIA_NO_DECODER : status_for_averror(err);
	}
	double rate = FrameRate();
	frameDuration = rate > 0 ? clamp_to_int64(1000000.0 / rate) : 40000;
	frameRate = rate > 0 ? (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0
		? stream->avg_frame_rate : stream->r_frame_rate) : AVRational{0, 1};
	turns = stream_turns(stream);
	deinterlace = par->field_order == AV_FIELD_TT || par->field_order == AV_FIELD_BB
		|| par->field_order == AV_FIELD_TB || par->field_order == AV_FIELD_BT;
	if (outWidth == 0)
		shown_size(stream, &outWidth, &outHeight, nullptr);
	stream->discard = AVDISCARD_DEFAULT;
	// Decode the first two pictures now, so the track knows where it starts
	// and whether its stamps tell the pictures apart.
	status_t status = FillPeek();
	if (status != B_OK)
		return B_OK;
	firstTime = peek.time;
	std::swap(shown, peek);
	status = FillPeek();
	shownPending = true;
	// A rate that is only the inverse of the time base says nothing.
	const bool rateKnown = frameRate.num > 0
		&& av_cmp_q(frameRate, av_inv_q(stream->time_base)) != 0;
	if (status == B_OK && timedByRate && !rateKnown) {
		// Nothing says when the pictures show.
		decoderEnded = true;
		return B_MEDIA_NO_FRAME_TIMES;
	}
	return B_OK;
}

bigtime_t MediaTrackData::ShowTolerance() const
{
	const bigtime_t tick = av_rescale_q_rnd(1, stream->time_base, kMicroseconds, AV_ROUND_UP);
	return std::clamp<bigtime_t>(tick, kRoundingSlack, 1000);
}

// The decoder's next picture, its stamp in its pts.
status_t MediaTrackData::ReceiveDecoded(AVFrame* frame)
{
	if (decoderEnded)
		return B_LAST_BUFFER_ERROR;
	int badPackets = 0;
	for (;;) {
		int err = avcodec_receive_frame(decoder, frame);
		if (err == 0)
			break;
		if (err == AVERROR_EOF) {
			decoderEnded = true;
			return B_LAST_BUFFER_ERROR;
		}
		if (err != AVERROR(EAGAIN)) {
			// A damaged picture: go on with the next packet.
			if (++badPackets > kMaxBadPackets) {
				decoderEnded = true;
				return B_BAD_DATA;
			}
		}
		if (demuxEnded) {
			// The decoder gives the pictures it still holds (B-frames).
			if (decoderDrained) {
				decoderEnded = true;
				return B_LAST_BUFFER_ERROR;
			}
			avcodec_send_packet(decoder, nullptr);
			decoderDrained = true;
			continue;
		}
		err = av_read_frame(file->context, packet);
		if (err < 0) {
			demuxEnded = true;
			continue;
		}
		if (packet->stream_index != stream->index) {
			av_packet_unref(packet);
			continue;
		}
		if (packet->pts == AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE)
			decodeTimesOnly = true;
		const int64 dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
		err = avcodec_send_packet(decoder, packet);
		av_packet_unref(packet);
		if (err >= 0 && dts != AV_NOPTS_VALUE && decodeTimes.size() < 1024)
			decodeTimes.push(dts);
		if (err < 0 && err != AVERROR(EAGAIN) && ++badPackets > kMaxBadPackets) {
			decoderEnded = true;
			return B_BAD_DATA;
		}
	}
	int64 stamp = frame->best_effort_timestamp;
	if (!decodeTimes.empty()) {
		if (decodeTimesOnly)
			stamp = decodeTimes.top();
		decodeTimes.pop();
	}
	frame->pts = stamp;
	return B_OK;
}

status_t MediaTrackData::ReceivePicture(AVFrame* frame)
{
	if (!deinterlace)
		return ReceiveDecoded(frame);
	for (;;) {
		if (deinterlacer.Made()) {
			const status_t pulled = deinterlacer.Pull(frame);
			if (pulled != B_WOULD_BLOCK)
				return pulled;
		}
		status_t status = ReceiveDecoded(frame);
		if (status == B_LAST_BUFFER_ERROR && deinterlacer.Made() && !deinterlacer.Finished()) {
			// The deinterlacer gives the picture it holds.
			deinterlacer.Finish();
			continue;
		}
		if (status != B_OK)
			return status;
		if (!deinterlacer.Made() && !deinterlacer.Make(frame, stream->time_base)) {
			// Woven rather than none.
			deinterlace = false;
			return B_OK;
		}
		status = deinterlacer.Push(frame);
		av_frame_unref(frame);
		if (status != B_OK)
			return status;
	}
}

// Decodes the next picture of the stream into `picture`.
status_t MediaTrackData::DecodePicture(DecodedPicture* picture)
{
	picture->valid = false;
	const status_t status = ReceivePicture(picture->frame);
	if (status != B_OK)
		return status;
	PlacePicture(picture);
	picture->valid = true;
	picture->serial = ++decodedCount;
	return B_OK;
}

void MediaTrackData::PlacePicture(DecodedPicture* picture)
{
	AVFrame* frame = picture->frame;
	const int64 stamp = frame->pts;
	// A stamp that repeats the last one says nothing: from there on the
	// pictures are timed by the nominal rate.
	if (havePrevious && stamp != AV_NOPTS_VALUE && stamp == lastStamp)
		timedByRate = true;
	bigtime_t time;
	picture->early = kRoundingSlack;
	if (timedByRate && havePrevious) {
		time = add_saturated(lastTime, frameDuration);
	} else if (track_time(stream, stamp, &time)) {
		// A time the container rounded from the stream's frame grid is the
		// grid's; any other keeps the container's rounding as tolerance.
		if (frameRate.num > 0 && time >= 0) {
			const int64 n = av_rescale_rnd(time, frameRate.num, int64(frameRate.den) * 1000000,
				AV_ROUND_NEAR_INF);
			const bigtime_t grid = av_rescale_rnd(n, int64(frameRate.den) * 1000000, frameRate.num,
				AV_ROUND_DOWN);
			const bigtime_t halfTick = av_rescale_q_rnd(1, stream->time_base, kMicroseconds,
				AV_ROUND_UP) / 2 + 1;
			if (std::llabs(grid - time) <= halfTick)
				time = grid;
			else
				picture->early = ShowTolerance();
		} else {
			picture->early = ShowTolerance();
		}
	} else if (havePrevious) {
		time = add_saturated(lastTime, frameDuration);
	} else {
		time = add_saturated(firstTime, clamp_to_int64(double(synthesized) * double(frameDuration)));
		synthesized++;
	}
	picture->time = time;
	picture->duration = frame->pkt_duration > 0
		? av_rescale_q(frame->pkt_duration, stream->time_base, kMicroseconds) : frameDuration;
	if (picture->duration <= 0)
		picture->duration = frameDuration;
	lastStamp = stamp;
	lastTime = time;
	havePrevious = true;
}

// A picture already waiting is kept, so callers may call this freely. After a failure `peek` is
// invalid.
status_t MediaTrackData::FillPeek()
{
	if (peek.valid)
		return B_OK;
	return DecodePicture(&peek);
}

// Shrinking a picture of a YUV format with chroma planes to w x h.
bool MediaTrackData::ShrinkFirst(const AVFrame* frame, int32 w, int32 h)
{
	// Both sides must be no larger than before and at least one smaller. When a side grows or the
	// size stays, scaling first would gain nothing.
	if (w > frame->width || h > frame->height || (w == frame->width && h == frame->height))
		return false;
	const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
	// RGB, palette, hardware and bit-packed formats are left out, as are those with fewer than
	// three components. They go to B_RGB32 in one step.
	return desc != nullptr && desc->nb_components >= 3
		&& !(desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL
			| AV_PIX_FMT_FLAG_BITSTREAM));
}

// The buffer size callers must provide. A 1920 x 1080 B_RGB32 picture takes 8294400 bytes; the
// cast comes first so that the product is computed in size_t.
size_t MediaTrackData::OutBytes() const
{
	return outPlanar ? ycbcr420_bytes(outWidth, outHeight) : size_t(outWidth) * outHeight * 4;
}

// A picture shown again (a source slower than the output) is copied from
// its first conversion rather than converted again.
status_t MediaTrackData::Convert(const DecodedPicture& picture, void* buffer, bool keep)
{
	const size_t bytes = OutBytes();
	if (bytes > 0 && picture.serial == convertedSerial && convertedBytes == bytes && converted) {
		copy_in_bands(buffer, converted.get(), bytes);
		if (!keep) {
			converted.reset();
			convertedBytes = 0;
			convertedSerial = 0;
		}
		return B_OK;
	}
	convertedSerial = 0;
	convertedCount++;
	const status_t status = outPlanar ? ConvertPlanar(picture, buffer)
		: ConvertPicture(picture, buffer);
	if (status != B_OK)
		return status;
	if (!keep) {
		// Its memory goes back: most sources never repeat a picture.
		converted.reset();
		convertedBytes = 0;
		return B_OK;
	}
	if (convertedBytes != bytes) {
		converted.reset(new (std::nothrow) uint8[bytes]);
		convertedBytes = converted ? bytes : 0;
	}
	if (converted) {
		copy_in_bands(converted.get(), buffer, bytes);
		convertedSerial = picture.serial;
	}
	return B_OK;
}

// Past the last picture's end there is nothing to show; it lasts at least
// one frame of the stream's rate, whatever the container says.
bool MediaTrackData::PastLastPicture(bigtime_t time) const
{
	return !peek.valid && decoderEnded
		&& time >= add_saturated(shown.time, std::max(shown.duration, frameDuration));
}

bool MediaTrackData::ShowsAgain(bigtime_t time) const
{
	// The step is not known yet: the picture may well be asked for again.
	if (askStep <= 0)
		return true;
	// The next read moves on to the picture after it only if that one
	// shows by then (as AdvanceTo judges it).
	return !peek.valid || !Shows(peek, add_saturated(time, askStep));
}

// The container's pixel aspect, or the picture's own; 1 when neither says.
double MediaTrackData::PixelAspect(const AVFrame* frame) const
{
	AVRational sar = av_guess_sample_aspect_ratio(file->context, stream, const_cast<AVFrame*>(frame));
	return sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
}

status_t MediaTrackData::ConvertPicture(const DecodedPicture& picture, void* buffer)
{
	const AVFrame* frame = picture.frame;
	if (!size_ok(frame->width, frame->height) || frame->format < 0)
		return B_BAD_DATA;
	const double par = PixelAspect(frame);
	// The picture is turned upright and fitted with its aspect kept, at
	// any size: (x, y, w, h) is its place in the frame, shown; (tw, th)
	// its size before the turn.
	int32 shownW, shownH;
	turned_size(frame->width, frame->height, turns, &shownW, &shownH);
	int32 x = 0, y = 0, w = outWidth, h = outHeight;
	fit_frame_rect(shownW, shownH, (turns & 1) != 0 ? 1.0 / par : par, outWidth, outHeight,
		&x, &y, &w, &h);
	int32 tw, th;
	turned_size(w, h, turns, &tw, &th);
	AVPixelFormat format = AVPixelFormat(frame->format);
	const AVFrame* source = frame;
	const PictureColour colour = source_colour(frame, stream->codecpar);
	// B_RGB32 takes the source's matrix and range as they come.
	converter.SetColours(colour, PictureColour{colour.matrix, true});
	if (ShrinkFirst(frame, tw, th)) {
		// Scaling YUV planes is the scaler's fast path; converting the
		// small picture to RGB then costs little.
		if (shrunk == nullptr || shrunk->width != tw || shrunk->height != th || shrunk->format != format) {
			av_frame_free(&shrunk);
			shrunk = av_frame_alloc();
			if (shrunk == nullptr)
				return B_NO_MEMORY;
			shrunk->format = format;
			shrunk->width = tw;
			shrunk->height = th;
			if (av_frame_get_buffer(shrunk, 0) < 0) {
				av_frame_free(&shrunk);
				return B_NO_MEMORY;
			}
		}
		shrinker.SetColours(colour, colour);
		const status_t shrunkStatus = shrinker.Scale(frame, shrunk);
		if (shrunkStatus != B_OK)
			return shrunkStatus;
		source = shrunk;
	}
	uint8* out = static_cast<uint8*>(buffer);
	size_t row = size_t(outWidth) * 4;
	uint8* place = out + row * y + size_t(x) * 4;
	if (turns == 0) {
		const status_t status = converter.Scale(source, place, int(row), tw, th, AV_PIX_FMT_BGRA);
		if (status != B_OK)
			return status;
	} else {
		unturned.resize(size_t(tw) * th);
		const status_t status = converter.Scale(source, reinterpret_cast<uint8*>(unturned.data()),
			int(tw * 4), tw, th, AV_PIX_FMT_BGRA);
		if (status != B_OK)
			return status;
		turn_rgb32(unturned.data(), tw, th, turns, reinterpret_cast<uint32*>(place), size_t(outWidth));
	}
	const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
	if (desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_ALPHA) != 0)
		lay_over_black(place, row, w, h);
	if (w != outWidth || h != outHeight)
		fill_black_outside(out, outWidth, outHeight, x, y, w, h);
	return B_OK;
}

// The picture in 4:2:0 planes, fitted with its aspect kept at an even place
// and size, black (luma 16, chroma 128) around. A 4:2:0 picture of the
// output size is copied as it is.
status_t MediaTrackData::ConvertPlanar(const DecodedPicture& picture, void* buffer)
{
	const AVFrame* frame = picture.frame;
	if (!size_ok(frame->width, frame->height) || frame->format < 0)
		return B_BAD_DATA;
	const double par = PixelAspect(frame);
	int32 x = 0, y = 0, w = outWidth, h = outHeight;
	fit_frame_rect(frame->width, frame->height, par, outWidth, outHeight, &x, &y, &w, &h);
	x &= ~1;
	y &= ~1;
	w = std::max(w & ~1, 2);
	h = std::max(h & ~1, 2);
	const size_t lumaBytes = size_t(outWidth) * outHeight;
	const size_t chromaBytes = size_t(outWidth / 2) * (outHeight / 2);
	uint8* luma = static_cast<uint8*>(buffer);
	uint8* cb = luma + lumaBytes;
	uint8* cr = cb + chromaBytes;
	if (x != 0 || y != 0 || w != outWidth || h != outHeight) {
		memset(luma, 16, lumaBytes);
		memset(cb, 128, chromaBytes * 2);
	}
	uint8* planes[4] = {luma + size_t(outWidth) * y + x,
		cb + size_t(outWidth / 2) * (y / 2) + x / 2, cr + size_t(outWidth / 2) * (y / 2) + x / 2,
		nullptr};
	int strides[4] = {outWidth, outWidth / 2, outWidth / 2, 0};
	if (frame->format == AV_PIX_FMT_YUV420P && frame->width == w && frame->height == h) {
		av_image_copy(planes, strides, const_cast<const uint8_t**>(frame->data), frame->linesize,
			AV_PIX_FMT_YUV420P, w, h);
		return B_OK;
	}
	AVFrame* place = mediafile::wrap_planar_frame(luma, ycbcr420_bytes(outWidth, outHeight), planes,
		strides, w, h, AV_PIX_FMT_YUV420P);
	if (place == nullptr)
		return B_NO_MEMORY;
	converter.SetColours(source_colour(frame, stream->codecpar),
		output_colour(outWidth, outHeight, AV_PIX_FMT_YUV420P));
	const status_t status = converter.Scale(frame, place);
	av_frame_free(&place);
	return status;
}

// The stream time of a track time, rounded down so that a frame that
// starts after the time is never taken for the one showing at it; false
// when it does not fit.
static bool stream_time(const AVStream* stream, bigtime_t time, int64* out)
{
	// Times before 0 are held at 0 before the start is added. In a time base of 1/25, 79999
	// microseconds is 1.99 units and becomes 1, not 2.
	int64 start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
	return !__builtin_add_overflow(start, av_rescale_q_rnd(std::max<bigtime_t>(time, 0), kMicroseconds,
		stream->time_base, AV_ROUND_DOWN), out);
}

bool MediaTrackData::KeyFrameBetween(bigtime_t from, bigtime_t to) const
{
	int64 toStream;
	if (to <= from || !stream_time(stream, to, &toStream))
		return false;
	// Searching backward gives the last indexed key frame at or before `to`. A file without an
	// index for this stream gives a negative result, and the caller simply decodes forward.
	const int index = av_index_search_timestamp(stream, toStream, AVSEEK_FLAG_BACKWARD);
	if (index < 0)
		return false;
	const AVIndexEntry* entry = avformat_index_get_entry(stream, index);
	bigtime_t keyTime;
	if (entry == nullptr || (entry->flags & AVINDEX_KEYFRAME) == 0
		|| !track_time(stream, entry->timestamp, &keyTime))
		return false;
	// H.264 and HEVC hold back at most 16 pictures.
	const bigtime_t reorder = clamp_to_int64(
		double(std::clamp(stream->codecpar->video_delay, 0, 16)) * double(frameDuration));
	// The limit on video_delay keeps a damaged header from stretching the margin. With a delay of
	// 2 and pictures of 40000, reorder is 80000.
	return seek_to_key_frame(keyTime, from, to, reorder);
}

status_t MediaTrackData::SeekStream(bigtime_t time)
{
	int64 target;
	if (!stream_time(stream, time, &target))
		return B_MEDIA_CANNOT_SEEK;
	// Pictures timed by the rate are found by decoding from the start.
	if (timedByRate)
		target = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
	int err = av_seek_frame(file->context, stream->index, target, AVSEEK_FLAG_BACKWARD);
	if (err < 0)
		err = avformat_seek_file(file->context, stream->index, INT64_MIN, target, target, 0);
	if (err < 0 && time <= firstTime)
		err = av_seek_frame(file->context, stream->index, 0, AVSEEK_FLAG_BYTE);
	if (err < 0)
		return B_MEDIA_CANNOT_SEEK;
	avcodec_flush_buffers(decoder);
	deinterlacer.Reset();
	shown.valid = false;
	peek.valid = false;
	shownPending = false;
	demuxEnded = false;
	decoderDrained = false;
	decoderEnded = false;
	synthesized = 0;
	decodeTimes = {};
	havePrevious = false;
	lastStamp = AV_NOPTS_VALUE;
	return B_OK;
}

// Decodes forward until `shown` is the picture showing at `time` (or the
// first picture, when `time` lies before it).
status_t MediaTrackData::AdvanceTo(bigtime_t time)
{
	for (;;) {
		status_t status = FillPeek();
		if (status != B_OK)
			break;
		if (shown.valid && !Shows(peek, time))
			break;
		std::swap(shown, peek);
		peek.valid = false;
		if (!Shows(shown, time))
			break;
	}
	return shown.valid ? B_OK : B_LAST_BUFFER_ERROR;
}

void MediaTrackData::Deliver(const DecodedPicture& picture, media_header* header)
{
	if (header == nullptr)
		return;
	header->type = B_MEDIA_RAW_VIDEO;
	header->start_time = picture.time;
	header->size_used = uint32(OutBytes());
}

BMediaTrack::BMediaTrack()
	: fData(std::make_unique<MediaTrackData>())
{
}

// Defined here because the owning pointer needs the complete MediaTrackData to delete it.
BMediaTrack::~BMediaTrack() = default;

status_t BMediaTrack::InitCheck() const
{
	return fData->init;
}

// A writing track answers from the raw format it was given, a reading one from the container's
// stream parameters. Neither opens a decoder, so this also works for streams that cannot be
// decoded.
status_t BMediaTrack::EncodedFormat(media_format* outFormat) const
{
	if (outFormat == nullptr)
		return B_BAD_VALUE;
	if (fData->init != B_OK)
		return fData->init;
	*outFormat = media_format();
	if (fData->encoder != nullptr) {
		*outFormat = fData->rawFormat;
		outFormat->type = B_MEDIA_ENCODED_VIDEO;
		outFormat->u.encoded_video.output = fData->rawFormat.u.raw_video;
		return B_OK;
	}
	const AVStream* stream = fData->stream;
	const AVCodecParameters* par = stream->codecpar;
	if (is_video(stream)) {
		if (!size_ok(par->width, par->height))
			return B_MEDIA_BAD_FORMAT;
		outFormat->type = B_MEDIA_ENCODED_VIDEO;
		media_encoded_video_format& video = outFormat->u.encoded_video;
		video.output.field_rate = float(fData->FrameRate());
		video.output.interlace = par->field_order == AV_FIELD_PROGRESSIVE
			|| par->field_order == AV_FIELD_UNKNOWN ? 1 : 2;
		video.output.first_active = 0;
		video.output.last_active = uint32(par->height - 1);
		video.output.orientation = B_VIDEO_TOP_LEFT_RIGHT;
		// The picture as shown: turned upright.
		int32 shownW, shownH;
		AVRational sar;
		shown_size(stream, &shownW, &shownH, &sar);
		video.output.last_active = uint32(shownH - 1);
		reduce_aspect(sar, &video.output.pixel_width_aspect, &video.output.pixel_height_aspect);
		video.output.display.format = B_NO_COLOR_SPACE;
		video.output.display.line_width = uint32(shownW);
		video.output.display.line_count = uint32(shownH);
		video.avg_bit_rate = float(par->bit_rate);
		video.max_bit_rate = float(par->bit_rate);
		video.encoding = media_encoded_video_format::video_encoding(par->codec_id);
		return B_OK;
	}
	if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
		outFormat->type = B_MEDIA_ENCODED_AUDIO;
		media_encoded_audio_format& audio = outFormat->u.encoded_audio;
		audio.output.frame_rate = float(par->sample_rate);
		audio.output.channel_count = uint32(std::max(par->ch_layout.nb_channels, 0));
		audio.output.format = media_raw_audio_format::B_AUDIO_SHORT;
		audio.bit_rate = float(par->bit_rate);
		audio.encoding = media_encoded_audio_format::audio_encoding(par->codec_id);
		return B_OK;
	}
	outFormat->type = B_MEDIA_UNKNOWN_TYPE;
	return B_OK;
}

status_t BMediaTrack::DecodedFormat(media_format* format, uint32 /*flags*/)
{
	if (format == nullptr)
		return B_BAD_VALUE;
	if (fData->init != B_OK)
		return fData->init;
	if (fData->encoder != nullptr || !is_video(fData->stream))
		return B_MEDIA_BAD_FORMAT;
	const AVCodecParameters* par = fData->stream->codecpar;
	if (!size_ok(par->width, par->height))
		return B_MEDIA_BAD_FORMAT;
	// A size asked for is honoured (the picture fitted into it); a
	// wildcard size is the size shown, turned upright.
	int32 width, height;
	shown_size(fData->stream, &width, &height, nullptr);
	const media_video_display_info& asked = format->u.raw_video.display;
	if ((format->type == B_MEDIA_RAW_VIDEO || format->type == B_MEDIA_ENCODED_VIDEO)
		&& asked.line_width != 0 && asked.line_count != 0) {
		if (format->type == B_MEDIA_RAW_VIDEO && size_ok(asked.line_width, asked.line_count)) {
			width = int32(asked.line_width);
			height = int32(asked.line_count);
		}
	}
	// 4:2:0 planes where the stream has them and nothing needs turning.
	const bool planar = format->type == B_MEDIA_RAW_VIDEO && asked.format == B_YCbCr420
		&& DecodesYCbCr420(width, height);
	// The picture converted last serves again unless the size changes (a
	// reader connected anew at a cut asks for the same size).
	if (width != fData->outWidth || height != fData->outHeight || planar != fData->outPlanar)
		fData->convertedSerial = 0;
	fData->askStep = 0;
	fData->outWidth = width;
	fData->outHeight = height;
	fData->outPlanar = planar;
	status_t status = fData->OpenDecoder();
	if (status != B_OK)
		return status;

	media_format encoded;
	EncodedFormat(&encoded);
	*format = media_format();
	format->type = B_MEDIA_RAW_VIDEO;
	media_raw_video_format& video = format->u.raw_video;
	video = encoded.u.encoded_video.output;
	video.first_active = 0;
	video.last_active = uint32(height - 1);
	video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
	// The pixel aspect is applied in decoding: decoded pixels are square.
	video.pixel_width_aspect = 1;
	video.pixel_height_aspect = 1;
	video.display.format = planar ? B_YCbCr420 : B_RGB32;
	video.display.line_width = uint32(width);
	video.display.line_count = uint32(height);
	video.display.bytes_per_row = uint32(width) * (planar ? 1 : 4);
	video.display.pixel_offset = 0;
	video.display.line_offset = 0;
	video.display.flags = 0;
	return B_OK;
}

status_t BMediaTrack::ReadFrames(void* buffer, int64* frameCount, media_header* header)
{
	if (frameCount != nullptr)
		*frameCount = 0;
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fData->init != B_OK)
		return fData->init;
	status_t status = fData->OpenDecoder();
	if (status != B_OK)
		return status;
	MediaTrackData& d = *fData;
	if (d.shownPending) {
		d.shownPending = false;
	} else {
		status = d.FillPeek();
		if (status != B_OK)
			return status;
		std::swap(d.shown, d.peek);
		d.peek.valid = false;
	}
	status = d.Convert(d.shown, buffer, false);
	if (status != B_OK)
		return status;
	d.Deliver(d.shown, header);
	if (frameCount != nullptr)
		*frameCount = 1;
	return B_OK;
}

status_t BMediaTrack::ReadFrameAt(bigtime_t time, void* buffer, media_header* header)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	status_t status = DecodeTo(time);
	if (status != B_OK)
		return status;
	MediaTrackData& d = *fData;
	time = std::max(time, d.firstTime);
	// The step between the times asked for tells whether a picture repeats.
	const bigtime_t step = d.lastAsked != INT64_MIN ? time - d.lastAsked : 0;
	d.askStep = step > 0 && step <= kSeekAheadThreshold ? step : 0;
	d.lastAsked = time;
	d.shownPending = false;
	if (d.PastLastPicture(time))
		return B_LAST_BUFFER_ERROR;
	status = d.Convert(d.shown, buffer, d.ShowsAgain(time));
	if (status != B_OK)
		return status;
	d.Deliver(d.shown, header);
	return B_OK;
}

status_t BMediaTrack::ReadFrameAhead(bigtime_t time, void* buffer)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	status_t status = DecodeTo(time);
	if (status != B_OK)
		return status;
	MediaTrackData& d = *fData;
	time = std::max(time, d.firstTime);
	if (d.PastLastPicture(time))
		return B_LAST_BUFFER_ERROR;
	return d.Convert(d.shown, buffer, true);
}

status_t BMediaTrack::DecodeTo(bigtime_t time)
{
	if (fData->init != B_OK)
		return fData->init;
	status_t status = fData->OpenDecoder();
	if (status != B_OK)
		return status;
	MediaTrackData& d = *fData;
	time = std::max(time, d.firstTime);
	bigtime_t judged = add_saturated(time, d.ShowTolerance());
	bool backwards = d.shown.valid && !MediaTrackData::Shows(d.shown, time);
	// Ahead, a seek goes straight to the last key frame before the time
	// when the index has one past the picture decoded next.
	bool farAhead = d.peek.valid && (time > add_saturated(d.peek.time, kSeekAheadThreshold)
		|| d.KeyFrameBetween(d.peek.time, judged));
	if (backwards || farAhead) {
		status = d.SeekStream(time);
		// Far ahead, decoding forward still gets there.
		if (status != B_OK && backwards)
			return status;
	}
	return d.AdvanceTo(time);
}

int64 BMediaTrack::CountDecodedPictures() const
{
	return int64(fData->decodedCount);
}

int64 BMediaTrack::CountConvertedPictures() const
{
	return int64(fData->convertedCount);
}

// Seeks even over short distances, then decodes up to the target. `time` comes back as the start
// of the picture found, which may be earlier than what was asked.
status_t BMediaTrack::SeekToTime(bigtime_t* time, int32 /*flags*/)
{
	if (time == nullptr)
		return B_BAD_VALUE;
	if (fData->init != B_OK)
		return fData->init;
	status_t status = fData->OpenDecoder();
	if (status != B_OK)
		return status;
	MediaTrackData& d = *fData;
	bigtime_t target = std::max(*time, d.firstTime);
	status = d.SeekStream(target);
	if (status != B_OK)
		return status;
	status = d.AdvanceTo(target);
	if (status != B_OK)
		return status;
	// Makes the next ReadFrames give this picture, and CurrentTime report it, instead of the one
	// after it.
	d.shownPending = true;
	*time = d.shown.time;
	return B_OK;
}

status_t BMediaTrack::SeekToFrame(int64* frame, int32 flags)
{
	if (frame == nullptr)
		return B_BAD_VALUE;
	double rate = fData->stream != nullptr ? fData->FrameRate() : 0;
	if (rate <= 0)
		return B_MEDIA_CANNOT_SEEK;
	// Frame numbers are turned into times at a constant rate. At 25 a second, frame 50 is 2000000;
	// landing on the picture at 1960000 would give back frame 49.
	bigtime_t time = clamp_to_int64(double(*frame) * 1000000.0 / rate);
	status_t status = SeekToTime(&time, flags);
	if (status == B_OK)
		*frame = clamp_to_int64(double(time) * rate / 1000000.0);
	return status;
}

bool BMediaTrack::FramesTimedByRate() const
{
	return fData->timedByRate;
}

int64 BMediaTrack::CountFrames() const
{
	if (fData->init != B_OK)
		return 0;
	if (fData->encoder != nullptr)
		return fData->nextPts;
	// The container's own count is preferred. Otherwise it is an estimate from duration and rate,
	// such as 2 seconds at 25 giving 50, and 0 when either is unknown.
	const AVStream* stream = fData->stream;
	if (stream->nb_frames > 0)
		return stream->nb_frames;
	double rate = fData->FrameRate();
	bigtime_t duration = Duration();
	if (rate <= 0 || duration <= 0)
		return 0;
	return clamp_to_int64(double(duration) * rate / 1000000.0);
}

bigtime_t BMediaTrack::Duration() const
{
	if (fData->init != B_OK)
		return 0;
	if (fData->encoder != nullptr) {
		double rate = fData->rawFormat.u.raw_video.field_rate;
		return rate > 0 ? clamp_to_int64(double(fData->nextPts) * 1000000.0 / rate) : 0;
	}
	// The stream's own duration comes first, then that of the whole file, which another stream may
	// have made longer, then frame count over rate.
	const AVStream* stream = fData->stream;
	if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
		return av_rescale_q(stream->duration, stream->time_base, kMicroseconds);
	const AVFormatContext* context = fData->file->context;
	if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
		return av_rescale_q(context->duration, AVRational{1, AV_TIME_BASE}, kMicroseconds);
	double rate = fData->FrameRate();
	if (stream->nb_frames > 0 && rate > 0)
		return clamp_to_int64(double(stream->nb_frames) * 1000000.0 / rate);
	return 0;
}

// The time of the picture the next ReadFrames would give. With nothing left to read it is the end
// of the last picture, and before the decoder opens it is 0.
bigtime_t BMediaTrack::CurrentTime() const
{
	const MediaTrackData& d = *fData;
	if (d.shownPending && d.shown.valid)
		return d.shown.time;
	if (d.peek.valid)
		return d.peek.time;
	if (d.shown.valid)
		return add_saturated(d.shown.time, d.shown.duration);
	return d.firstTime;
}

int64 BMediaTrack::CurrentFrame() const
{
	if (fData->encoder != nullptr)
		return fData->nextPts;
	double rate = fData->stream != nullptr ? fData->FrameRate() : 0;
	return rate > 0 ? clamp_to_int64(double(CurrentTime()) * rate / 1000000.0) : 0;
}

status_t MediaTrackData::Encode(AVFrame* frame)
{
	int err = avcodec_send_frame(encoder, frame);
	// A null frame starts the final flush. Flushing again gives AVERROR_EOF, which is let through
	// so that a second flush does no harm.
	if (err < 0 && err != AVERROR_EOF)
		return status_for_averror(err);
	AVPacket* out = av_packet_alloc();
	if (out == nullptr)
		return B_NO_MEMORY;
	status_t status = B_OK;
	// One frame may yield no packet or several, because encoders look ahead and reorder. All that
	// are ready must be taken before more frames go in.
	for (;;) {
		err = avcodec_receive_packet(encoder, out);
		if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
			break;
		if (err < 0) {
			status = status_for_averror(err);
			break;
		}
		// The encoder counts in its own time base, while the muxer may have picked another for the
		// stream when the header was written.
		av_packet_rescale_ts(out, encoder->time_base, stream->time_base);
		out->stream_index = stream->index;
		status = file->WritePacket(out);
		if (status != B_OK)
			break;
	}
	av_packet_free(&out);
	return status;
}

status_t BMediaTrack::WriteFrames(const void* data, int32 frameCount, int32 flags)
{
	if (data == nullptr || frameCount < 0)
		return B_BAD_VALUE;
	MediaTrackData& d = *fData;
	if (d.sound != nullptr)
		return d.WriteSound(static_cast<const float*>(data), frameCount);
	const status_t ready = d.ReadyToWrite();
	if (ready != B_OK)
		return ready;
	const size_t frameBytes = size_t(d.rawWidth) * 4 * d.rawHeight;
	return d.EncodeEach(static_cast<const uint8*>(data), frameCount, frameBytes, flags,
		[&d](const uint8* in, AVFrame* frame) -> status_t {
			if (!d.encodeConverts) {
				const uint8* planes[4] = {in, nullptr, nullptr, nullptr};
				int strides[4] = {d.rawWidth * 4, 0, 0, 0};
				av_image_copy(frame->data, frame->linesize, planes, strides, AV_PIX_FMT_BGRA,
					d.rawWidth, d.rawHeight);
				return B_OK;
			}
			AVFrame* source = mediafile::wrap_packed_frame(const_cast<uint8*>(in), d.rawWidth * 4,
				d.rawWidth, d.rawHeight, AV_PIX_FMT_BGRA);
			const status_t status = source != nullptr ? d.encodeConverter.Scale(source, frame)
				: B_NO_MEMORY;
			av_frame_free(&source);
			return status;
		});
}

status_t MediaTrackData::ReadyToWrite()
{
	if (init != B_OK)
		return init;
	if (encoder == nullptr && sound == nullptr)
		return B_NOT_ALLOWED;
	if (encoder != nullptr && Opened() != B_OK)
		return init;
	if (!file->headerWritten) {
		if (file->init != B_OK)
			return file->init;
		const status_t status = file->WriteHeader();
		if (status != B_OK)
			return status;
	}
	return file->closed ? B_NOT_ALLOWED : B_OK;
}

status_t MediaTrackData::EncodeEach(const uint8* in, int32 count, size_t bytes, int32 flags,
	const std::function<status_t(const uint8* picture, AVFrame* frame)>& fill)
{
	for (int32 i = 0; i < count; i++, in += bytes) {
		AVFrame* frame = encoderThread->FreeFrame();
		if (frame == nullptr)
			return encoderThread->Status() != B_OK ? encoderThread->Status() : B_NO_MEMORY;
		const status_t made = fill(in, frame);
		if (made == B_OK) {
			// Some encoders (ProRes) tag each picture from the picture.
			frame->colorspace = encoder->colorspace;
			frame->color_primaries = encoder->color_primaries;
			frame->color_trc = encoder->color_trc;
			frame->color_range = encoder->color_range;
			frame->pts = nextPts++;
			frame->pict_type = (flags & B_MEDIA_KEY_FRAME) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
		}
		const status_t queued = encoderThread->Queue(frame, made == B_OK);
		if (made != B_OK)
			return made;
		if (queued != B_OK)
			return queued;
	}
	return B_OK;
}

bool BMediaTrack::DecodesYCbCr420(int32 width, int32 height) const
{
	const MediaTrackData& d = *fData;
	// The planes go to the writer as they are: only when the writer encodes
	// pictures of this size in the source's own matrix and range.
	return d.init == B_OK && d.encoder == nullptr && is_video(d.stream)
		&& d.stream->codecpar->format == AV_PIX_FMT_YUV420P && width > 0 && height > 0
		&& width % 2 == 0 && height % 2 == 0 && stream_turns(d.stream) == 0
		&& source_colour(nullptr, d.stream->codecpar)
			== output_colour(width, height, AV_PIX_FMT_YUV420P);
}

bool BMediaTrack::TakesYCbCr420() const
{
	const MediaTrackData& d = *fData;
	return d.init == B_OK && d.encoder != nullptr && d.encoderPixelFormat == AV_PIX_FMT_YUV420P
		&& d.rawWidth % 2 == 0 && d.rawHeight % 2 == 0;
}

status_t BMediaTrack::WriteYCbCr420Frames(const void* data, int32 frameCount, int32 flags)
{
	if (data == nullptr || frameCount < 0)
		return B_BAD_VALUE;
	MediaTrackData& d = *fData;
	const status_t ready = d.ReadyToWrite();
	if (ready != B_OK)
		return ready;
	if (!TakesYCbCr420())
		return B_NOT_ALLOWED;
	const int32 w = d.rawWidth, h = d.rawHeight;
	// For 640 x 480 the luma plane has 307200 bytes and each chroma plane 76800, so pictures
	// follow one another every 460800 bytes.
	const size_t lumaBytes = size_t(w) * h, chromaBytes = size_t(w / 2) * (h / 2);
	return d.EncodeEach(static_cast<const uint8*>(data), frameCount, ycbcr420_bytes(w, h), flags,
		[=](const uint8* in, AVFrame* frame) -> status_t {
			const uint8* planes[4] = {in, in + lumaBytes, in + lumaBytes + chromaBytes, nullptr};
			const int strides[4] = {w, w / 2, w / 2, 0};
			av_image_copy(frame->data, frame->linesize, planes, strides, AV_PIX_FMT_YUV420P, w, h);
			return B_OK;
		});
}

namespace {

// What a lent frame's pixels go back with.
struct LentPixels {
	std::function<void()> release;
	std::shared_ptr<std::atomic<int32>> count;
};

void give_back(void* opaque, uint8_t* /*data*/)
{
	LentPixels* lent = static_cast<LentPixels*>(opaque);
	(*lent->count)--;
	lent->release();
	delete lent;
}

}  // namespace

status_t BMediaTrack::WriteYCbCr420Frame(const void* data, int32 flags,
	std::function<void()> release)
{
	MediaTrackData& d = *fData;
	// More lent frames than the encoder thread queues means the encoder
	// keeps pictures of its own (lookahead, frame threads): those are
	// copied, so that the lender's memory is never all held.
	const bool lend = data != nullptr && release && d.ReadyToWrite() == B_OK && TakesYCbCr420()
		&& d.lentFrames->load() < kEncoderLentFrames;
	if (!lend) {
		const status_t status = WriteYCbCr420Frames(data, 1, flags);
		if (release)
			release();
		return status;
	}
	const int32 w = d.rawWidth, h = d.rawHeight;
	const size_t lumaBytes = size_t(w) * h, chromaBytes = size_t(w / 2) * (h / 2);
	uint8* base = static_cast<uint8*>(const_cast<void*>(data));
	AVFrame* frame = av_frame_alloc();
	LentPixels* lent = new (std::nothrow) LentPixels{std::move(release), d.lentFrames};
	AVBufferRef* pixels = frame != nullptr && lent != nullptr
		? av_buffer_create(base, ycbcr420_bytes(w, h), give_back, lent, AV_BUFFER_FLAG_READONLY)
		: nullptr;
	if (pixels == nullptr) {
		av_frame_free(&frame);
		if (lent != nullptr) {
			lent->release();
			delete lent;
		}
		return B_NO_MEMORY;
	}
	(*d.lentFrames)++;
	frame->buf[0] = pixels;
	frame->data[0] = base;
	frame->data[1] = base + lumaBytes;
	frame->data[2] = base + lumaBytes + chromaBytes;
	frame->linesize[0] = w;
	frame->linesize[1] = w / 2;
	frame->linesize[2] = w / 2;
	frame->width = w;
	frame->height = h;
	frame->format = AV_PIX_FMT_YUV420P;
	frame->colorspace = d.encoder->colorspace;
	frame->color_primaries = d.encoder->color_primaries;
	frame->color_trc = d.encoder->color_trc;
	frame->color_range = d.encoder->color_range;
	frame->pts = d.nextPts++;
	frame->pict_type = (flags & B_MEDIA_KEY_FRAME) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
	// Freed (and the pixels given back) by the encoder thread, also when
	// the encoder has failed.
	return d.encoderThread->QueueLent(frame);
}
