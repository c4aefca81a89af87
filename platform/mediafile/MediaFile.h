// A movie file: opened for reading (its streams are tracks) or created for
// writing in a media_file_format.
#pragma once

#include <memory>
#include <string>

#include "platform/media/MediaDefs.h"
#include "platform/mediafile/MediaFormats.h"
#include "platform/mediafile/MediaTrack.h"
#include "platform/storage/EntryRef.h"
#include "platform/support/SupportDefs.h"

struct MediaFileData;

// Flags of CreateTrack.
enum {
	B_MEDIA_OPEN_ENCODER_ALONGSIDE = 0x1,
};

// Flags of the writing constructor.
enum {
	B_MEDIA_FILE_REPLACE_MODE = 0x1,
	B_MEDIA_FILE_NO_READ_AHEAD = 0x2,
	B_MEDIA_FILE_UNBUFFERED = 0x6,
	B_MEDIA_FILE_BIG_BUFFERS = 0x8,
};

// Upper bounds on what a file may declare, so that a damaged or hostile
// file cannot make the reader allocate without limit.
constexpr int32 kMaxMediaFrameWidth = 16384;
constexpr int32 kMaxMediaFrameHeight = 16384;
constexpr int64 kMaxMediaFramePixels = 8192LL * 8192LL;

// Threads every encoder opened from now on uses; 0 (the default) lets each
// choose from the cores it finds. A fixed count makes a render that runs
// again, on any machine, write the same bytes.
void set_encoder_thread_count(int32 count);

class BMediaFile {
public:
	// Opens an existing file for reading.
	explicit BMediaFile(const entry_ref* ref);
	// Creates (or with B_MEDIA_FILE_REPLACE_MODE replaces) a file to write.
	BMediaFile(const entry_ref* ref, const media_file_format* format, int32 flags = 0);
	~BMediaFile();

	status_t InitCheck() const;
	status_t GetFileFormatInfo(media_file_format* outFormat) const;

	int32 CountTracks() const;
	// The track at `index`, owned by the file; null for a bad index.
	BMediaTrack* TrackAt(int32 index);
	status_t ReleaseTrack(BMediaTrack* track);
	status_t ReleaseAllTracks();

	// Writing: adds a video track for the raw B_RGB32 format `format`
	// (line width, line count, field rate), encoded with `codec`; or a sound
	// track for a raw audio format (frame rate, channel count; float
	// samples), whose WriteFrames takes planar float: for n frames, n
	// samples of each channel, the channels one after the other.
	// With B_MEDIA_OPEN_ENCODER_ALONGSIDE, a video track's encoder opens on
	// a thread of its own while the caller goes on: the track's first
	// write, CommitHeader and CloseFile wait for it, and a failure to open
	// is their result.
	BMediaTrack* CreateTrack(media_format* format, const media_codec_info* codec, uint32 flags = 0);
	// Why the last CreateTrack gave null: B_MEDIA_BAD_FORMAT when the format
	// or the codec is refused, else the system's reason (B_NO_MEMORY, ...).
	status_t TrackError() const;
	// Writing: a tag of the file (before CommitHeader); ReadTag gives it
	// back from a file opened for reading ("" when it has none).
	status_t SetTag(const char* key, const char* value);
	std::string ReadTag(const char* key) const;
	status_t CommitHeader();
	// Flushes the encoders and finishes the file. Also done by the destructor.
	status_t CloseFile();

private:
	friend struct SoundReaderData;  // reads the sound of an opened file
	friend class BMediaChunkCopier;  // adds a stream of copied chunks
	BMediaTrack* CreateSoundTrack(const media_format* format, const media_codec_info* codec);
	BMediaFile(const BMediaFile&) = delete;
	BMediaFile& operator=(const BMediaFile&) = delete;

	std::unique_ptr<MediaFileData> fData;
};
