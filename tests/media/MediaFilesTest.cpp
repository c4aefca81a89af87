// MediaDuration and ReadFirstPicture, as the clip bin and the renderer use them.
#include <gtest/gtest.h>

#include <memory>

#include "media/MediaDuration.h"
#include "platform/interface/Bitmap.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(MediaFiles, DurationIsTheLongestTrack)
{
	ClipSpec recipe;
	recipe.width = 64;
	recipe.height = 48;
	recipe.fps = 25;
	recipe.frames = 50;  // 2 s of video
	recipe.format = "matroska";
	recipe.codec = "ffv1";
	std::string video = testsupport::make_clip("duration-video.mkv", recipe);
	ASSERT_FALSE(video.empty());
	// The same video with 3 s of sound beside it.
	std::string both = testsupport::scratch_path("duration-both.mkv");
	ASSERT_EQ(testsupport::run_quiet("ffmpeg -y -v error -i '" + video
		+ "' -f lavfi -i sine=duration=3 -c:v copy -c:a flac '" + both + "'"), 0);

	int64 duration = -1;
	ASSERT_EQ(MediaDuration(entry_ref(video.c_str()), &duration), B_OK);
	EXPECT_EQ(duration, 2000000);
	ASSERT_EQ(MediaDuration(entry_ref(both.c_str()), &duration), B_OK);
	EXPECT_NEAR(double(duration), 3000000.0, 30000.0);

	std::string garbage = testsupport::write_file("duration-garbage.mkv", "garbage!", 8);
	duration = -1;
	EXPECT_NE(MediaDuration(entry_ref(garbage.c_str()), &duration), B_OK);
	EXPECT_EQ(duration, 0);
	EXPECT_NE(MediaDuration(entry_ref(testsupport::scratch_path("absent.mkv").c_str()), &duration), B_OK);
}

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
	std::unique_ptr<BBitmap> owned(bitmap);
	EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
	EXPECT_EQ(bitmap->PixelWidth(), 95);
	EXPECT_EQ(bitmap->PixelHeight(), 33);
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
