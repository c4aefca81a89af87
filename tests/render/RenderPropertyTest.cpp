// Random timelines rendered on the real nodes: each one finishes within a
// bounded time with the frame count of its length, and leaves no partial file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "render/ItemFields.h"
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

	// Every rate runs on its own grid: a node at any other rate (a default
	// filled in somewhere) drifts and stalls the render or loses frames.
	const struct {
		frame_rate rate;
		int rounds;
	} rates[] = {{{2997, 100}, 12}, {{25, 1}, 6}, {{5994, 100}, 6}, {{240, 1}, 4}};
	std::mt19937 random(4242);
	const int scale = getenv("KESTREL_PROPERTY_ROUNDS") ? atoi(getenv("KESTREL_PROPERTY_ROUNDS")) : 1;
	for (const auto& r : rates) {
	for (int round = 0; round < r.rounds * scale; round++) {
		TestTimeline t;
		std::string text = fill_random_timeline(random, &t, 100000, 12, 24, &clips);
		SCOPED_TRACE(frame_rate_text(r.rate) + " fps, round " + std::to_string(round) + ": " + text);
		std::string out = folder + "/out-" + std::to_string(round) + ".mkv";
		output_settings settings = lossless_output(out);
		settings.rate = r.rate;
		RenderResult result = render_timeline(t.List(), settings, 60000000, 15000000);
		bool anyClip = false;
		for (int32 i = 0; i < t.List()->CountItems(); i++) {
			const EventComposant* item = t.List()->ItemAt(i);
			anyClip = anyClip || (item_is_clip(item) && item->duration > 0);
		}
		if (!anyClip) {
			// Effects alone: refused, nothing made.
			EXPECT_EQ(result.status, B_BAD_VALUE);
			EXPECT_FALSE(fs::exists(out));
			continue;
		}
		ASSERT_EQ(result.status, B_OK) << result.error;
		// From the earliest start to the latest end, on the output's grid.
		bigtime_t first = INT64_MAX, last = INT64_MIN;
		for (int32 i = 0; i < t.List()->CountItems(); i++) {
			EventComposant* item = t.List()->ItemAt(i);
			first = std::min(first, item->start);
			last = std::max(last, item->start + item->duration);
		}
		const int64 expected = ((last - first) * r.rate.num + int64(r.rate.den) * 1000000 - 1)
			/ (int64(r.rate.den) * 1000000);
		EXPECT_EQ(result.frames_written, expected);
		MovieFrames movie = read_movie(out);
		ASSERT_EQ(movie.status, B_OK);
		EXPECT_EQ(static_cast<int64>(movie.frames.size()), expected);
		fs::remove(out);
	}
	}
	for (const auto& entry : fs::directory_iterator(folder))
		EXPECT_EQ(entry.path().extension(), ".mkv") << "left behind: " << entry.path();
}

}  // namespace
