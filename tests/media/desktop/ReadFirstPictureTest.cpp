// ReadFirstPicture, as the clip bin uses it for its thumbnails.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "media/desktop/ReadFirstPicture.h"
#include "platform/interface/Bitmap.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks ReadFirstPicture against files made on the spot. A small lossless video must come back
// pixel for pixel as its first drawn frame. That video is also the source of the still picture, so
// it has to be made first. A table then checks the other results: 0 comes with a bitmap the caller
// must delete, while 1 for sound alone and 2 for text, a missing file or a folder leave the
// pointer null.
TEST(MediaFiles, FirstPictureOfVideoSoundAndOtherFiles)
{
	ClipSpec recipe;
	recipe.width = 95;
	recipe.height = 33;
	recipe.frames = 3;
	recipe.format = "matroska";
	recipe.codec = "ffv1";
	std::string video = testsupport::make_clip("thumb.mkv", recipe);
	entry_ref ref(video.c_str());
	BBitmap* bitmap = nullptr;
	ASSERT_EQ(ReadFirstPicture(&ref, &bitmap), 0);
	ASSERT_NE(bitmap, nullptr);
	// Takes ownership at once, so a failed ASSERT further down, which returns early, still frees
	// the bitmap.
	std::unique_ptr<BBitmap> owned(bitmap);
	EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
	EXPECT_EQ(bitmap->PixelWidth(), 95);
	EXPECT_EQ(bitmap->PixelHeight(), 33);
	// The comparison runs over 95 * 33 * 4 = 12540 bytes in one go, so rows must be exactly 380
	// bytes with no padding.
	std::vector<uint32> expected(95 * 33);
	draw_test_frame(expected.data(), 95, 33, 0);
	EXPECT_EQ(memcmp(bitmap->Bits(), expected.data(), expected.size() * 4), 0);

	std::string sound = testsupport::scratch_path("thumb.ogg");
	ASSERT_EQ(testsupport::run_quiet("ffmpeg -y -v error -f lavfi -i sine=duration=0.5 -c:a libvorbis '" + sound + "'"), 0);
	std::string picture = testsupport::scratch_path("thumb.png");
	ASSERT_EQ(testsupport::run_quiet("ffmpeg -y -v error -i '" + video + "' -frames:v 1 '" + picture + "'"), 0);
	std::string text = testsupport::write_file("thumb.txt", "just text\n", 10);
	struct Case { const char* what; std::string path; int32 expected; };
	const Case cases[] = {
		{"sound only", sound, 1},
		{"still picture", picture, 0},
		{"text", text, 2},
		{"missing", testsupport::scratch_path("thumb-gone.mkv"), 2},
		{"folder", testsupport::scratch_dir(), 2},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		entry_ref r(c.path.c_str());
		BBitmap* out = nullptr;
		EXPECT_EQ(ReadFirstPicture(&r, &out), c.expected);
		if (c.expected == 0) {
			ASSERT_NE(out, nullptr);
			EXPECT_EQ(out->PixelWidth(), 95);
		} else {
			EXPECT_EQ(out, nullptr);
		}
		delete out;
	}
}

}  // namespace
