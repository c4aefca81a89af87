// The transition node in a chain: two test producers on its inputs, a test
// consumer on its output, all connected through the roster.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "effects/transitions/CrossFaderTransition.h"
#include "effects/transitions/DisolveTransition.h"
#include "effects/transitions/FlipTransition.h"
#include "effects/transitions/GradientTransition.h"
#include "effects/transitions/SwapTransition.h"
#include "effects/transitions/VenetianStripesTransition.h"
#include "effects/transitions/WipeTransition.h"
#include "platform/media/BufferGroup.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/ParameterWeb.h"
#include "platform/support/Diagnostics.h"
#include "tests/support/FrameSink.h"
#include "tests/support/FrameSource.h"
#include "tests/effects/transitions/TransitionReference.h"

using namespace test_nodes;

using namespace transition_reference;

namespace {

// The caller owns the new node. A kind outside the list gives a null pointer, which Chain does not
// check before using it.
TransitionNode* make_transition(kind k)
{
	switch (k) {
		case CROSS_FADER: return new CrossFaderTransition(nullptr);
		case DISOLVE: return new DisolveTransition(nullptr);
		case FLIP: return new FlipTransition(nullptr);
		case GRADIENT: return new GradientTransition(nullptr);
		case SWAP: return new SwapTransition(nullptr);
		case VENETIAN_STRIPES: return new VenetianStripesTransition(nullptr);
		case WIPE: return new WipeTransition(nullptr);
		default: return nullptr;
	}
}

// Keeps the diagnostic lines of a test and silences them.
class DiagnosticsCapture {
public:
	// The sink holds a pointer to this object, so the capture has to outlive whatever may still
	// print. The tests declare it before their Chain, which is therefore destroyed first. Lines
	// can come from other threads while the test reads the text, hence the lock.
	DiagnosticsCapture()
	{
		fPrevious = set_diagnostics_sink([this](const std::string& line) {
			std::lock_guard<std::mutex> lock(fLock);
			fText += line;
		});
	}
	// Puts the earlier sink back, so captures must end in the reverse order of their creation.
	~DiagnosticsCapture() { set_diagnostics_sink(fPrevious); }
	std::string Text()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fText;
	}
	// Drops what the set-up printed, so that later checks see the lines of the next step alone.
	void Clear()
	{
		std::lock_guard<std::mutex> lock(fLock);
		fText.clear();
	}

private:
	DiagnosticsSink fPrevious;
	std::mutex fLock;
	std::string fText;
};

size_t count_of(const std::string& text, const std::string& what)
{
	size_t n = 0;
	// The search goes on one character after each hit, so overlapping matches would be counted
	// too.
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
		n++;
	return n;
}

// A transition between two producers and a consumer.
class Chain {
public:
	Chain(kind k, uint32 w1, uint32 h1, uint32 w2, uint32 h2, bool outputFirst = false)
		: Chain(make_transition(k), w1, h1, w2, h2, outputFirst)
	{
	}

	// Takes ownership of the transition. The first input's size is also the size of the output
	// frames; the second input's frames are fitted to it.
	Chain(TransitionNode* transition, uint32 w1, uint32 h1, uint32 w2, uint32 h2, bool outputFirst = false)
		: fRoster(BMediaRoster::Roster()),
		  node(transition),
		  first("First Producer", w1, h1),
		  second("Second Producer", w2, h2)
	{
		int32 count = 0;
		fRoster->GetAllInputsFor(node->Node(), inputs, 2, &count);
		// The order decides whether the latency trial runs. With the output connected last, the
		// trial makes one frame step and leaves the state at 1. With the output connected first,
		// there is no trial and the state stays at 0.
		if (outputFirst)
			ConnectOutput();
		ConnectInput(first, inputs[0]);
		ConnectInput(second, inputs[1]);
		if (!outputFirst)
			ConnectOutput();
	}

	~Chain()
	{
		// Quiet the chain before the nodes go.
		Settle();
		// Members are destroyed in reverse order of declaration, which would take the producers
		// and the consumer away before the node. Resetting it here lets the node go while its
		// partners still exist.
		node.reset();
	}

	status_t ConnectInput(FrameSource& producer, const media_input& input)
	{
		// Nothing but the type is given; the other fields stay wildcards for the two sides to
		// settle while connecting.
		media_format f;
		f.type = B_MEDIA_RAW_VIDEO;
		media_output out;
		media_input in;
		return fRoster->Connect(producer.Output().source, input.destination, &f, &out, &in);
	}

	status_t ConnectOutput()
	{
		media_output outputs[1];
		int32 count = 0;
		fRoster->GetAllOutputsFor(node->Node(), outputs, 1, &count);
		media_format f;
		f.type = B_MEDIA_RAW_VIDEO;
		media_output out;
		media_input in;
		return fRoster->Connect(outputs[0].source, consumer.Input().destination, &f, &out, &in);
	}

	// Waits until everything sent so far has gone through the chain.
	void Settle()
	{
		// The steps follow the way of the frames: both producers, then the node, then the
		// consumer. The parameter read serves as a round trip through the node's message queue,
		// and its value is ignored. Syncing the consumer earlier could miss a frame that is still
		// inside the node.
		first.Sync();
		second.Sync();
		float value;
		size_t size = sizeof(value);
		bigtime_t when;
		fRoster->GetParameterValue(node->Node(), 0, &when, &value, &size);
		consumer.Sync();
	}

	float Read(int32 id)
	{
		// Starts at a value outside the parameters' ranges, so a read that fails shows up in the
		// comparison.
		float value = -1;
		size_t size = sizeof(value);
		bigtime_t when;
		fRoster->GetParameterValue(node->Node(), id, &when, &value, &size);
		return value;
	}

	int32 ReadInt(int32 id)
	{
		int32 value = -1;
		size_t size = sizeof(value);
		bigtime_t when;
		fRoster->GetParameterValue(node->Node(), id, &when, &value, &size);
		return value;
	}

	// Continuous parameters travel as float and discrete ones as int32, both four bytes long. The
	// size cannot tell them apart, so the caller has to choose the setter that fits the parameter.
	void Set(int32 id, float value) { fRoster->SetParameterValue(node->Node(), id, 0, &value, sizeof(value)); }
	void SetInt(int32 id, int32 value) { fRoster->SetParameterValue(node->Node(), id, 0, &value, sizeof(value)); }

	// One pair: the first input's frame, then the second's. The producers
	// run on their own threads, so each waits for the other's frame to be on
	// its way; otherwise a producer running ahead would replace its own frames.
	void SendPair(std::function<uint32(uint32, uint32)> b, std::function<uint32(uint32, uint32)> a,
		bigtime_t firstStart = 0, bigtime_t secondStart = 0)
	{
		// With both start times left at 0 the two frames belong to the same time and form a pair.
		first.Send({b, firstStart});
		first.Sync();
		second.Send({a, secondStart});
		second.Sync();
	}

	BMediaRoster* fRoster;
	media_input inputs[2];
	std::unique_ptr<TransitionNode> node;
	FrameSource first;
	FrameSource second;
	FrameSink consumer;
};

// Second input black, first input red 100: a cross fade's red is its state.
uint32 black(uint32, uint32) { return 0xff000000u; }
// 0x64 is 100, so fading from red 0 to red 100 gives a red equal to the state in percent: at state
// 37 it is 37.
uint32 red100(uint32, uint32) { return 0xff640000u; }
// Looks at the first pixel alone, which is enough for flat pictures. A state above 100 cannot be
// seen here, because the picture is then the end state and reads 100.
uint32 state_of(const received_frame& f) { return (f.pixels.at(0) >> 16) & 0xff; }

TEST(TransitionNode, ProgressClimbsOnePerFrameFromTheTrial)
{
	DiagnosticsCapture diagnostics;
	Chain chain(CROSS_FADER, 16, 8, 16, 8);
	// The latency trial made the first frame step, at 0.
	EXPECT_FLOAT_EQ(chain.Read(0), 1.0f);
	EXPECT_EQ(count_of(diagnostics.Text(), "FilterBuffer now: "), 1u);
	for (int i = 0; i < 105; i++)
		chain.SendPair(red100, black, 1000 * i, 1000 * i + 1);
	ASSERT_TRUE(chain.consumer.WaitFor(105));
	std::vector<received_frame> frames = chain.consumer.Frames();
	ASSERT_EQ(frames.size(), 105u);
	// The trial used up state 0, so frame i is drawn at i + 1 until frame 99 reaches 100. The five
	// frames after it stay there.
	EXPECT_EQ(state_of(frames[0]), 1u);
	EXPECT_EQ(state_of(frames[98]), 99u);
	EXPECT_EQ(state_of(frames[99]), 100u);
	for (size_t i = 100; i < frames.size(); i++)
		EXPECT_EQ(state_of(frames[i]), 100u) << "frame " << i + 1;
	EXPECT_FLOAT_EQ(chain.Read(0), 100.0f);
	// One line from the trial and one for each of the 105 pairs.
	EXPECT_EQ(count_of(diagnostics.Text(), "FilterBuffer now: "), 106u);
	// Each output frame carries the second input's start time and the raw video block.
	EXPECT_EQ(frames[7].header.start_time, 7001);
	EXPECT_EQ(frames[7].header.type, B_MEDIA_RAW_VIDEO);
	EXPECT_EQ(frames[7].header.size_used, 16u * 8 * 4);
	media_raw_video_format block;
	std::memcpy(&block, &frames[7].header.u, sizeof(block));
	EXPECT_EQ(block.display.line_width, 16u);
	EXPECT_EQ(block.display.line_count, 8u);
}

// Over a span of n frames the progress runs from 0 at the first to 100 at
// the last, whatever n, and stays at 100 after it.
class TransitionSpan : public testing::TestWithParam<int> {};

TEST_P(TransitionSpan, ProgressRunsOverTheWholeSpan)
{
	const int n = GetParam();
	Chain chain(CROSS_FADER, 8, 4, 8, 4);
	// The trial has already moved the state to 1, yet the first frame is expected at 0. Setting
	// the span must therefore start the progress afresh.
	chain.node->setSpan(n);
	// Three more pairs than the span holds, to see that the end state is kept.
	const int sent = n + 3;
	for (int i = 0; i < sent; i++)
		chain.SendPair(red100, black, 1000 * i, 1000 * i + 1);
	ASSERT_TRUE(chain.consumer.WaitFor(size_t(sent)));
	std::vector<received_frame> frames = chain.consumer.Frames();
	ASSERT_EQ(frames.size(), size_t(sent));
	// With a span of one the first frame is also the last and must show the end state at once.
	EXPECT_EQ(state_of(frames[0]), n == 1 ? 100u : 0u);
	EXPECT_EQ(state_of(frames[n - 1]), 100u);
	for (int i = 1; i < sent; i++) {
		// Integer division rounds down: for n = 7 the states are 0, 16, 33, 50, 66, 83, 100. The
		// test for the last frame comes first and covers n = 1, where n - 1 would be a division by
		// zero.
		uint32 expected = i >= n - 1 ? 100u : uint32(100 * i / (n - 1));
		EXPECT_EQ(state_of(frames[i]), expected) << "frame " << i << " of " << n;
		// Not strictly greater, because a long span repeats states: with 299 frames, frames 0 to 2
		// are all at 0.
		EXPECT_GE(state_of(frames[i]), state_of(frames[i - 1]));
	}
}

// The lengths cover a span without a middle (1 and 2), uneven steps (3, 7 and 60), exactly one
// percent per frame (101) and more frames than states (299).
INSTANTIATE_TEST_SUITE_P(Lengths, TransitionSpan, testing::Values(1, 2, 3, 7, 60, 101, 299));

// A frame left waiting from an earlier roll (stamped a second or more away)
// is not paired with the other input's frame of the next roll.
TEST(TransitionNode, AFrameFromAnEarlierRollIsNotPaired)
{
	Chain chain(CROSS_FADER, 8, 4, 8, 4);
	// A span of two shows state 0 and then 100, so the two output frames show the second input and
	// the first input in turn.
	chain.node->setSpan(2);
	// Red 17, stamped two seconds before the second input's frame, which is well beyond the
	// distance at which frames still pair.
	chain.first.Send({[](uint32, uint32) { return 0xff110000u; }, 40000});
	chain.first.Sync();
	chain.second.Send({black, 2040000});
	chain.second.Sync();
	chain.first.Send({red100, 2040000});
	chain.first.Sync();
	ASSERT_TRUE(chain.consumer.WaitFor(1));
	chain.Settle();
	std::vector<received_frame> frames = chain.consumer.Frames();
	// Exactly one frame: the old one must neither pair with the second input's frame nor be sent
	// by itself.
	ASSERT_EQ(frames.size(), 1u);
	EXPECT_EQ(frames[0].header.start_time, 2040000);
	// The span's first frame shows the second input; its partner was the new frame.
	EXPECT_EQ(state_of(frames[0]), 0u);
	chain.SendPair(red100, black, 2073000, 2073000);
	ASSERT_TRUE(chain.consumer.WaitFor(2));
	EXPECT_EQ(state_of(chain.consumer.Frames()[1]), 100u);
}

TEST(TransitionNode, StateSetByParameterThenClimbs)
{
	DiagnosticsCapture diagnostics;
	Chain chain(CROSS_FADER, 8, 4, 8, 4);
	// The fraction is dropped, not rounded: 37.9 is kept as 37.
	chain.Set(0, 37.9f);
	EXPECT_FLOAT_EQ(chain.Read(0), 37.0f);
	chain.SendPair(red100, black);
	ASSERT_TRUE(chain.consumer.WaitFor(1));
	EXPECT_EQ(state_of(chain.consumer.Frames()[0]), 37u);
	// The frame is drawn with the state as it was set, and the step to the next value comes after
	// it.
	EXPECT_FLOAT_EQ(chain.Read(0), 38.0f);

	// Above the range it stays where it was set, and the picture is the end state.
	chain.Set(0, 250.0f);
	chain.SendPair(red100, black);
	ASSERT_TRUE(chain.consumer.WaitFor(2));
	EXPECT_EQ(state_of(chain.consumer.Frames()[1]), 100u);
	EXPECT_FLOAT_EQ(chain.Read(0), 250.0f);
}

TEST(TransitionNode, NewerFrameReplacesTheWaitingOne)
{
	DiagnosticsCapture diagnostics;
	Chain chain(CROSS_FADER, 8, 4, 8, 4);
	chain.Set(0, 100.0f);  // the output is the first input's picture
	const int32 full = chain.first.FreeBuffers();
	// Both frames have the same start time, 0, so the later one takes the place of the first
	// instead of queueing behind it. Frames of different times are kept side by side, as
	// FramesAheadPairByTime shows.
	chain.first.Send({[](uint32, uint32) { return 0x00111111u; }});
	chain.first.Send({[](uint32, uint32) { return 0x00222222u; }});
	chain.Settle();
	EXPECT_TRUE(chain.consumer.Frames().empty());
	// The replaced frame went back to its producer; one still waits.
	EXPECT_EQ(chain.first.FreeBuffers(), full - 1);
	chain.second.Send({black});
	ASSERT_TRUE(chain.consumer.WaitFor(1));
	// The output frame can reach the consumer before the input buffers are back with their
	// producers, so the chain is settled before they are counted.
	chain.Settle();
	EXPECT_EQ(chain.consumer.Frames()[0].pixels[0], 0x00222222u);
	EXPECT_EQ(chain.first.FreeBuffers(), full);
	EXPECT_EQ(chain.second.FreeBuffers(), full);

	// The same the other way round: the second input waits for the first.
	chain.Set(0, 0.0f);
	// At state 0 the output is the second input's picture, so its colour tells which of the two
	// waiting frames was used.
	chain.second.Send({[](uint32, uint32) { return 0x00333333u; }});
	chain.second.Send({[](uint32, uint32) { return 0x00444444u; }});
	chain.second.Sync();
	chain.first.Send({black});
	ASSERT_TRUE(chain.consumer.WaitFor(2));
	EXPECT_EQ(chain.consumer.Frames()[1].pixels[0], 0x00444444u);
}

// Frames asked for ahead arrive on one input before their partners on the
// other: each is paired with the other input's frame of its time, in order,
// and every buffer goes back.
TEST(TransitionNode, FramesAheadPairByTime)
{
	DiagnosticsCapture diagnostics;
	Chain chain(CROSS_FADER, 8, 4, 8, 4);
	chain.Set(0, 100.0f);  // the output is the first input's picture
	const int32 full = chain.first.FreeBuffers();
	const uint32 colours[] = {0x00111111u, 0x00222222u, 0x00333333u};
	for (int i = 0; i < 3; i++) {
		// The colour is copied into the lambda because the producer draws on its own thread,
		// perhaps after the loop has moved on.
		const uint32 colour = colours[i];
		test_frame frame{[colour](uint32, uint32) { return colour; }};
		frame.start_time = 1000 * i;
		chain.first.Send(frame);
	}
	// Makes sure that all three frames are on their way to the node before the first partner is
	// sent.
	chain.first.Sync();
	for (int i = 0; i < 3; i++) {
		test_frame frame{black};
		frame.start_time = 1000 * i;
		chain.second.Send(frame);
	}
	ASSERT_TRUE(chain.consumer.WaitFor(3));
	chain.Settle();
	ASSERT_EQ(chain.consumer.Frames().size(), 3u);
	// Pairing the newest frame with the first partner would give 0x00333333 first; the outputs
	// must come in the order of the start times.
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(chain.consumer.Frames()[size_t(i)].pixels[0], colours[i]) << i;
	EXPECT_EQ(chain.first.FreeBuffers(), full);
	EXPECT_EQ(chain.second.FreeBuffers(), full);
}

TEST(TransitionNode, RefusedBuffersAreRecycledUnpaired)
{
	DiagnosticsCapture diagnostics;
	Chain chain(CROSS_FADER, 8, 4, 8, 4);
	const int32 full = chain.first.FreeBuffers();
	// Addressed to a destination the node does not have.
	test_frame stray{red100};
	// The node's inputs have the ids 0 and 1, so this frame belongs to neither and must go
	// straight back to its producer.
	stray.destination_id = 5;
	chain.first.Send(stray);
	chain.second.Send({black});
	chain.Settle();
	EXPECT_TRUE(chain.consumer.Frames().empty());
	EXPECT_EQ(chain.first.FreeBuffers(), full);
	// Still the value the trial left: a frame without a partner makes no progress.
	EXPECT_FLOAT_EQ(chain.Read(0), 1.0f);

	// With the output disabled nothing is paired, and the waiting frame is gone too.
	// The node is idle here; the next messages on its port order this call before them.
	chain.node->EnableOutput(media_source(chain.node->ControlPort(), 0), false, nullptr);
	chain.SendPair(red100, black);
	chain.Settle();
	EXPECT_TRUE(chain.consumer.Frames().empty());
	EXPECT_FLOAT_EQ(chain.Read(0), 1.0f);
	EXPECT_EQ(chain.first.FreeBuffers(), full);
	// Two black frames have been sent by now, but just one buffer is still out, so one frame is
	// held for the second input.
	EXPECT_EQ(chain.second.FreeBuffers(), full - 1);  // the stray's partner still waits

	chain.node->EnableOutput(media_source(chain.node->ControlPort(), 0), true, nullptr);
	// One frame is enough here, because the second input's is already waiting. It is drawn at
	// state 1, since nothing that happened while the output was disabled counted as progress.
	chain.first.Send({red100});
	ASSERT_TRUE(chain.consumer.WaitFor(1));
	EXPECT_EQ(state_of(chain.consumer.Frames()[0]), 1u);
}

TEST(TransitionNode, OfflineTimeFollowsTheFramesSent)
{
	DiagnosticsCapture diagnostics;
	Chain chain(WIPE, 8, 4, 8, 4);
	chain.fRoster->SetRunModeNode(chain.node->Node(), BMediaNode::B_OFFLINE);
	// The start times are far apart but less than a second, so the frames still pair. They differ
	// to show which of them sets the offline time: it is the second input's, the one the output
	// frame carries too.
	chain.SendPair(red100, black, 123, 400000);
	ASSERT_TRUE(chain.consumer.WaitFor(1));
	chain.Settle();
	EXPECT_EQ(chain.node->OfflineTime(), 400000);
}

TEST(TransitionNode, NoOutputBufferMeansNoFrame)
{
	DiagnosticsCapture diagnostics;
	Chain chain(CROSS_FADER, 8, 4, 8, 4);
	const int32 full = chain.first.FreeBuffers();
	// A consumer that keeps every frame: the pool of 16 runs dry.
	chain.consumer.SetKeeping(true);
	// Each pair uses up one output buffer that the consumer does not give back.
	for (int i = 0; i < 16; i++)
		chain.SendPair(red100, black);
	ASSERT_TRUE(chain.consumer.WaitFor(16));
	chain.SendPair(red100, black);
	chain.Settle();
	// The 17th pair found no buffer within 10 ms: no frame, no progress,
	// both input frames back with their producers.
	EXPECT_EQ(chain.consumer.Frames().size(), 16u);
	// One step from the trial and sixteen from the pairs. The pair that found no buffer added
	// none.
	EXPECT_FLOAT_EQ(chain.Read(0), 17.0f);
	EXPECT_EQ(chain.first.FreeBuffers(), full);
	EXPECT_EQ(chain.second.FreeBuffers(), full);
	// Running out of time while waiting for a buffer is silent. The message belongs to a pool that
	// has no buffers at all, which EmptyPoolPrintsTheRequestError covers.
	EXPECT_EQ(diagnostics.Text().find("Error requesting buffer"), std::string::npos);

	chain.consumer.SetKeeping(false);
	chain.SendPair(red100, black);
	ASSERT_TRUE(chain.consumer.WaitFor(17));
	// State 17 was not lost with the dropped pair; the next frame that gets a buffer is drawn with
	// it.
	EXPECT_EQ(state_of(chain.consumer.Frames()[16]), 17u);
}

// A cross fader whose output pool can be swapped for an empty one.
class EmptiedPoolTransition : public CrossFaderTransition {
public:
	// BMediaNode is a virtual base, so the most derived class has to construct it. The call inside
	// CrossFaderTransition's own constructor has no effect for this type.
	EmptiedPoolTransition() : BMediaNode(s_nodeName), CrossFaderTransition(nullptr) {}
	// Replaces the group with one that holds no buffers, so a request fails at once instead of
	// waiting. The old group is deleted first, so call this just while the node is idle.
	void EmptyPool()
	{
		delete buffer_group;
		buffer_group = new BBufferGroup();
	}
};

TEST(TransitionNode, EmptyPoolPrintsTheRequestError)
{
	DiagnosticsCapture diagnostics;
	// The Chain owns the node; this pointer is kept because EmptyPool() is not part of
	// TransitionNode.
	auto* transition = new EmptiedPoolTransition();
	Chain chain(transition, 8, 4, 8, 4);
	const int32 full = chain.first.FreeBuffers();
	// The node is idle here; the next messages on its port order this after.
	transition->EmptyPool();
	// The trial has printed its own line. Without clearing it, the count of two lines below would
	// not hold.
	diagnostics.Clear();
	chain.SendPair(red100, black);
	chain.Settle();
	EXPECT_TRUE(chain.consumer.Frames().empty());
	const std::string text = diagnostics.Text();
	// Searching backwards from position 0 can match at the very start alone, so this checks that
	// the text begins with the step's line. The error has to follow it as the second and last
	// line.
	EXPECT_EQ(text.rfind("FilterBuffer now: ", 0), 0u) << text;
	EXPECT_EQ(count_of(text, "\n"), 2u) << text;
	EXPECT_NE(text.find("\nError requesting buffer\n"), std::string::npos) << text;
	EXPECT_FLOAT_EQ(chain.Read(0), 1.0f);
	EXPECT_EQ(chain.first.FreeBuffers(), full);
	EXPECT_EQ(chain.second.FreeBuffers(), full);
}

TEST(TransitionNode, LatencyOfTheFirstInputOnly)
{
	DiagnosticsCapture diagnostics;
	Chain chain(GRADIENT, 64, 48, 64, 48);
	bigtime_t latency = -1;
	media_node_id timeSource = -1;
	// The second input is a valid destination, but the latency is answered for the first input
	// alone.
	EXPECT_EQ(chain.node->GetLatencyFor(chain.inputs[1].destination, &latency, &timeSource),
		B_MEDIA_BAD_DESTINATION);
	EXPECT_EQ(chain.node->GetLatencyFor(chain.inputs[0].destination, &latency, &timeSource), B_OK);
	// The consumer reports 2000; the trial frame step adds its own time.
	EXPECT_GE(latency, 2000);
	EXPECT_EQ(latency, chain.node->EventLatency());
	// The producer learns its latency through a message, which must have been handled before the
	// value is read.
	chain.Settle();
	// The producer has to be early by the node's processing and downstream time plus the time the
	// node needs to be scheduled.
	EXPECT_EQ(chain.first.LatencyTold(), chain.node->EventLatency() + chain.node->SchedulingLatency());
}

TEST(TransitionNode, RequestForMoreReachesBothProducers)
{
	DiagnosticsCapture diagnostics;
	Chain chain(SWAP, 8, 4, 8, 4);
	chain.consumer.RequestMore();
	// Upstream, in the order the request travels.
	chain.consumer.Sync();
	// The value is not needed. The read returns after the node has handled the request queued
	// before it, so both producers have been sent theirs by the time they are synced.
	chain.Read(0);
	chain.first.Sync();
	chain.second.Sync();
	EXPECT_EQ(chain.first.Requests(), 1);
	EXPECT_EQ(chain.second.Requests(), 1);
}

TEST(TransitionNode, OutputConnectedFirstSkipsTheTrial)
{
	DiagnosticsCapture diagnostics;
	Chain chain(CROSS_FADER, 8, 4, 8, 4, true);
	// This is the consumer's 2000 alone: no trial was timed, so nothing is added for the node's
	// own work.
	EXPECT_EQ(chain.node->EventLatency(), 2000);
	EXPECT_EQ(count_of(diagnostics.Text(), "FilterBuffer now: "), 0u);
	EXPECT_FLOAT_EQ(chain.Read(0), 0.0f);
	chain.SendPair(red100, black);
	ASSERT_TRUE(chain.consumer.WaitFor(1));
	// No trial has used up state 0, so the first real frame is drawn with it. In the usual order
	// it would be drawn at 1.
	EXPECT_EQ(state_of(chain.consumer.Frames()[0]), 0u);
}

TEST(TransitionNode, ShortFramesAreCompletedWithBlack)
{
	DiagnosticsCapture diagnostics;
	Chain chain(CROSS_FADER, 8, 6, 8, 6);
	chain.Set(0, 100.0f);
	// Each pixel tells its place: red is y + 1 and blue is x. Red is at least 1, so a delivered
	// pixel cannot be mistaken for the black that fills the rest.
	test_frame shortFrame{[](uint32 x, uint32 y) { return 0x00010000u * (y + 1) + x; }};
	// 64 + 12 = 76 bytes, which is 19 of the 48 pixels. The frame ends in the middle of the third
	// row, so filling whole rows would not be enough.
	shortFrame.size_used = 8 * 2 * 4 + 12;  // two rows and three pixels
	chain.first.Send(shortFrame);
	chain.second.Send({black});
	ASSERT_TRUE(chain.consumer.WaitFor(1));
	received_frame out = chain.consumer.Frames()[0];
	ASSERT_EQ(out.pixels.size(), 8u * 6);
	for (uint32 y = 0; y < 6; y++)
		for (uint32 x = 0; x < 8; x++) {
			uint32 want = (y < 2 || (y == 2 && x < 3)) ? 0x00010000u * (y + 1) + x : 0;
			EXPECT_EQ(out.pixels[y * 8 + x], want) << x << "," << y;
		}
}

TEST(TransitionNode, SecondInputOfAnotherSizeIsScaledWhole)
{
	DiagnosticsCapture diagnostics;
	// 320x240 on the first input, a 16:9 clip on the second; at 0 the output is the second's.
	Chain chain(WIPE, 320, 240, 1280, 720);
	chain.Set(0, 0.0f);
	chain.SendPair(red100, [](uint32, uint32) { return 0x0000ff00u; });
	ASSERT_TRUE(chain.consumer.WaitFor(1));
	received_frame out = chain.consumer.Frames()[0];
	ASSERT_EQ(out.pixels.size(), 320u * 240);
	// 1280x720 in 320x240 is 320x180 high, centred: black bands above and below.
	auto isGreen = [&](uint32 x, uint32 y) {
		// Scaling may round the colours a little, so the channels are compared with limits rather
		// than exact values.
		const uint32 p = out.pixels[y * 320 + x];
		return ((p >> 8) & 0xff) > 240 && ((p >> 16) & 0xff) < 16 && (p & 0xff) < 16;
	};
	auto isBlack = [&](uint32 x, uint32 y) { return (out.pixels[y * 320 + x] & 0xffffff) == 0; };
	EXPECT_TRUE(isBlack(0, 0));
	EXPECT_TRUE(isBlack(160, 20));
	EXPECT_TRUE(isBlack(319, 239));
	EXPECT_TRUE(isGreen(0, 120));
	EXPECT_TRUE(isGreen(319, 120));
	EXPECT_TRUE(isGreen(160, 40));
	EXPECT_TRUE(isGreen(160, 200));
}

TEST(TransitionNode, InputsAndOutputByCookie)
{
	DiagnosticsCapture diagnostics;
	std::unique_ptr<TransitionNode> node(make_transition(SWAP));
	BMediaRoster* roster = BMediaRoster::Roster();
	// The array has room for one more than expected, so a surplus input would show in the count.
	media_input inputs[3];
	int32 count = 0;
	ASSERT_EQ(roster->GetAllInputsFor(node->Node(), inputs, 3, &count), B_OK);
	ASSERT_EQ(count, 2);
	EXPECT_STREQ(inputs[0].name, "First Video Input");
	EXPECT_EQ(inputs[0].destination.id, 0);
	EXPECT_STREQ(inputs[1].name, "Second Video Input");
	EXPECT_EQ(inputs[1].destination.id, 1);
	media_output outputs[2];
	ASSERT_EQ(roster->GetAllOutputsFor(node->Node(), outputs, 2, &count), B_OK);
	ASSERT_EQ(count, 1);
	EXPECT_STREQ(outputs[0].name, "Mix Output");
	EXPECT_EQ(outputs[0].source.id, 0);
	EXPECT_STREQ(node->Name(), "SwapTransition");

	// The cookie is the index of the next entry. 2 lies just past the two inputs, as 1 does past
	// the single output below.
	int32 cookie = 2;
	media_input input;
	EXPECT_EQ(node->GetNextInput(&cookie, &input), B_BAD_INDEX);
	cookie = 1;
	media_output output;
	EXPECT_EQ(node->GetNextOutput(&cookie, &output), B_BAD_INDEX);
}

// Every refusal of an unconnected node, one row each.
TEST(TransitionNode, RefusalRules)
{
	DiagnosticsCapture diagnostics;
	std::unique_ptr<TransitionNode> node(make_transition(CROSS_FADER));
	const media_source ours(node->ControlPort(), 0);
	// A source on another port, which this node must not take for its own output.
	const media_source theirs(node->ControlPort() + 1000, 0);
	const media_destination first(node->ControlPort(), 0);
	// Right port, wrong id: the inputs are 0 and 1, so 2 is the first id that does not exist.
	const media_destination nowhere(node->ControlPort(), 2);
	media_format video = raw_rgb32_format(8, 4, 29.97f);
	media_format audio;
	audio.type = B_MEDIA_RAW_AUDIO;
	struct refusal {
		const char* what;
		// The calls that pass a modifiable format work on a copy of their own, because a node may
		// fill it in while answering. This keeps `video` and `audio` the same for the other rows.
		std::function<status_t()> call;
		status_t expected;
	};
	const refusal rows[] = {
		{"AcceptFormat elsewhere", [&] { media_format f = video; return node->AcceptFormat(nowhere, &f); }, B_MEDIA_BAD_DESTINATION},
		{"AcceptFormat audio", [&] { media_format f = audio; return node->AcceptFormat(first, &f); }, B_MEDIA_BAD_FORMAT},
		{"Connected elsewhere", [&] { media_input in; return node->Connected(theirs, nowhere, video, &in); }, B_MEDIA_BAD_DESTINATION},
		{"FormatChanged", [&] { return node->FormatChanged(theirs, first, 0, video); }, B_MEDIA_BAD_FORMAT},
		{"SeekTagRequested", [&] { return node->SeekTagRequested(first, 0, 0, nullptr, nullptr, nullptr); }, B_ERROR},
		{"GetLatencyFor elsewhere", [&] { bigtime_t l; media_node_id t; return node->GetLatencyFor(nowhere, &l, &t); }, B_MEDIA_BAD_DESTINATION},
		{"FormatSuggestionRequested audio", [&] { media_format f; return node->FormatSuggestionRequested(B_MEDIA_RAW_AUDIO, 0, &f); }, B_MEDIA_BAD_FORMAT},
		{"FormatProposal other source", [&] { media_format f = video; return node->FormatProposal(theirs, &f); }, B_MEDIA_BAD_SOURCE},
		{"FormatProposal audio", [&] { media_format f = audio; return node->FormatProposal(ours, &f); }, B_MEDIA_BAD_FORMAT},
		{"FormatChangeRequested", [&] { media_format f = video; return node->FormatChangeRequested(ours, first, &f, nullptr); }, B_MEDIA_BAD_FORMAT},
		{"SetBufferGroup other source", [&] { return node->SetBufferGroup(theirs, nullptr); }, B_MEDIA_BAD_SOURCE},
		{"SetBufferGroup before the first input", [&] { return node->SetBufferGroup(ours, nullptr); }, B_ERROR},
		{"PrepareToConnect other source", [&] { media_format f = video; media_source s; char n[B_MEDIA_NAME_LENGTH]; return node->PrepareToConnect(theirs, first, &f, &s, n); }, B_MEDIA_BAD_SOURCE},
		{"PrepareToConnect audio", [&] { media_format f = audio; media_source s; char n[B_MEDIA_NAME_LENGTH]; return node->PrepareToConnect(ours, first, &f, &s, n); }, B_MEDIA_BAD_FORMAT},
		{"VideoClippingChanged", [&] { return node->VideoClippingChanged(ours, 0, nullptr, media_video_display_info(), nullptr); }, B_ERROR},
		{"SetPlayRate", [&] { return node->SetPlayRate(1, 1); }, B_ERROR},
		{"GetParameterValue unknown id", [&] { float v; size_t s = 4; bigtime_t w; return node->GetParameterValue(9, &w, &v, &s); }, B_BAD_VALUE},
	};
	// The rows share one node. As each call has to be refused, the node stays unconnected and the
	// order of the rows does not matter.
	for (const refusal& row : rows)
		EXPECT_EQ(row.call(), row.expected) << row.what;
}

TEST(TransitionNode, ConnectionRefusals)
{
	DiagnosticsCapture diagnostics;
	Chain chain(CROSS_FADER, 8, 4, 8, 4);
	// A new producer, so the refusal must come from the node's taken input and not from a producer
	// that is already connected.
	FrameSource third("Third Producer", 8, 4);
	EXPECT_EQ(chain.ConnectInput(third, chain.inputs[0]), B_MEDIA_ALREADY_CONNECTED);
	EXPECT_EQ(chain.ConnectInput(third, chain.inputs[1]), B_MEDIA_ALREADY_CONNECTED);
	// A free consumer for the same reason: here it is the node's single output that is taken.
	FrameSink other;
	media_output outputs[1];
	int32 count = 0;
	chain.fRoster->GetAllOutputsFor(chain.node->Node(), outputs, 1, &count);
	media_format f;
	f.type = B_MEDIA_RAW_VIDEO;
	media_output out;
	media_input in;
	EXPECT_EQ(chain.fRoster->Connect(outputs[0].source, other.Input().destination, &f, &out, &in),
		B_MEDIA_ALREADY_CONNECTED);
}

TEST(TransitionNode, AcceptFormatCompletesWildcards)
{
	DiagnosticsCapture diagnostics;
	std::unique_ptr<TransitionNode> node(make_transition(FLIP));
	const media_destination second(node->ControlPort(), 1);
	media_format f;  // every field wildcard
	ASSERT_EQ(node->AcceptFormat(second, &f), B_OK);
	EXPECT_EQ(f.type, B_MEDIA_RAW_VIDEO);
	EXPECT_EQ(f.u.raw_video.display.format, B_RGB32);
	// With no first input connected there is no size to follow, so the node falls back on 320 x
	// 240. The rest is derived from it: 320 x 4 = 1280 bytes per row, and 240 - 1 = 239 as the
	// last active line.
	EXPECT_EQ(f.u.raw_video.display.line_width, 320u);
	EXPECT_EQ(f.u.raw_video.display.line_count, 240u);
	EXPECT_EQ(f.u.raw_video.display.bytes_per_row, 1280u);
	EXPECT_EQ(f.u.raw_video.last_active, 239u);
	EXPECT_NE(diagnostics.Text().find("ColorFilter::AcceptFormat("), std::string::npos);
	EXPECT_NE(diagnostics.Text().find("AcceptFormat OK!: "), std::string::npos);

	diagnostics.Clear();
	media_format bad;
	bad.type = B_MEDIA_RAW_VIDEO;
	bad.u.raw_video.display.line_count = 240;
	// 240 lines need 239 as the last active line. A value that is set but does not fit is refused,
	// whereas a wildcard is filled in. The message gives the value found and then the one
	// expected.
	bad.u.raw_video.last_active = 200;
	EXPECT_EQ(node->AcceptFormat(second, &bad), B_MEDIA_BAD_FORMAT);
	EXPECT_NE(diagnostics.Text().find("last_active problem: 200 239\n"), std::string::npos);
	EXPECT_EQ(diagnostics.Text().find("AcceptFormat OK!"), std::string::npos);
}

// The webs: every parameter with its id, name, range or items and default.
struct web_row {
	int32 id;
	const char* name;
	bool discrete;
	// The range counts for continuous parameters alone; discrete rows leave it at 0 and list their
	// items instead.
	float minimum;
	float maximum;
	float initial;
	std::vector<std::string> items;
};

struct web_case {
	kind k;
	const char* node_name;
	// In the order of the parameters in the group, which is not that of their ids: the flip kind
	// ends with id 1.
	std::vector<web_row> rows;
};

std::vector<web_case> web_cases()
{
	// Shared by the seven kinds, and first in each of their groups.
	const web_row state{0, "State (%)", false, 0, 100, 0, {}};
	return {
		{CROSS_FADER, "CrossFaderTransition", {state}},
		{DISOLVE, "DisolveTransition", {state}},
		{SWAP, "SwapTransition", {state}},
		{WIPE, "WipeTransition",
			{state, {1, "Mode", true, 0, 0, 0, {"Right => Left", "Left => Right", "Top => Bottom", "Bottom => Top"}}}},
		{GRADIENT, "GradientTransition", {state, {1, "Feather", false, 0, 100, 0, {}}}},
		{VENETIAN_STRIPES, "VenetianStripesTransition",
			{state, {2, "Stripes Number", false, 1, 20, 10, {}}, {1, "Mode H/V", true, 0, 0, 0, {"Horizontal", "Vertical"}}}},
		{FLIP, "FlipTransition",
			{state, {2, "X offset (%)", false, 0, 100, 50, {}}, {3, "Y offset (%)", false, 0, 100, 50, {}},
				{4, "Background Redness", false, 0, 255, 0, {}}, {5, "Background Greeness", false, 0, 255, 0, {}},
				{6, "Background Blueness", false, 0, 255, 0, {}},
				{1, "Mode", true, 0, 0, 0, {"Horizontal", "Vertical", "Both"}}}},
	};
}

TEST(TransitionNode, ParameterWebsOfEveryKind)
{
	DiagnosticsCapture diagnostics;
	BMediaRoster* roster = BMediaRoster::Roster();
	for (const web_case& c : web_cases()) {
		std::unique_ptr<TransitionNode> node(make_transition(c.k));
		EXPECT_STREQ(node->Name(), c.node_name);
		BParameterWeb* web = nullptr;
		ASSERT_EQ(roster->GetParameterWebFor(node->Node(), &web), B_OK) << c.node_name;
		ASSERT_EQ(web->CountGroups(), 1);
		BParameterGroup* group = web->GroupAt(0);
		EXPECT_STREQ(group->Name(), c.node_name);
		// Stops the test on a different count, because the loop below takes a parameter for each
		// expected row and uses it without a null check.
		ASSERT_EQ(group->CountParameters(), int32(c.rows.size())) << c.node_name;
		for (size_t i = 0; i < c.rows.size(); i++) {
			const web_row& row = c.rows[i];
			BParameter* p = group->ParameterAt(int32(i));
			EXPECT_EQ(p->ID(), row.id) << c.node_name;
			EXPECT_STREQ(p->Name(), row.name);
			EXPECT_EQ(p->MediaType(), B_MEDIA_RAW_VIDEO);
			bigtime_t when;
			if (row.discrete) {
				ASSERT_EQ(p->Type(), B_DISCRETE_PARAMETER) << row.name;
				// The cast is unchecked; the type test just before it is what makes it valid.
				auto* d = static_cast<BDiscreteParameter*>(p);
				ASSERT_EQ(d->CountItems(), int32(row.items.size()));
				for (int32 j = 0; j < d->CountItems(); j++) {
					// An item's value is its index, so the number stored for a mode is its place
					// in the list.
					EXPECT_EQ(d->ItemValueAt(j), j);
					EXPECT_EQ(d->ItemNameAt(j), row.items[j]);
				}
				// Discrete values are read as int32. The same four bytes read as a float would be
				// a different number.
				int32 value = -1;
				size_t size = 4;
				EXPECT_EQ(roster->GetParameterValue(node->Node(), row.id, &when, &value, &size), B_OK);
				EXPECT_EQ(value, int32(row.initial)) << row.name;
			} else {
				ASSERT_EQ(p->Type(), B_CONTINUOUS_PARAMETER) << row.name;
				auto* cp = static_cast<BContinuousParameter*>(p);
				EXPECT_EQ(cp->MinValue(), row.minimum) << row.name;
				EXPECT_EQ(cp->MaxValue(), row.maximum) << row.name;
				EXPECT_EQ(cp->ValueStep(), 1.0f);
				EXPECT_STREQ(cp->Unit(), "");
				float value = -1;
				size_t size = 4;
				EXPECT_EQ(roster->GetParameterValue(node->Node(), row.id, &when, &value, &size), B_OK);
				EXPECT_EQ(value, row.initial) << row.name;
			}
		}
		// The roster hands the web over to the caller, so it is deleted for each kind.
		delete web;
	}
}

TEST(TransitionNode, PlainParameterSetting)
{
	DiagnosticsCapture diagnostics;
	std::unique_ptr<TransitionNode> node(make_transition(VENETIAN_STRIPES));
	BMediaRoster* roster = BMediaRoster::Roster();
	auto read = [&](int32 id, bigtime_t* when) {
		float v = -1;
		size_t size = sizeof(v);
		EXPECT_EQ(roster->GetParameterValue(node->Node(), id, when, &v, &size), B_OK);
		EXPECT_EQ(size, 4u);
		return v;
	};
	// 7.9 is kept as 7. The second element makes the size passed below 8 bytes instead of 4, and
	// the node must still take the first value.
	float stripes[2] = {7.9f, 0.0f};
	roster->SetParameterValue(node->Node(), 2, 5000, stripes, sizeof(stripes));  // size not looked at
	bigtime_t when = 0;
	EXPECT_FLOAT_EQ(read(2, &when), 7.0f);
	EXPECT_EQ(when, 5000);
	int32 mode = 1;
	roster->SetParameterValue(node->Node(), 1, 6000, &mode, 4);
	int32 m = -1;
	size_t size = 4;
	EXPECT_EQ(roster->GetParameterValue(node->Node(), 1, &when, &m, &size), B_OK);
	EXPECT_EQ(m, 1);
	// An id the kind lacks only moves the time of the last change.
	roster->SetParameterValue(node->Node(), 9, 7000, stripes, 4);
	EXPECT_FLOAT_EQ(read(2, &when), 7.0f);
	// The time belongs to the node, not to a parameter: reading id 2 now reports 7000, although
	// its own value was set at 5000.
	EXPECT_EQ(when, 7000);
}

// Every kind through the node, at every state, with random parameters and
// random frame sizes on both inputs (short frames included). Outputs of
// frames that need no fitting must match the reference exactly.
TEST(TransitionNode, EveryKindEveryStateRandomFrames)
{
	DiagnosticsCapture diagnostics;
	// A fixed seed, so a failure comes back with the same sizes, parameters and pixels on the next
	// run.
	std::mt19937 rng(99);
	auto pick = [&](uint32 lo, uint32 hi) { return std::uniform_int_distribution<uint32>(lo, hi)(rng); };
	for (int k = 0; k < KIND_COUNT; k++) {
		// Kinds with an even number get equal sizes on both inputs and are compared pixel by
		// pixel. The others get sizes drawn separately and exercise the fitting. Changing the
		// order of the kinds changes which of them are compared.
		const bool sameSize = k % 2 == 0;
		const uint32 w1 = pick(1, 70), h1 = pick(1, 50);
		const uint32 w2 = sameSize ? w1 : pick(1, 90), h2 = sameSize ? h1 : pick(1, 60);
		Chain chain(kind(k), w1, h1, w2, h2);
		params p;
		// The upper bounds go past the ranges in the webs, such as 120 for a feather of at most
		// 100 or 0 for at least 1 stripe. Node and reference have to treat such values alike.
		p.mode = pick(0, 4);
		p.feather = pick(0, 120);
		p.stripes = pick(0, 25);
		p.flip = {pick(0, 3), pick(0, 110), pick(0, 110), pick(0, 260), pick(0, 260), pick(0, 260)};
		const int32 ids[] = {1, 2, 3, 4, 5, 6};
		for (int32 id : ids) {
			switch (kind(k)) {
				case WIPE: if (id == 1) chain.SetInt(1, int32(p.mode)); break;
				case GRADIENT: if (id == 1) chain.Set(1, float(p.feather)); break;
				case VENETIAN_STRIPES:
					if (id == 1) chain.SetInt(1, int32(p.mode));
					if (id == 2) chain.Set(2, float(p.stripes));
					break;
				case FLIP: {
					// Indexed by parameter id. The first two places are fillers: there is no id 0
					// in the loop, and id 1, the mode, is sent as an integer.
					const uint32 values[] = {0, 0, p.flip.x_offset, p.flip.y_offset, p.flip.background_red,
						p.flip.background_green, p.flip.background_blue};
					if (id == 1) chain.SetInt(1, int32(p.flip.mode));
					else chain.Set(id, float(values[id]));
					break;
				}
				default: break;
			}
		}
		size_t expectedFrames = 0;
		for (uint32 s = 0; s <= 100; s++) {
			// Set before each pair, which overrides both the step left by the trial and the one
			// made by the previous frame. The picture is thus drawn at exactly s.
			chain.Set(0, float(s));
			// `a` is the second input's picture and `b` the first's, which is the order the
			// reference takes them in.
			frame a(w2, h2), b(w1, h1);
			for (auto& v : a.pixels) v = uint32(rng());
			for (auto& v : b.pixels) v = uint32(rng());
			// The producers draw from these local pictures by reference. The wait for the output
			// frame below keeps the pictures alive until both have been used.
			test_frame fb{[&](uint32 x, uint32 y) { return b.pixels[size_t(y) * w1 + x]; }};
			test_frame fa{[&](uint32 x, uint32 y) { return a.pixels[size_t(y) * w2 + x]; }};
			const bool shortFrame = pick(0, 9) == 0;
			if (shortFrame)
				fa.size_used = pick(0, w2 * h2 * 4);
			chain.first.Send(fb);
			chain.second.Send(fa);
			// The consumer collects the frames of the whole chain, so the wait is for a running
			// total and not for one more frame.
			ASSERT_TRUE(chain.consumer.WaitFor(++expectedFrames)) << "kind " << k << " state " << s;
			received_frame out = chain.consumer.Frames().back();
			// Whatever the second input's size, the output has that of the first.
			ASSERT_EQ(out.pixels.size(), size_t(w1) * h1);
			// Scaled or completed frames and this kind are not compared with the reference; for
			// them the test checks that a frame of the right size arrives.
			if (!sameSize || shortFrame || kind(k) == DISOLVE)
				continue;
			p.state = s;
			for (uint32 y = 0; y < h1; y++)
				for (uint32 x = 0; x < w1; x++)
					ASSERT_EQ(out.pixels[size_t(y) * w1 + x], expected(kind(k), p, a, b, x, y, 0))
						<< "kind " << k << " state " << s << " at " << x << "," << y;
		}
	}
}

}  // namespace
