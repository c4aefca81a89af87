/*
 * Checks the built-in pictures against the effect catalogue. The expected names come from the
 * catalogue's own filter and transition entries plus two fixed ones, so a new effect without an
 * icon fails here. Each bitmap is loaded by name, then tested for size, colour space and distinct
 * content.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "model/EffectCatalogue.h"
#include "platform/interface/Bitmap.h"
#include "platform/translation/TranslationUtils.h"
#include "resources/KestrelResources.h"

namespace {
struct Expected {
	std::string name;
	int width, height;
};

std::vector<Expected> every_resource()
{
	std::vector<Expected> all = {{"KestrelLogo", 400, 69}, {"AudioBitmap", 42, 27}};
	for (int32 i = 0; i < kFilterTypeCount; i++)
		all.push_back({filter_entry(i)->icon_name, 32, 32});
	for (int32 i = 0; i < kTransitionTypeCount; i++)
		all.push_back({transition_entry(i)->icon_name, 32, 31});
	return all;
}

std::string pixels_of(const BBitmap* bitmap)
{
	// The length is passed because pixel data may hold zero bytes, which would end a C string
	// early.
	return std::string(static_cast<const char*>(bitmap->Bits()), size_t(bitmap->BitsLength()));
}
}  // namespace

TEST(ResourcesTest, EveryBitmapIsFoundByNameWithItsSize)
{
	install_kestrel_resources();
	// Installing twice must not add the pictures twice, as the count below checks.
	install_kestrel_resources();
	EXPECT_EQ(kestrel_resource_count(), 32u);
	std::set<std::string> seen;
	for (const Expected& e : every_resource()) {
		BBitmap* bitmap = BTranslationUtils::GetBitmap(e.name.c_str());
		// The lines below dereference the bitmap, so a missing one ends the test.
		ASSERT_NE(bitmap, nullptr) << e.name;
		EXPECT_EQ(bitmap->ColorSpace(), B_RGB32) << e.name;
		EXPECT_EQ(bitmap->PixelWidth(), e.width) << e.name;
		EXPECT_EQ(bitmap->PixelHeight(), e.height) << e.name;
		// Every picture is its own: no two are alike, none is a flat colour.
		std::string pixels = pixels_of(bitmap);
		EXPECT_TRUE(seen.insert(pixels).second) << e.name << " looks like another";
		std::set<uint32> colours;
		const uint32* words = static_cast<const uint32*>(bitmap->Bits());
		// Each pixel is one 32-bit word, so rows follow each other without padding. The mask drops
		// the top byte, leaving only the colour.
		for (int i = 0; i < e.width * e.height; i++)
			colours.insert(words[i] & 0xffffff);
		EXPECT_GT(colours.size(), 8u) << e.name;
		delete bitmap;
	}
}
