/*
 * Checks pictures kept in the translator form, a 32-byte big-endian header followed by the pixels,
 * and the ways to load them. A sample bitmap is flattened and read back, then damaged copies are
 * refused, and finally bitmaps are fetched by resource name and from files on disk. Bitmaps that
 * the calls return are deleted by the tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/interface/Bitmap.h"
#include "platform/translation/AppResources.h"
#include "platform/translation/TranslationUtils.h"
#include "platform/translation/TranslatorFormats.h"

namespace fs = std::filesystem;

namespace {
// The multiplier spreads the index over the low 24 bits, so neighbouring pixels differ and a
// shifted or swapped row shows up. The top byte stays 0xff. The caller deletes the bitmap.
BBitmap* sample(int w, int h)
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, w - 1, h - 1), B_RGB32);
	uint32* bits = static_cast<uint32*>(bitmap->Bits());
	for (int i = 0; i < w * h; i++)
		bits[i] = 0xff000000u | uint32(i * 2654435761u >> 8);
	return bitmap;
}

std::string temp_file(const char* name)
{
	const char* base = std::getenv("KESTREL_TEST_TMP");
	fs::path folder = fs::path(base ? base : "/tmp") / "translation";
	fs::create_directories(folder);
	return (folder / name).string();
}
}  // namespace

TEST(TranslatorFormTest, HeaderIsBigEndianAndTheBitmapComesBack)
{
	BBitmap* bitmap = sample(32, 31);
	std::string bytes = translator_form_of(*bitmap);
	// 32 bytes of header and 32 * 31 * 4 = 3968 of pixels make 4000.
	ASSERT_EQ(bytes.size(), 32u + 32 * 31 * 4);
	EXPECT_EQ(bytes.substr(0, 4), "bits");
	const uint8* p = reinterpret_cast<const uint8*>(bytes.data());
	// 32 pixels of 4 bytes give 128. Width and height differ so that mixing them up would fail.
	EXPECT_EQ(p[20] << 24 | p[21] << 16 | p[22] << 8 | p[23], 128);  // bytes per row
	EXPECT_EQ(p[27], uint8(B_RGB32));
	float right;
	// The right edge is stored as a float, so its bytes are put together as an integer and the
	// bits copied over. Edges are inclusive: 32 pixels end at 31.
	uint32 bits = uint32(p[12]) << 24 | p[13] << 16 | p[14] << 8 | p[15];
	std::memcpy(&right, &bits, 4);
	EXPECT_EQ(right, 31.0f);
	BBitmap* back = bitmap_from_translator_form(bytes.data(), bytes.size());
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(back->Bounds(), BRect(0, 0, 31, 30));
	EXPECT_EQ(std::memcmp(back->Bits(), bitmap->Bits(), size_t(bitmap->BitsLength())), 0);
	delete back;
	delete bitmap;
}

TEST(TranslatorFormTest, DamagedDataGivesNoBitmap)
{
	BBitmap* bitmap = sample(8, 8);
	std::string good = translator_form_of(*bitmap);
	delete bitmap;
	std::string badMagic = good;
	badMagic[0] = 'x';
	std::string huge = good;
	huge[12] = 0x4f;  // right edge about 3e9
	std::string badSpace = good;
	badSpace[27] = 0x77;
	// The first two cases are cut short, one by a single pixel byte and one inside the header, at
	// 20 of its 32 bytes.
	const std::string cases[] = {good.substr(0, good.size() - 1), good.substr(0, 20), badMagic, huge,
		badSpace, ""};
	for (const std::string& bytes : cases)
		EXPECT_EQ(bitmap_from_translator_form(bytes.data(), bytes.size()), nullptr);
}

TEST(TranslationUtilsTest, ResourcesByNameAndPictureFiles)
{
	BBitmap* bitmap = sample(4, 3);
	// The table points into the bytes of stored, so both are static and stay valid after the test
	// returns.
	static std::string stored = translator_form_of(*bitmap);
	static const app_resource table[] = {{"Test Icon", B_TRANSLATOR_BITMAP,
		reinterpret_cast<const unsigned char*>(stored.data()), stored.size()}};
	add_app_resources(table, 1);
	BBitmap* found = BTranslationUtils::GetBitmap("Test Icon");
	ASSERT_NE(found, nullptr);
	EXPECT_EQ(found->Bounds(), BRect(0, 0, 3, 2));
	// 4 x 3 pixels of 4 bytes are 48 bytes.
	EXPECT_EQ(std::memcmp(found->Bits(), bitmap->Bits(), 48), 0);
	delete found;
	EXPECT_EQ(BTranslationUtils::GetBitmap("No Such Icon"), nullptr);

	// A picture file (a PPM, read by the platform's image readers).
	std::string ppm = temp_file("two.ppm");
	// The length of 6 is given because the pixel bytes contain zeros, at which a plain C string
	// would end. They are one red and one blue pixel.
	std::ofstream(ppm, std::ios::binary) << "P6 2 1 255\n" << std::string("\xff\x00\x00\x00\x00\xff", 6);
	BBitmap* picture = BTranslationUtils::GetBitmapFile(ppm.c_str());
	ASSERT_NE(picture, nullptr);
	EXPECT_EQ(picture->ColorSpace(), B_RGB32);
	const uint32* words = static_cast<const uint32*>(picture->Bits());
	// The mask leaves out the top byte, so only the colour is compared.
	EXPECT_EQ(words[0] & 0xffffff, 0xff0000u);
	EXPECT_EQ(words[1] & 0xffffff, 0x0000ffu);
	delete picture;
	// A file in the translator form is a picture file too.
	std::string bits = temp_file("icon.bits");
	std::ofstream(bits, std::ios::binary) << stored;
	BBitmap* fromFile = BTranslationUtils::GetBitmapFile(bits.c_str());
	ASSERT_NE(fromFile, nullptr);
	EXPECT_EQ(fromFile->Bounds(), BRect(0, 0, 3, 2));
	delete fromFile;
	std::string text = temp_file("notes.txt");
	std::ofstream(text) << "hello";
	// This file exists but is no picture, while the next one does not exist; both give null.
	EXPECT_EQ(BTranslationUtils::GetBitmapFile(text.c_str()), nullptr);
	EXPECT_EQ(BTranslationUtils::GetBitmapFile("/no/such/file.png"), nullptr);
	delete bitmap;
}
