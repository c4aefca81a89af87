// The first picture of a movie file, for the clip bin's thumbnails.
#pragma once

#include "platform/storage/EntryRef.h"
#include "platform/support/SupportDefs.h"

class BBitmap;

// The first picture of the file's first video track as a new B_RGB32
// bitmap: 0 and the bitmap; 1 when the file opens and has tracks but none
// is video; 2 on every other outcome (the bitmap is not set).
int32 ReadFirstPicture(const entry_ref* ref, BBitmap** bitmap);
