// Movies joined without decoding: the encoded chunks of each source's video
// track are copied into a new file, their times rebuilt from frame indices
// on one frame grid.
#pragma once

#include <memory>
#include <string>

#include "platform/mediafile/MediaFile.h"
#include "platform/mediafile/MediaFormats.h"
#include "platform/storage/EntryRef.h"
#include "platform/support/SupportDefs.h"

// The encoded video track of a movie file, as far as joining goes.
struct encoded_video_info {
	std::string codec;       // the codec's name
	std::string parameters;  // everything a decoder is set up from, as text:
	                         // equal texts join into one stream
	int64 frames = 0;        // chunks (one frame each)
	int64 reorder = 0;       // frames a chunk may be decoded before it shows
	bool starts_on_key_frame = false;
	std::string tag;         // the file's tag asked for, "" without one
};

// Reads the first video track's chunks (not their pictures) of `path`.
status_t get_encoded_video_info(const char* path, const char* tagKey, encoded_video_info* info);

struct ChunkCopierData;

class BMediaChunkCopier {
public:
	// A new file at `ref` in `format` whose video track has the encoded
	// parameters of `model`'s and runs at `frameRate` frames per second.
	BMediaChunkCopier(const entry_ref* ref, const media_file_format* format, const char* model,
		double frameRate);
	~BMediaChunkCopier();

	status_t InitCheck() const;
	// The file being written: sound tracks are made on it (CreateTrack,
	// before the first copy) and written between the copies, so that they
	// interleave with the pictures.
	BMediaFile* File() const;
	// Chunks are decoded at most `reorder` frames before they show (the
	// most of the sources). Before the first copy.
	void SetReorder(int64 reorder);
	// Appends every video chunk of `path`; its frame k becomes frame
	// `firstFrame` + k of the track. Sources come in frame order.
	status_t CopyVideoChunks(const char* path, int64 firstFrame);
	// Finishes the file.
	status_t CloseFile();

private:
	BMediaChunkCopier(const BMediaChunkCopier&) = delete;
	BMediaChunkCopier& operator=(const BMediaChunkCopier&) = delete;

	std::unique_ptr<ChunkCopierData> fData;
};
