// Free functions that read movie files for the clip bin and the renderer.
#pragma once

#include "platform/storage/EntryRef.h"
#include "platform/support/SupportDefs.h"

class BBitmap;

// The duration in µs of the file's longest track: 0 and the duration, or a
// non-zero status (the duration is then 0).
status_t MediaDuration(const entry_ref& ref, int64* duration);

// The first picture of the file's first video track as a new B_RGB32
// bitmap: 0 and the bitmap; 1 when the file opens and has tracks but none
// is video; 2 on every other outcome (the bitmap is not set).
int32 ReadFirstPicture(const entry_ref* ref, BBitmap** bitmap);
