// The translator bitmap form: a 32-byte big-endian header, then the rows.
//   uint32 magic ('bits'), float left, top, right, bottom,
//   uint32 bytes per row, uint32 colour space, uint32 data size.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

class BBitmap;

constexpr uint32 B_TRANSLATOR_BITMAP = 'bits';
constexpr size_t kTranslatorBitmapHeaderSize = 32;

// A new bitmap from bytes in the translator bitmap form, or null when the
// bytes are not a whole, sound bitmap of a colour space we hold.
BBitmap* bitmap_from_translator_form(const void* data, size_t size);
// The bitmap in the translator bitmap form.
std::string translator_form_of(const BBitmap& bitmap);
