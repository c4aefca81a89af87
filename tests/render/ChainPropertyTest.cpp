// Random timelines through the chain editor: every segment feeds the writer,
// every input of the chain is fed, each segment rolls the writer once, the
// frame counts add up and no node outlives the render.
#include <gtest/gtest.h>

#include <random>

#include "render/ChainEditor.h"
#include "render/RenderWalk.h"
#include "tests/render/ChainRecorder.h"
#include "tests/render/RandomTimeline.h"

namespace {

class CheckHooks : public RenderWalk::Hooks {
public:
	CheckHooks(const ChainEditor* editor, const ChainRecorder* recorder)
		: fEditor(editor), fRecorder(recorder) {}
	status_t AcquireSegment() override { return B_OK; }
	void SegmentStarting(int32, int64 first, int64 end, bigtime_t, bigtime_t) override
	{
		segments++;
		frames += end - first;
		EXPECT_LE(first, end);
		std::string chain = fEditor->Describe();
		EXPECT_EQ(chain.find('-'), std::string::npos) << chain;
	}
	int segments = 0;
	int64 frames = 0;

private:
	const ChainEditor* fEditor;
	const ChainRecorder* fRecorder;
};

TEST(ChainProperty, RandomTimelinesAlwaysFeedTheWriter)
{
	std::mt19937 random(20261222);
	for (int round = 0; round < 2000; round++) {
		TestTimeline t;
		std::string text = fill_random_timeline(random, &t);
		SCOPED_TRACE(text);

		ChainRecorder recorder;
		chain_node writer = recorder.CreateWriter();
		ChainEditor editor(&recorder, writer);
		RenderWalk walk(t.List());
		CheckHooks hooks(&editor, &recorder);
		ASSERT_EQ(walk.Run(&editor, &hooks), B_OK);
		editor.ReleaseAll();

		// Every segment with frames is rolled, and only those.
		const std::vector<bigtime_t>& boundaries = walk.Boundaries();
		int withFrames = 0;
		for (size_t j = 0; j + 1 < boundaries.size(); j++)
			withFrames += walk.Timing().FramesBefore(boundaries[j + 1]) > walk.Timing().FramesBefore(boundaries[j]);
		EXPECT_EQ(hooks.segments, withFrames);
		int writerRolls = 0;
		for (auto& roll : recorder.rolls)
			writerRolls += roll.kind == CHAIN_WRITER;
		EXPECT_EQ(writerRolls, hooks.segments);
		EXPECT_EQ(hooks.frames, walk.TotalFrames());
		EXPECT_EQ(recorder.live.size(), 1u);
		for (int32 i = 0; i < t.List()->CountItems(); i++) {
			EXPECT_TRUE(walk.StartDone(i));
			EXPECT_TRUE(walk.EndDone(i));
		}
		if (HasFailure())
			break;
	}
}

}  // namespace
