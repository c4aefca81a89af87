// The first picture of a movie file, for the clip bin's thumbnails.
#pragma once

#include "model/ClipRecord.h"
#include "platform/storage/EntryRef.h"
#include "platform/support/SupportDefs.h"

class BBitmap;

// The first picture of the file's first video track as a new B_RGB32
// bitmap: 0 and the bitmap; 1 when the file opens and has tracks but none
// is video; 2 on every other outcome (the bitmap is not set).
int32 ReadFirstPicture(const entry_ref* ref, BBitmap** bitmap);

// A new B_RGB32 bitmap holding `picture`; null for an empty picture.
BBitmap* bitmap_of_picture(const clip_picture& picture);
// The pixels of a B_RGB32 bitmap (an empty picture for another kind).
clip_picture picture_of_bitmap(const BBitmap* bitmap);
