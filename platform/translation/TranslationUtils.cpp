/*
 * Makes bitmaps from named resources or picture files. A name is looked up among the application's
 * resources first and tried as a file path only when no entry matches. Files in the translator
 * form go to its own decoder, and the others go through Qt and are copied row by row.
 */
#include "platform/translation/TranslationUtils.h"

#include <QImage>
#include <QImageReader>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/interface/Bitmap.h"
#include "platform/storage/EntryRef.h"
#include "platform/translation/AppResources.h"
#include "platform/translation/TranslatorFormats.h"

BBitmap* BTranslationUtils::GetBitmap(const char* name)
{
	return GetBitmap(B_TRANSLATOR_BITMAP, name);
}

BBitmap* BTranslationUtils::GetBitmap(uint32 type, const char* name)
{
	if (name == nullptr)
		return nullptr;
	// A resource that is found but does not decode gives null; the file is not tried.
	if (const app_resource* resource = find_app_resource(type, name))
		return bitmap_from_translator_form(resource->data, resource->size);
	return GetBitmapFile(name);
}

BBitmap* BTranslationUtils::GetBitmap(const entry_ref* ref)
{
	return ref != nullptr && !ref->is_empty() ? GetBitmapFile(ref->path().c_str()) : nullptr;
}

BBitmap* BTranslationUtils::GetBitmapFile(const char* path)
{
	if (path == nullptr || *path == '\0')
		return nullptr;
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return nullptr;
	char magic[4] = {};
	in.read(magic, 4);
	if (in.gcount() == 4 && std::memcmp(magic, "bits", 4) == 0) {
		// The four bytes just read belong to the header, so the decoder needs the file from its
		// start.
		in.seekg(0);
		std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		return bitmap_from_translator_form(bytes.data(), bytes.size());
	}
	in.close();
	QImageReader reader(QString::fromUtf8(path));
	reader.setAutoTransform(true);
	QImage image = reader.read();
	if (image.isNull())
		return nullptr;
	image = image.convertToFormat(QImage::Format_RGB32);
	// The bounds are inclusive: a 640 by 480 picture has right 639 and bottom 479.
	BBitmap* bitmap = new BBitmap(BRect(0, 0, image.width() - 1, image.height() - 1), B_RGB32);
	if (!bitmap->IsValid()) {
		delete bitmap;
		return nullptr;
	}
	// Rows are copied singly because the two row strides may differ.
	for (int y = 0; y < image.height(); y++)
		std::memcpy(static_cast<uint8*>(bitmap->Bits()) + size_t(y) * bitmap->BytesPerRow(),
			image.constScanLine(y), size_t(image.width()) * 4);
	return bitmap;
}
