// Random timelines rendered on the real nodes: each one finishes within a
// bounded time with the frame count of its length, and leaves no partial file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "tests/render/MovieFixtures.h"
#include "tests/render/RandomTimeline.h"

namespace {

namespace fs = std::filesystem;

TEST(RenderProperty, RandomTimelinesRenderToTheEnd)
{
	std::string folder = test_folder() + "/property";
	fs::create_directories(folder);
	std::vector<std::string> clips = {folder + "/a.mkv", folder + "/b.mkv", folder + "/c.mkv"};
	ASSERT_EQ(write_solid_clip(clips[0], 64, 48, 25, 40, 0xff0000), B_OK);
	ASSERT_EQ(write_solid_clip(clips[1], 320, 240, 30, 40, 0x0000ff), B_OK);
	ASSERT_EQ(write_solid_clip(clips[2], 96, 64, 29.97, 10, 0x00ff00), B_OK);

	std::mt19937 random(4242);
	const int rounds = getenv("KESTREL_PROPERTY_ROUNDS") ? atoi(getenv("KESTREL_PROPERTY_ROUNDS")) : 12;
	for (int round = 0; round < rounds; round++) {
		TestTimeline t;
		std::string text = fill_random_timeline(random, &t, 100000, 12, 24, &clips);
		SCOPED_TRACE("round " + std::to_string(round) + ": " + text);
		std::string out = folder + "/out-" + std::to_string(round) + ".mkv";
		RenderResult result = render_timeline(t.List(), lossless_output(out), 60000000, 15000000);
		ASSERT_EQ(result.status, B_OK) << result.error;
		// From the earliest start to the latest end, at 29.97 frames per second.
		int64 expected = 0;
		if (t.List()->CountItems() > 0) {
			bigtime_t first = INT64_MAX, last = INT64_MIN;
			for (int32 i = 0; i < t.List()->CountItems(); i++) {
				EventComposant* item = t.List()->ItemAt(i);
				first = std::min(first, item->start);
				last = std::max(last, item->start + item->duration);
			}
			expected = static_cast<int64>(std::ceil((last - first) * 29.97 / 1e6 - 1e-9));
		}
		EXPECT_EQ(result.total_frames, expected);
		EXPECT_TRUE(fs::exists(out));
		// A movie without frames has no track to read back.
		if (expected > 0) {
			MovieFrames movie = read_movie(out);
			ASSERT_EQ(movie.status, B_OK);
			EXPECT_EQ(static_cast<int64>(movie.frames.size()), expected);
		}
		EXPECT_FALSE(fs::exists(out + ".partial"));
		fs::remove(out);
	}
}

}  // namespace
