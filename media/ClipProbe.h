// Reads a clip file once for everything the editor wants to know of it
// before it is played: its length, whether it has sound, its video's
// display size and rate, and its first picture.
#pragma once

#include <vector>

#include "model/ClipRecord.h"
#include "platform/storage/EntryRef.h"
#include "platform/support/SupportDefs.h"

class BMediaFile;
struct media_raw_video_format;

// The display size of a video track's pictures, pixel aspect applied.
void video_display_size(const media_raw_video_format& video, int32* width, int32* height);

// The first picture of the file's first video track, at the track's
// display width by height: 0 and the picture; 1 when the file has tracks
// but none is video; 2 on every other outcome (the decoding problem is
// printed, and `picture` is left as it is).
int32 read_first_picture(BMediaFile& file, clip_picture* picture);

// What one opening of the file tells. `first_picture` holds the result of
// read_first_picture and, when that is 0, `picture` the picture.
struct clip_probe {
	clip_facts facts;
	int32 first_picture = 2;
	clip_picture picture;
};

// Opens the file at `ref` once and fills `probe` (facts.opens false when
// it does not open as a movie with tracks).
void probe_clip(const entry_ref& ref, clip_probe* probe);
