// The inner state of BMediaFile and BMediaTrack.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "platform/mediafile/Deinterlacer.h"
#include "platform/mediafile/EncoderThread.h"
#include "platform/mediafile/FFmpegSupport.h"
#include "platform/mediafile/FileInput.h"
#include "platform/mediafile/MediaFile.h"
#include "platform/mediafile/SlicedScale.h"
#include "platform/mediafile/SoundEncoder.h"

// Frames the encoder may hold of a lender's memory at once; beyond that the
// pictures are copied (an encoder that keeps pictures of its own).
constexpr int32 kEncoderLentFrames = 4;

// A decoded picture and its place on the track's time line.
struct DecodedPicture {
	AVFrame* frame = nullptr;
	bigtime_t time = 0;
	bigtime_t duration = 0;
	// How long before `time` it already counts as showing: the rounding of
	// the container's time, none for a time on the stream's frame grid.
	bigtime_t early = 0;
	bool valid = false;
	uint64 serial = 0;  // 1, 2, ... in the order the track decoded them
};

struct MediaFileData {
	status_t init = B_NO_INIT;
	bool writing = false;
	bool headerWritten = false;
	bool closed = false;
	status_t trackError = B_OK;  // why the last CreateTrack failed
	std::string path;
	media_file_format fileFormat{};
	AVFormatContext* context = nullptr;
	AVIOContext* input = nullptr;  // reading: the file, read through our own descriptor
	mediafile::FileConfinement confinement;
	std::vector<std::unique_ptr<BMediaTrack>> tracks;  // index = stream index
	std::mutex writeLock;  // tracks encode on threads of their own

	status_t WritePacket(AVPacket* packet);
	// Writes the file's header once every track's encoder is open.
	status_t WriteHeader();
};

struct MediaTrackData {
	MediaFileData* file = nullptr;
	AVStream* stream = nullptr;
	status_t init = B_NO_INIT;

	// Reading.
	AVCodecContext* decoder = nullptr;
	AVPacket* packet = nullptr;
	DecodedPicture shown;    // the picture handed out last
	DecodedPicture peek;     // the next picture, decoded ahead
	bool shownPending = false;  // the next ReadFrames gives `shown` again
	bool demuxEnded = false;
	bool decoderDrained = false;
	bool decoderEnded = false;
	bigtime_t firstTime = 0;
	bigtime_t frameDuration = 40000;
	AVRational frameRate = {0, 1};  // nominal, exactly; 0 when unknown
	int64 synthesized = 0;   // pictures without timestamps so far
	// Containers that store decode times only (AVI, raw streams): the
	// pictures come out of the decoder in showing order, and each takes the
	// earliest decode time not yet taken.
	std::priority_queue<int64, std::vector<int64>, std::greater<int64>> decodeTimes;
	bool decodeTimesOnly = false;
	// The stamp and time of the picture decoded last (none after a seek).
	int64 lastStamp = AV_NOPTS_VALUE;
	bigtime_t lastTime = 0;
	bool havePrevious = false;
	// The stream repeats its stamps (all 0): its pictures are shown in
	// order at the nominal rate.
	bool timedByRate = false;
	// Interlaced streams go through a deinterlacer (made at the first picture).
	bool deinterlace = false;
	mediafile::Deinterlacer deinterlacer;
	int32 outWidth = 0, outHeight = 0;  // the decoded size asked for
	bool outPlanar = false;  // decoding to B_YCbCr420, else B_RGB32
	int32 turns = 0;  // counter-clockwise quarter turns the file asks for
	std::vector<uint32> unturned;  // a picture before its turn
	mediafile::SlicedScale converter;
	uint64 decodedCount = 0;
	uint64 convertedCount = 0;  // pictures converted (copies of the last one not counted)
	// A copy of the last picture converted (its serial, 0 for none) at the
	// decoded size, kept only while it shows again at the next time asked
	// for (a source slower than the output): a picture that does not repeat
	// is converted straight into the caller's memory and copied nowhere.
	uint64 convertedSerial = 0;
	std::unique_ptr<uint8[]> converted;
	size_t convertedBytes = 0;
	// The last time ReadFrameAt asked for and the step from the one before
	// (0 while unknown: after a seek, at the first read).
	bigtime_t lastAsked = INT64_MIN;
	bigtime_t askStep = 0;
	// Shrinking pictures are scaled in their own pixel format first and
	// converted to B_RGB32 at the small size.
	mediafile::SlicedScale shrinker;
	AVFrame* shrunk = nullptr;

	// Writing.
	std::unique_ptr<mediafile::SoundEncoder> sound;  // a sound track's encoder
	AVCodecContext* encoder = nullptr;
	std::unique_ptr<mediafile::EncoderThread> encoderThread;
	// An encoder opening alongside (CreateTrack): the thread and what the
	// open gave; Opened() waits for it and finishes making the track.
	std::thread opening;
	int openError = 0;
	const AVCodec* encoderCodec = nullptr;
	int32 encoderPixelFormat = -1;
	// B_RGB32 frames to the encoder's pixel format, when that is another.
	mediafile::SlicedScale encodeConverter;
	bool encodeConverts = false;
	// Frames whose pixels the encoder has been lent and not given back yet.
	std::shared_ptr<std::atomic<int32>> lentFrames = std::make_shared<std::atomic<int32>>(0);
	int64 nextPts = 0;
	int32 rawWidth = 0, rawHeight = 0;
	media_format rawFormat;

	~MediaTrackData();

	status_t OpenDecoder();
	status_t DecodePicture(DecodedPicture* picture);
	// The decoder's next picture, its stamp in `pts` (-EOF-like
	// B_LAST_BUFFER_ERROR at the end).
	status_t ReceiveDecoded(AVFrame* frame);
	// The next picture through the deinterlacer, where there is one.
	status_t ReceivePicture(AVFrame* frame);
	// Gives `picture` its time, duration and tolerance from its stamp.
	void PlacePicture(DecodedPicture* picture);
	// Whether `picture` shows at track time `time`.
	static bool Shows(const DecodedPicture& picture, bigtime_t time)
	{
		return picture.time - picture.early <= time;
	}
	status_t FillPeek();
	bool ShrinkFirst(const AVFrame* frame, int32 w, int32 h);
	// Converts `picture` into `buffer`, keeping a copy when `keep`.
	status_t Convert(const DecodedPicture& picture, void* buffer, bool keep);
	// Whether the picture shown now shows again at the next time that is
	// likely to be asked for.
	bool ShowsAgain(bigtime_t time) const;
	bool PastLastPicture(bigtime_t time) const;
	status_t ConvertPicture(const DecodedPicture& picture, void* buffer);
	status_t ConvertPlanar(const DecodedPicture& picture, void* buffer);
	double PixelAspect(const AVFrame* frame) const;
	// Bytes of one decoded frame.
	size_t OutBytes() const;
	status_t SeekStream(bigtime_t time);
	// Whether the stream's index has a key frame after `from` and at or
	// before `to`.
	bool KeyFrameBetween(bigtime_t from, bigtime_t to) const;
	// How far a stored time may be past the picture's own: the container's
	// time base (1 ms in Matroska and WebM), at most 1 ms.
	bigtime_t ShowTolerance() const;
	status_t AdvanceTo(bigtime_t time);
	void Deliver(const DecodedPicture& picture, media_header* header);
	double FrameRate() const;

	status_t Encode(AVFrame* frame);
	// A sound track's WriteFrames: planar float samples.
	status_t WriteSound(const float* planes, int32 count);
	// Writes the file's header first; B_OK when frames may be written.
	status_t ReadyToWrite();
	// Waits for an encoder opening alongside and finishes the track: B_OK,
	// or why the encoder could not be opened.
	status_t Opened();
	// The track's stream and encoder thread, once the encoder is open.
	status_t FinishEncoder();
	// Fills a free frame of the encoder thread from each of `count`
	// pictures of `bytes` bytes at `in` and queues it for encoding; a frame
	// that `fill` could not make goes back unencoded and ends the writing.
	status_t EncodeEach(const uint8* in, int32 count, size_t bytes, int32 flags,
		const std::function<status_t(const uint8* picture, AVFrame* frame)>& fill);
};
