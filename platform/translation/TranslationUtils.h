// Pictures as bitmaps: the application's named bitmap resources, and
// picture files in any form the platform reads (PNG, JPEG, BMP, the
// translator bitmap form, ...).
#pragma once

#include "platform/support/SupportDefs.h"

class BBitmap;
struct entry_ref;

class BTranslationUtils {
public:
	// The named bitmap resource; failing that, the picture file of that path.
	// A new bitmap owned by the caller, or null.
	static BBitmap* GetBitmap(const char* name);
	static BBitmap* GetBitmap(uint32 type, const char* name);
	static BBitmap* GetBitmap(const entry_ref* ref);
	// The picture file at `path` as a B_RGB32 bitmap, or null.
	static BBitmap* GetBitmapFile(const char* path);
};
