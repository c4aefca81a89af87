// One stream of a movie file: read (decode) or write (encode) frames.
#pragma once

#include <functional>
#include <memory>

#include "platform/media/MediaDefs.h"
#include "platform/support/SupportDefs.h"

class BMediaFile;
struct MediaTrackData;

// Flags of WriteFrames.
enum {
	B_MEDIA_KEY_FRAME = 0x1,
};

class BMediaTrack {
public:
	~BMediaTrack();

	status_t InitCheck() const;

	// The format as stored: for video, type B_MEDIA_ENCODED_VIDEO with the
	// display width, height, pixel aspect and frame (field) rate.
	status_t EncodedFormat(media_format* outFormat) const;

	// Negotiates the decoded format. Video decodes to B_RGB32 with rows of
	// 4 x width bytes, at the encoded size or at the size `format` asks for
	// (the picture fitted with its aspect kept, black around, in one pass
	// from the decoded picture); `format` is filled with that. A format
	// asking for B_YCbCr420 gets it where the stream is 4:2:0, needs no
	// turn and the size is even: planes Y (width x height), Cb and Cr (half
	// the width and height) one after the other, bytes_per_row the width.
	status_t DecodedFormat(media_format* format, uint32 flags = 0);
	// Whether a B_YCbCr420 format of this size would be granted.
	bool DecodesYCbCr420(int32 width, int32 height) const;

	// Decodes the next frame straight into `buffer` (4 x width x height
	// bytes of B_RGB32). `frameCount` gets 1, or 0 with B_LAST_BUFFER_ERROR
	// at the end of the track. `header` (optional) gets the frame's time.
	status_t ReadFrames(void* buffer, int64* frameCount, media_header* header = nullptr);

	// Decodes the frame that shows at media time `time` into `buffer`:
	// frames are repeated or skipped by their timestamps, so any output
	// rate plays the clip at its own speed. B_LAST_BUFFER_ERROR past the
	// end of the track (the buffer is left untouched).
	status_t ReadFrameAt(bigtime_t time, void* buffer, media_header* header = nullptr);

	// Decodes and converts the frame that shows at `time` ahead of its use,
	// keeping the conversion: a ReadFrameAt(time) that follows only copies it.
	status_t ReadFrameAhead(bigtime_t time, void* buffer);
	// Decodes up to the frame that shows at `time` without converting it:
	// a ReadFrameAt(time) that follows only converts.
	status_t DecodeTo(bigtime_t time);
	// Pictures the decoder gave so far, and those converted for a caller
	// (a picture handed out again from its conversion not counted).
	int64 CountDecodedPictures() const;
	int64 CountConvertedPictures() const;

	// Seeks so that the next ReadFrames gives the frame showing at `*time`
	// (decoding forward from the key frame before it); `*time` gets that
	// frame's time.
	status_t SeekToTime(bigtime_t* time, int32 flags = 0);
	status_t SeekToFrame(int64* frame, int32 flags = 0);

	// Whether the stream's stamps could not tell its pictures apart (all
	// the same), so that they are shown in order at the stream's nominal
	// rate. Decoding a stream whose rate is not known either fails with
	// B_MEDIA_NO_FRAME_TIMES.
	bool FramesTimedByRate() const;

	int64 CountFrames() const;
	bigtime_t Duration() const;
	int64 CurrentFrame() const;
	bigtime_t CurrentTime() const;

	// Encodes `frameCount` B_RGB32 frames of the track's raw format.
	status_t WriteFrames(const void* data, int32 frameCount, int32 flags = 0);
	// Whether the encoder takes B_YCbCr420 frames of the track's size as
	// they are (its own pixel format), and encodes `frameCount` of them.
	bool TakesYCbCr420() const;
	status_t WriteYCbCr420Frames(const void* data, int32 frameCount, int32 flags = 0);
	// Encodes one B_YCbCr420 frame from `data` without copying it where the
	// encoder can take it as it is: the encoder then reads `data` until it
	// calls `release` (on a thread of its own). `release` is called exactly
	// once whatever the result, at once when the frame was copied or not
	// written.
	status_t WriteYCbCr420Frame(const void* data, int32 flags, std::function<void()> release);

private:
	friend class BMediaFile;
	friend struct MediaFileData;
	BMediaTrack();
	BMediaTrack(const BMediaTrack&) = delete;
	BMediaTrack& operator=(const BMediaTrack&) = delete;

	std::unique_ptr<MediaTrackData> fData;
};
