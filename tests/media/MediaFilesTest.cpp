// MediaDuration, as the clip bin, the disk writer and the renderer use it.
#include <gtest/gtest.h>

#include "media/MediaDuration.h"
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

}  // namespace
