// The chain that each segment of a timeline renders with, read from the
// chain editor while the walk runs over a recording backend.
#include <gtest/gtest.h>

#include <cstring>

#include "render/ChainEditor.h"
#include "render/RenderWalk.h"
#include "tests/render/ChainRecorder.h"

namespace {

constexpr bigtime_t S = 1000000;

struct Segment {
	bigtime_t from, to;
	std::string chain;
	int main;
};

class TraceHooks : public RenderWalk::Hooks {
public:
	TraceHooks(const RenderWalk* walk, const ChainEditor* editor) : fWalk(walk), fEditor(editor) {}
	status_t AcquireSegment() override
	{
		acquired++;
		return B_OK;
	}
	void SegmentStarting(int32 index, int64 first, int64 end, bigtime_t, bigtime_t) override
	{
		segments.push_back({fWalk->Boundaries()[index], fWalk->Boundaries()[index + 1],
			fEditor->Describe(), fEditor->MainTrack()});
		frames += end - first;
	}

	std::vector<Segment> segments;
	int acquired = 0;
	int64 frames = 0;

private:
	const RenderWalk* fWalk;
	const ChainEditor* fEditor;
};

struct Trace {
	ChainRecorder recorder;
	std::vector<Segment> segments;
	status_t status = B_OK;
	int64 frames = 0, expectedFrames = 0;
	int writerRolls = 0;
	chain_node writer = kNoChainNode;

	// Chains of the segments with a length, as "from-to:chain".
	std::vector<std::string> Chains() const
	{
		std::vector<std::string> out;
		for (const Segment& s : segments) {
			if (s.to > s.from)
				out.push_back(std::to_string(s.from / S) + "-" + std::to_string(s.to / S) + ":" + s.chain);
		}
		return out;
	}
	// Media times of the rolls of readers made for `clip`.
	std::vector<bigtime_t> MediaTimes(const EventComposant* clip) const
	{
		std::vector<bigtime_t> out;
		for (auto& roll : recorder.rolls) {
			if (roll.kind == CHAIN_READER && recorder.items.at(roll.node) == clip)
				out.push_back(roll.media_time);
		}
		return out;
	}
};

void
Walk(TestTimeline& timeline, Trace* trace)
{
	trace->writer = trace->recorder.CreateWriter();
	ChainEditor editor(&trace->recorder, trace->writer);
	RenderWalk walk(timeline.List());
	TraceHooks hooks(&walk, &editor);
	trace->status = walk.Run(&editor, &hooks);
	editor.ReleaseAll();
	trace->segments = hooks.segments;
	trace->frames = hooks.frames;
	trace->expectedFrames = walk.TotalFrames();
	for (auto& roll : trace->recorder.rolls)
		trace->writerRolls += roll.kind == CHAIN_WRITER;
	// Once before the first segment, then once after each rolled segment;
	// a segment without frames is not rolled.
	EXPECT_EQ(hooks.acquired,
		walk.Boundaries().empty() ? 0 : 1 + static_cast<int>(hooks.segments.size()));
}

using Chains = std::vector<std::string>;

// Where a clip is at the first frame of the segment that begins at `time`.
bigtime_t
ClipTimeAt(const EventComposant* clip, bigtime_t time, bigtime_t origin = 0)
{
	OutputTiming timing(origin);
	return clip->source_begin + timing.FrameTime(timing.FramesBefore(time)) - clip->start;
}

TEST(ChainTrace, EmptyTimelineRollsNothing)
{
	TestTimeline t;
	Trace trace;
	Walk(t, &trace);
	EXPECT_EQ(trace.status, B_OK);
	EXPECT_TRUE(trace.segments.empty());
	EXPECT_EQ(trace.writerRolls, 0);
	EXPECT_EQ(trace.expectedFrames, 0);
}

TEST(ChainTrace, OneClipIsOneSegmentFromItsInPoint)
{
	TestTimeline t;
	EventComposant* clip = t.Clip(1, 0, 10 * S, 3 * S);
	Trace trace;
	Walk(t, &trace);
	EXPECT_EQ(trace.Chains(), (Chains{"0-10:V1"}));
	EXPECT_EQ(trace.MediaTimes(clip), (std::vector<bigtime_t>{3 * S}));
	EXPECT_EQ(trace.frames, 300);  // 10 s at 29.97
}

// The reader keeps playing through the splices; each roll names the point
// of the clip at the segment's first frame.
TEST(ChainTrace, FilterIsSplicedInAndOut)
{
	TestTimeline t;
	EventComposant* clip = t.Clip(1, 0, 10 * S);
	t.Filter(2 * S, 3 * S);
	Trace trace;
	Walk(t, &trace);
	EXPECT_EQ(trace.Chains(), (Chains{"0-2:V1", "2-5:F(V1)", "5-10:V1"}));
	EXPECT_EQ(trace.MediaTimes(clip),
		(std::vector<bigtime_t>{0, ClipTimeAt(clip, 2 * S), ClipTimeAt(clip, 5 * S)}));
	EXPECT_EQ(ClipTimeAt(clip, 2 * S), 2002002);  // frame 60
}

TEST(ChainTrace, TouchingClipsOnOneTrackHandOver)
{
	TestTimeline t;
	EventComposant* a = t.Clip(1, 0, 5 * S, 0, "a.mov");
	EventComposant* b = t.Clip(1, 5 * S, 5 * S, 2 * S, "b.mov");
	Trace trace;
	Walk(t, &trace);
	EXPECT_EQ(trace.Chains(), (Chains{"0-5:V1", "5-10:V1"}));
	EXPECT_EQ(trace.MediaTimes(a).size(), 1u);
	// b starts at its in-point (plus the part of a frame to the frame grid);
	// the zero-length segment between the two boundaries at 5 s is not rolled.
	EXPECT_EQ(trace.MediaTimes(b), (std::vector<bigtime_t>{2 * S + 5005}));
	ASSERT_EQ(trace.segments.size(), 2u);
	EXPECT_EQ(trace.segments[1].from, 5 * S);
}

// The A/B edit: the transition, listed before the incoming clip, still mixes
// two pictures; the main track's picture is on the input shown at progress 0.
TEST(ChainTrace, TransitionRunsFromMainTrackToOtherTrack)
{
	TestTimeline t;
	t.Clip(1, 0, 10 * S);
	t.Transition(8 * S, 2 * S);
	EventComposant* b = t.Clip(2, 8 * S, 12 * S, S / 2);
	Trace trace;
	Walk(t, &trace);
	EXPECT_EQ(trace.Chains(), (Chains{"0-8:V1", "8-10:T(V2,V1)", "10-20:V2"}));
	EXPECT_EQ(trace.segments.back().main, 2);
	EXPECT_EQ(trace.MediaTimes(b).front(), S / 2 + 8008);  // frame 240 is at 8.008008 s
}

TEST(ChainTrace, SecondTransitionGoesBackToTrackOne)
{
	TestTimeline t;
	t.Clip(1, 0, 10 * S);
	t.Clip(2, 8 * S, 12 * S);
	t.Transition(8 * S, 2 * S);
	t.Clip(1, 18 * S, 10 * S);
	t.Transition(18 * S, 2 * S);
	Trace trace;
	Walk(t, &trace);
	EXPECT_EQ(trace.Chains(),
		(Chains{"0-8:V1", "8-10:T(V2,V1)", "10-18:V2", "18-20:T(V1,V2)", "20-28:V1"}));
	EXPECT_EQ(trace.segments.back().main, 1);
}

TEST(ChainTrace, EffectsNestTransitionBeforeFilter)
{
	struct Case {
		const char* name;
		bigtime_t filterStart, filterLength;
		Chains chains;
	};
	const Case cases[] = {
		{"filter over the transition", 6 * S, 8 * S,
			{"0-6:V1", "6-8:F(V1)", "8-10:F(T(V2,V1))", "10-14:F(V2)", "14-20:V2"}},
		{"filter inside the transition", 8 * S + S / 2, S,
			{"0-8:V1", "8-8:T(V2,V1)", "8-9:F(T(V2,V1))", "9-10:T(V2,V1)", "10-20:V2"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		TestTimeline t;
		t.Clip(1, 0, 10 * S);
		t.Clip(2, 8 * S, 12 * S);
		t.Transition(8 * S, 2 * S);
		t.Filter(c.filterStart, c.filterLength);
		Trace trace;
		Walk(t, &trace);
		Chains chains;
		for (const Segment& s : trace.segments) {
			if (s.to > s.from) {
				char text[64];
				snprintf(text, sizeof(text), "%lld-%lld:", static_cast<long long>(s.from / S),
					static_cast<long long>(s.to / S));
				chains.push_back(text + s.chain);
			}
		}
		EXPECT_EQ(chains, c.chains);
	}
}

// Whatever the timeline holds, the writer is fed in every segment.
TEST(ChainTrace, NothingToShowRendersBlack)
{
	struct Case {
		const char* name;
		std::function<void(TestTimeline&)> build;
		Chains chains;
	};
	const Case cases[] = {
		{"gap between clips",
			[](TestTimeline& t) {
				t.Clip(1, 0, 2 * S);
				t.Clip(1, 4 * S, 2 * S);
			},
			{"0-2:V1", "2-4:black", "4-6:V1"}},
		{"timeline starting with a filter",
			[](TestTimeline& t) {
				t.Filter(0, 3 * S);
				t.Clip(1, S, 4 * S);
			},
			{"0-1:black", "1-3:V1", "3-5:V1"}},
		{"transition with no incoming clip",
			[](TestTimeline& t) {
				t.Clip(1, 0, 10 * S);
				t.Transition(5 * S, 3 * S);
			},
			// Track 2 is main and empty: track 1 fills it.
			{"0-5:V1", "5-8:T(black,V1)", "8-10:V1"}},
		{"clip ends under a filter",
			[](TestTimeline& t) {
				t.Clip(1, 0, 4 * S);
				t.Filter(2 * S, 4 * S);
			},
			// A gap is black, not a filtered black.
			{"0-2:V1", "2-4:F(V1)", "4-6:black"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		TestTimeline t;
		c.build(t);
		Trace trace;
		Walk(t, &trace);
		EXPECT_EQ(trace.status, B_OK);
		EXPECT_EQ(trace.Chains(), c.chains);
	}
}

// Where the main track has no clip the other track's clip shows, filtered
// like any clip; the main track keeps priority wherever it has one.
TEST(ChainTrace, OtherTrackFillsTheMainTracksGaps)
{
	struct Case {
		const char* name;
		std::function<void(TestTimeline&)> build;
		Chains chains;
		int main;  // at the end
	};
	const Case cases[] = {
		{"only a clip on track 2", [](TestTimeline& t) { t.Clip(2, 0, 3 * S); }, {"0-3:V2"}, 1},
		{"track 2 runs past track 1",
			[](TestTimeline& t) {
				t.Clip(1, 0, 4 * S);
				t.Clip(2, 2 * S, 6 * S);
			},
			{"0-2:V1", "2-4:V1", "4-8:V2"}, 1},
		{"track 1 inside track 2",
			[](TestTimeline& t) {
				t.Clip(2, 0, 6 * S);
				t.Clip(1, 2 * S, 2 * S);
			},
			{"0-2:V2", "2-4:V1", "4-6:V2"}, 1},
		{"filter over the other track",
			[](TestTimeline& t) {
				t.Clip(2, 0, 6 * S);
				t.Filter(S, 2 * S);
			},
			{"0-1:V2", "1-3:F(V2)", "3-6:V2"}, 1},
		{"filter across a gap and the other track",
			[](TestTimeline& t) {
				t.Clip(1, 0, 2 * S);
				t.Filter(S, 5 * S);
				t.Clip(2, 4 * S, 4 * S);
			},
			{"0-1:V1", "1-2:F(V1)", "2-4:black", "4-6:F(V2)", "6-8:V2"}, 1},
		{"transition from the other track's fill",
			[](TestTimeline& t) {
				t.Clip(2, 0, 6 * S);
				t.Transition(2 * S, 2 * S);
				t.Clip(1, 5 * S, 3 * S);
			},
			{"0-2:V2", "2-4:T(V2,black)", "4-5:V2", "5-6:V2", "6-8:V1"}, 2},
		{"overlapping transitions switch once",
			[](TestTimeline& t) {
				t.Clip(1, 0, 10 * S);
				t.Clip(2, 2 * S, 8 * S);
				t.Transition(2 * S, 3 * S);
				t.Transition(3 * S, S);
				t.Filter(6 * S, 2 * S);
			},
			{"0-2:V1", "2-3:T(V2,V1)", "3-4:T(V2,V1)", "4-5:V2", "5-6:V2", "6-8:F(V2)", "8-10:V2"}, 2},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		TestTimeline t;
		c.build(t);
		Trace trace;
		Walk(t, &trace);
		EXPECT_EQ(trace.status, B_OK);
		EXPECT_EQ(trace.Chains(), c.chains);
		ASSERT_FALSE(trace.segments.empty());
		EXPECT_EQ(trace.segments.back().main, c.main);
	}
}

// At one time clips start before effects, whatever the list order.
TEST(ChainTrace, EqualStartsActOnClipsFirst)
{
	for (int order = 0; order < 2; order++) {
		SCOPED_TRACE(order);
		TestTimeline t;
		t.Clip(1, 0, 10 * S);
		if (order == 0) {
			t.Transition(4 * S, 2 * S);
			t.Filter(4 * S, 2 * S);
			t.Clip(2, 4 * S, 6 * S);
		} else {
			t.Clip(2, 4 * S, 6 * S);
			t.Filter(4 * S, 2 * S);
			t.Transition(4 * S, 2 * S);
		}
		Trace trace;
		Walk(t, &trace);
		// Either effect order gives the same chain: a filter goes after a
		// running transition, a transition before a running filter.
		EXPECT_EQ(trace.Chains(), (Chains{"0-4:V1", "4-6:F(T(V2,V1))", "6-10:V2"}));
	}
}

// A reader connected after its clip started begins where the timeline is.
TEST(ChainTrace, LateConnectionStartsWhereTheClipIs)
{
	TestTimeline t;
	t.Clip(1, 0, 10 * S);
	EventComposant* b = t.Clip(2, 2 * S, 18 * S, S);
	t.Transition(8 * S, 2 * S);
	Trace trace;
	Walk(t, &trace);
	EXPECT_EQ(trace.Chains(), (Chains{"0-2:V1", "2-8:V1", "8-10:T(V2,V1)", "10-20:V2"}));
	std::vector<bigtime_t> media = trace.MediaTimes(b);
	ASSERT_EQ(media.size(), 3u);  // at 2, 8 and 10 s
	EXPECT_EQ(media[0], ClipTimeAt(b, 2 * S));  // made, not connected, at its in-point
	EXPECT_NEAR(media[0], S, 34000);
	// Connected at 8 s: six seconds into the clip, not at its in-point.
	EXPECT_EQ(media[1], ClipTimeAt(b, 8 * S));
	EXPECT_NEAR(media[1], 7 * S, 34000);
}

TEST(ChainTrace, ZeroLengthItemsStartBeforeTheyEnd)
{
	TestTimeline t;
	EventComposant* a = t.Clip(1, 0, 10 * S);
	t.Clip(1, 5 * S, 0);
	t.Filter(7 * S, 0);
	t.Transition(8 * S, 0);
	Trace trace;
	Walk(t, &trace);
	EXPECT_EQ(trace.status, B_OK);
	// The zero-length clip took track 1 over at 5 s and left it empty.
	EXPECT_EQ(trace.Chains(), (Chains{"0-5:V1", "5-7:black", "7-8:black", "8-10:black"}));
	EXPECT_EQ(trace.MediaTimes(a).size(), 1u);
}

// A clip or an effect whose node cannot be made stops the walk at that
// item: the render fails instead of leaving the clip or the effect out.
TEST(ChainTrace, ItemsWhoseNodeCannotBeMadeStopTheWalk)
{
	for (const char* kind : {"clip", "filter", "transition"}) {
		SCOPED_TRACE(kind);
		TestTimeline t;
		t.Clip(1, 0, 4 * S, 0, "good.mov");
		t.Clip(2, 2 * S, 4 * S, 0, "other.mov");
		EventComposant* bad = nullptr;
		if (std::string(kind) == "clip")
			bad = t.Clip(1, 4 * S, 2 * S, 0, "missing.mov");
		else if (std::string(kind) == "filter")
			bad = t.Filter(S, S, 7);
		else
			bad = t.Transition(3 * S, S, 7);
		Trace trace;
		trace.recorder.fail_path = "missing.mov";
		trace.recorder.fail_effect = 7;
		trace.writer = trace.recorder.CreateWriter();
		ChainEditor editor(&trace.recorder, trace.writer);
		RenderWalk walk(t.List());
		TraceHooks hooks(&walk, &editor);
		EXPECT_NE(walk.Run(&editor, &hooks), B_OK);
		EXPECT_EQ(walk.FailedItem(), bad);
		editor.ReleaseAll();
		EXPECT_EQ(trace.recorder.live.size(), 1u);  // the writer
	}
}

TEST(ChainTrace, EveryNodeIsReleasedAtTheEnd)
{
	TestTimeline t;
	t.Clip(1, 0, 10 * S);
	t.Filter(S, 2 * S);
	t.Filter(2 * S, 2 * S);  // replaces the first
	t.Transition(5 * S, S);
	t.Transition(8 * S, S);
	t.Clip(2, 4 * S, 10 * S);
	Trace trace;
	Walk(t, &trace);
	EXPECT_EQ(trace.recorder.live.size(), 1u);
	EXPECT_TRUE(trace.recorder.live.count(trace.writer));
}

TEST(ChainTrace, BoundariesSortAsSixtyFourBitTimes)
{
	TestTimeline t;
	t.Clip(1, 3000000000LL, 1000000000LL);
	t.Clip(1, 0, 2200000000LL);
	RenderWalk walk(t.List());
	EXPECT_EQ(walk.Boundaries(),
		(std::vector<bigtime_t>{0, 2200000000LL, 3000000000LL, 4000000000LL}));
}

}  // namespace
