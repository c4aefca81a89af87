/*
 * Runs offline chains in which the consumer asks for frames and the producer answers, and checks
 * that none is lost, doubled or out of order. Each test connects its nodes, switches them to
 * offline mode and only then starts the producer, which sets the exchange going. Frames carry
 * their index in the first word, so order can be checked after the run. The roster then releases
 * every node.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/MediaKitNodes.h"

using namespace test_nodes;

namespace {

// Connects the single free output of one node to the single free input of another. A failed
// assertion leaves only this function, not the test that called it.
void connect(BMediaRoster* roster, const media_node& from, const media_node& to)
{
	media_output output;
	media_input input;
	int32 count = 0;
	ASSERT_EQ(roster->GetFreeOutputsFor(from, &output, 1, &count), B_OK);
	ASSERT_EQ(count, 1);
	ASSERT_EQ(roster->GetFreeInputsFor(to, &input, 1, &count), B_OK);
	ASSERT_EQ(count, 1);
	media_format format = video_format();
	ASSERT_EQ(roster->Connect(output.source, input.destination, &format, &output, &input), B_OK);
}

}  // namespace

TEST(OfflinePull, DeliversExactlyNFramesInOrder)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	const int64 n = 25;
	// No log is passed; 40000 is the time from one frame to the next.
	auto* producer = new FrameSource("TestProducer", 8, 4, counting_source(nullptr, 40000));
	auto* consumer = new FrameSink(counting_sink(n));
	connect(roster, producer->Node(), consumer->Node());
	for (BMediaNode* node : {static_cast<BMediaNode*>(producer), static_cast<BMediaNode*>(consumer)})
		ASSERT_EQ(roster->SetRunModeNode(node->Node(), BMediaNode::B_OFFLINE), B_OK);
	EXPECT_EQ(consumer->RunMode(), BMediaNode::B_OFFLINE);

	ASSERT_EQ(roster->StartNode(producer->Node(), 1000000), B_OK);
	ASSERT_TRUE(consumer->WaitFor(n));
	// No more come: the consumer stopped asking.
	snooze(50000);
	std::vector<received_frame> frames = consumer->Frames();
	ASSERT_EQ(frames.size(), size_t(n));
	for (int64 i = 0; i < n; i++)
		EXPECT_EQ(frames[i].words[0], uint32(i));
	EXPECT_EQ(producer->sent, n);
	// The time stands at the last frame, not behind it: 1000000 + 24 * 40000 = 1960000.
	EXPECT_EQ(consumer->OfflineTime(), 1000000 + (n - 1) * 40000);

	EXPECT_EQ(roster->ReleaseNode(producer->Node()), B_OK);
	EXPECT_EQ(roster->ReleaseNode(consumer->Node()), B_OK);
}

TEST(OfflinePull, ChainMovesTenThousandFramesThroughAFilter)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	const int64 n = 10000;
	auto* producer = new FrameSource("TestProducer", 8, 4, counting_source());
	auto* filter = new TestFilter;
	// The consumer brings its own buffers, so the frames have to travel in a pool that belongs to
	// the last node of the chain.
	sink_options own = counting_sink(n);
	own.own_buffers = true;
	auto* consumer = new FrameSink(own);
	connect(roster, producer->Node(), filter->Node());
	connect(roster, filter->Node(), consumer->Node());
	for (BMediaNode* node : {static_cast<BMediaNode*>(producer), static_cast<BMediaNode*>(filter),
			 static_cast<BMediaNode*>(consumer)})
		ASSERT_EQ(roster->SetRunModeNode(node->Node(), BMediaNode::B_OFFLINE), B_OK);
	// The consumer's pool went up through the filter to the producer.
	ASSERT_TRUE(wait_for([&]() { return producer->groupsOffered == 1; }));

	ASSERT_EQ(roster->StartNode(producer->Node(), 0), B_OK);
	ASSERT_TRUE(consumer->WaitFor(n, 120));
	snooze(20000);
	std::vector<received_frame> frames = consumer->Frames();
	ASSERT_EQ(frames.size(), size_t(n));
	// Mistakes are added up and checked once, so a broken chain gives one failure instead of up to
	// ten thousand.
	int64 wrong = 0;
	for (int64 i = 0; i < n; i++)
		wrong += frames[i].words[0] != uint32(i) || frames[i].words[1] != 1;
	EXPECT_EQ(wrong, 0);

	// Every buffer is home again.
	int32 all = 0;
	int32 free = -1;
	consumer->OwnGroup()->CountBuffers(&all);
	// A buffer may still be on its way back when its frame has been counted, so the free count is
	// polled until it equals the total.
	ASSERT_TRUE(wait_for([&]() {
		consumer->OwnGroup()->CountFreeBuffers(&free);
		return free == all;
	}));

	EXPECT_EQ(roster->ReleaseNode(producer->Node()), B_OK);
	EXPECT_EQ(roster->ReleaseNode(filter->Node()), B_OK);
	EXPECT_EQ(roster->ReleaseNode(consumer->Node()), B_OK);
}

TEST(OfflinePull, RosterCallsFromOtherThreadsWhileFramesFlow)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	const int64 n = 3000;
	auto* producer = new FrameSource("TestProducer", 8, 4, counting_source());
	auto* consumer = new FrameSink(counting_sink(n));
	connect(roster, producer->Node(), consumer->Node());
	roster->SetRunModeNode(producer->Node(), BMediaNode::B_OFFLINE);
	roster->SetRunModeNode(consumer->Node(), BMediaNode::B_OFFLINE);
	ASSERT_EQ(roster->StartNode(producer->Node(), 0), B_OK);

	// Four threads write to it. GoogleTest checks are left to the main thread, after the run.
	std::atomic<int> failures{0};
	std::vector<std::thread> callers;
	for (int t = 0; t < 4; t++) {
		// The loop variable is captured by value because it changes while the thread runs. The
		// rest is captured by reference, so the threads must be joined before these locals go
		// away.
		callers.emplace_back([&, t]() {
			// Keeps the roster calls coming for as long as frames flow, so that lookups and
			// pulling really overlap.
			while (consumer->Frames().size() < size_t(n)) {
				int32 count = 0;
				// Even threads query the consumer's end and odd ones the producer's, so both nodes
				// are asked while they work.
				if (t % 2 == 0) {
					media_input input;
					if (roster->GetConnectedInputsFor(consumer->Node(), &input, 1, &count) != B_OK
						|| count != 1)
						failures++;
				} else {
					media_output output;
					media_format format;
					if (roster->GetConnectedOutputsFor(producer->Node(), &output, 1, &count) != B_OK
						|| count != 1 || roster->GetFormatFor(output, &format) != B_OK)
						failures++;
				}
			}
		});
	}
	// Not fatal on purpose: returning here would destroy threads that are still joinable, which
	// ends the whole program.
	EXPECT_TRUE(consumer->WaitFor(n, 120));
	for (std::thread& caller : callers)
		caller.join();
	EXPECT_EQ(failures, 0);
	std::vector<received_frame> frames = consumer->Frames();
	for (int64 i = 0; i < int64(frames.size()); i++)
		ASSERT_EQ(frames[i].words[0], uint32(i));
	EXPECT_EQ(roster->ReleaseNode(producer->Node()), B_OK);
	EXPECT_EQ(roster->ReleaseNode(consumer->Node()), B_OK);
}
