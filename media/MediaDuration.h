// The duration of a movie file, for the clip bin, the disk writer and the renderer.
#pragma once

#include "platform/storage/EntryRef.h"
#include "platform/support/SupportDefs.h"

class BMediaFile;

// The duration in µs of the file's longest track: 0 and the duration, or a
// non-zero status (the duration is then 0).
status_t MediaDuration(const entry_ref& ref, int64* duration);
// The same for a file already open.
status_t media_duration(BMediaFile& file, int64* duration);

// Whether the file has a sound track (false also when it cannot be read).
bool MediaHasSound(const entry_ref& ref);
bool media_has_sound(BMediaFile& file);
