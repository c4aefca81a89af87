// A node that reads or writes a file. Its hooks run on the node's thread;
// BMediaRoster::SetRefFor reaches SetRef.
#pragma once

#include "platform/media/MediaNode.h"
#include "platform/storage/EntryRef.h"

struct media_file_format;  // platform/mediafile/MediaFormats.h

class BFileInterface : public virtual BMediaNode {
public:
	BFileInterface();
	~BFileInterface() override;

	// Hooks. The defaults give B_ERROR (or do nothing).
	virtual status_t GetNextFileFormat(int32* cookie, media_file_format* outFormat);
	virtual void DisposeFileFormatCookie(int32 cookie);
	virtual status_t GetDuration(bigtime_t* outDuration);
	// `outMimeType` holds at least 256 bytes.
	virtual status_t SniffRef(const entry_ref& file, char* outMimeType, float* outQuality);
	virtual status_t SetRef(const entry_ref& file, bool create, bigtime_t* outDuration);
	virtual status_t GetRef(entry_ref* outRef, char* outMimeType);
};
