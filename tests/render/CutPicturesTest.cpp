// Renders of two clips cut back and forth, each going on where the timeline
// is: the readers decode no picture the cuts do not need and convert none
// that is not written, however short the segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "render/OutputTiming.h"
#include "tests/render/ChainRecorder.h"
#include "tests/render/MovieFixtures.h"
#include "tools/ClipMaker.h"

namespace {

namespace fs = std::filesystem;
constexpr bigtime_t S = 1000000;
constexpr double kClipRate = 30;
constexpr bigtime_t kTimeline = 60 * S;

class CutPictures : public ::testing::TestWithParam<int> {
protected:
	static void SetUpTestSuite()
	{
		sFolder = test_folder() + "/cut-pictures";
		fs::create_directories(sFolder);
		ClipSpec recipe;
		recipe.width = 160;
		recipe.height = 120;
		recipe.fps = kClipRate;
		recipe.frames = int64(kClipRate * kTimeline / S) + 30;
		ASSERT_EQ(write_test_clip(Clip(0).c_str(), recipe), B_OK);
		ASSERT_EQ(write_test_clip(Clip(1).c_str(), recipe), B_OK);
	}
	static std::string Clip(int i) { return sFolder + (i == 0 ? "/a.mp4" : "/b.mp4"); }

	static std::string sFolder;
};

std::string CutPictures::sFolder;

TEST_P(CutPictures, NothingIsDecodedOrConvertedThatIsNotWritten)
{
	const int cuts = GetParam();
	const bigtime_t step = kTimeline / cuts;
	TestTimeline t;
	for (int i = 0; i < cuts; i++)
		t.Clip(1, i * step, step, i * step, Clip(i % 2).c_str());

	output_settings settings = lossless_output(sFolder + "/out-" + std::to_string(cuts) + ".mkv");
	settings.width = 160;
	settings.height = 120;
	RenderResult result = render_timeline(t.List(), settings);
	ASSERT_EQ(result.status, B_OK) << result.error;
	OutputTiming timing(0, settings.rate);
	ASSERT_EQ(result.frames_written, timing.FramesBefore(kTimeline));

	// Each file is needed from its start to the last picture one of its
	// clips shows: forward decoding (a long group of pictures) passes every
	// picture before it, and the decoder looks one picture ahead.
	int64 needed = 0;
	for (int file = 0; file < 2; file++) {
		int64 last = -1;
		for (int i = file; i < cuts; i += 2) {
			const int64 first = timing.FramesBefore(i * step);
			const int64 end = timing.FramesBefore((i + 1) * step);
			if (end > first)
				last = std::max(last, frame_shown_at(timing.FrameTime(end - 1), kClipRate));
		}
		needed += last + 1 + 1;
	}
	EXPECT_GT(result.pictures_converted, 0);
	EXPECT_LE(result.pictures_converted, result.frames_written)
		<< "pictures converted for " << cuts << " cuts";
	EXPECT_LE(result.pictures_decoded, needed) << "pictures decoded for " << cuts << " cuts";
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutPictures, ::testing::Values(10, 500, 2000));

}  // namespace
