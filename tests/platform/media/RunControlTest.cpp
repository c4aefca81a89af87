/*
 * Checks when a node handles start, stop and seek, in offline and in real-time mode, and what it
 * reports to watchers. Requests go through the roster into the node's event queue; the node
 * records each event it handles, and the looper collects its stop notices. In offline mode the
 * tests move time by hand with SetOfflineTime. Short pauses before a check give unwanted events
 * the chance to appear.
 */
#include <gtest/gtest.h>

#include "tests/support/MediaKitNodes.h"
#include "platform/app/Messenger.h"
#include "platform/media/TimeSource.h"

using namespace test_nodes;

namespace {

// Supplies a node that records its events and a looper that watches for its stop notices.
struct Watched : public ::testing::Test {
	void SetUp() override
	{
		roster = BMediaRoster::Roster();
		node = new EventNode;
		notices = new NoticeLooper;
		messenger = BMessenger(nullptr, notices);
		// Subscribed before a test can start the node, so the first stop is not missed.
		ASSERT_EQ(roster->StartWatching(messenger, node->Node(), B_MEDIA_NODE_STOPPED), B_OK);
	}
	void TearDown() override
	{
		// Watching ends before the node and the looper go away, so no notice is sent to a closed
		// looper.
		roster->StopWatching(messenger);
		if (node != nullptr)
			roster->ReleaseNode(node->Node());
		notices->Close();
	}

	// Reduces the recorded events to their types, which lets a test compare a whole sequence at
	// once.
	std::vector<int32> Types()
	{
		std::vector<int32> types;
		for (const EventNode::Seen& seen : node->Events())
			types.push_back(seen.type);
		return types;
	}

	BMediaRoster* roster = nullptr;
	EventNode* node = nullptr;
	NoticeLooper* notices = nullptr;
	BMessenger messenger;
};

constexpr int32 kStart = BTimedEventQueue::B_START;
constexpr int32 kStop = BTimedEventQueue::B_STOP;
constexpr int32 kSeek = BTimedEventQueue::B_SEEK;

}  // namespace

TEST_F(Watched, OfflineRollSeeksStartsThenStopsAtTheOfflineTime)
{
	ASSERT_EQ(roster->SetRunModeNode(node->Node(), BMediaNode::B_OFFLINE), B_OK);
	// Start at 1000, stop at 5000, media time 300: one call that puts three events into the queue.
	ASSERT_EQ(roster->RollNode(node->Node(), 1000, 5000, 300), B_OK);
	// The start lies after the offline time (0): it is handled at once,
	// with the seek queued before it.
	ASSERT_TRUE(wait_for([&]() { return node->Events().size() >= 2; }));
	// Time for the stop to show up wrongly; only two events may have been handled after it.
	snooze(30000);
	std::vector<EventNode::Seen> events = node->Events();
	ASSERT_EQ(events.size(), 2u);
	EXPECT_EQ(events[0].type, kSeek);
	EXPECT_EQ(events[0].time, 1000);
	EXPECT_EQ(events[0].bigdata, 300);
	EXPECT_EQ(events[1].type, kStart);
	EXPECT_TRUE(events[0].onThread && events[1].onThread);
	EXPECT_EQ(node->RunState(), BMediaEventLooper::B_STARTED);
	// Handling the start moved the offline time from 0 to 1000.
	EXPECT_EQ(node->OfflineTime(), 1000);
	EXPECT_EQ(notices->CountOf(B_MEDIA_NODE_STOPPED), 0u);

	// The stop waits for the offline time.
	node->SetOfflineTime(4999);
	snooze(30000);
	EXPECT_EQ(node->Events().size(), 2u);
	node->SetOfflineTime(5000);
	ASSERT_TRUE(notices->WaitForCount(B_MEDIA_NODE_STOPPED, 1));
	EXPECT_EQ(Types(), (std::vector<int32>{kSeek, kStart, kStop}));
	EXPECT_EQ(node->RunState(), BMediaEventLooper::B_STOPPED);
	BMessage notice = notices->Messages()[0];
	int32 id = -1;
	int64 when = -1;
	EXPECT_EQ(notice.FindInt32("be:node_id", &id), B_OK);
	EXPECT_EQ(notice.FindInt64("be:performance_time", &when), B_OK);
	EXPECT_EQ(id, node->ID());
	// The notice carries the time the stop was meant for.
	EXPECT_EQ(when, 5000);

	// No media time: no seek. A zero-length roll stops at once.
	ASSERT_EQ(roster->RollNode(node->Node(), 5000, 5000), B_OK);
	ASSERT_TRUE(notices->WaitForCount(B_MEDIA_NODE_STOPPED, 2));
	snooze(30000);
	EXPECT_EQ(Types(), (std::vector<int32>{kSeek, kStart, kStop, kStart, kStop}));
	EXPECT_EQ(notices->CountOf(B_MEDIA_NODE_STOPPED), 2u);
}

TEST_F(Watched, AStaleStopIsHandledBeforeTheNextStart)
{
	ASSERT_EQ(roster->SetRunModeNode(node->Node(), BMediaNode::B_OFFLINE), B_OK);
	// Nothing moves the offline time to 20000: that stop stays queued ...
	ASSERT_EQ(roster->RollNode(node->Node(), 10000, 20000), B_OK);
	ASSERT_TRUE(wait_for([&]() { return node->Events().size() >= 1; }));
	// ... until the next roll starts at 20000.
	ASSERT_EQ(roster->RollNode(node->Node(), 20000, 30000), B_OK);
	ASSERT_TRUE(notices->WaitForCount(B_MEDIA_NODE_STOPPED, 1));
	ASSERT_TRUE(wait_for([&]() { return node->Events().size() >= 3; }));
	snooze(30000);
	EXPECT_EQ(Types(), (std::vector<int32>{kStart, kStop, kStart}));
	EXPECT_EQ(node->RunState(), BMediaEventLooper::B_STARTED);
	// The second run's stop at 30000 is still waiting, so there is just one notice.
	EXPECT_EQ(notices->CountOf(B_MEDIA_NODE_STOPPED), 1u);
}

TEST_F(Watched, SeparateStartStopAndSeekCalls)
{
	ASSERT_EQ(roster->SetRunModeNode(node->Node(), BMediaNode::B_OFFLINE), B_OK);
	// All three requests carry time 0, so they are handled in the order of the calls.
	ASSERT_EQ(roster->SeekNode(node->Node(), 777, 0), B_OK);
	ASSERT_EQ(roster->StartNode(node->Node(), 0), B_OK);
	ASSERT_EQ(roster->StopNode(node->Node(), 0, true), B_OK);
	ASSERT_TRUE(notices->WaitForCount(B_MEDIA_NODE_STOPPED, 1));
	EXPECT_EQ(Types(), (std::vector<int32>{kSeek, kStart, kStop}));
	EXPECT_EQ(node->Events()[0].bigdata, 777);
}

TEST_F(Watched, RealTimeEventsWaitForTheirTime)
{
	// Real-time mode is the default.
	EXPECT_NE(node->RunMode(), BMediaNode::B_OFFLINE);
	// The start lies 60 ms ahead and the stop 20 ms after it, so handling them on arrival would be
	// clearly too early.
	bigtime_t at = node->TimeSource()->Now() + 60000;
	ASSERT_EQ(roster->RollNode(node->Node(), at, at + 20000), B_OK);
	ASSERT_TRUE(notices->WaitForCount(B_MEDIA_NODE_STOPPED, 1));
	// The roll gave no media time, hence no seek.
	EXPECT_EQ(Types(), (std::vector<int32>{kStart, kStop}));
	// Handled no earlier than the time less the scheduling latency.
	EXPECT_GE(node->handledAt, at + 20000 - node->SchedulingLatency() - node->EventLatency());
}

TEST_F(Watched, RawPortMessagesReachHandleMessage)
{
	// Unknown codes end in HandleBadMessage; the node goes on.
	EXPECT_EQ(write_media_port(node->ControlPort(), 'abcd', "x", 1), B_OK);
	// A port that does not exist is reported to the sender.
	EXPECT_EQ(write_media_port(-5, 'abcd', nullptr, 0), B_BAD_PORT_ID);
	// Starting and stopping after the unknown message proves that the node's thread is still
	// serving its port.
	ASSERT_EQ(roster->StartNode(node->Node(), 0), B_OK);
	ASSERT_EQ(roster->StopNode(node->Node(), 0), B_OK);
	EXPECT_TRUE(notices->WaitForCount(B_MEDIA_NODE_STOPPED, 1));
}

TEST(TimeSource, SystemClock)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	media_node timeSource;
	ASSERT_EQ(roster->GetTimeSource(&timeSource), B_OK);
	media_node system;
	ASSERT_EQ(roster->GetSystemTimeSource(&system), B_OK);
	EXPECT_EQ(timeSource.node, system.node);
	EXPECT_TRUE(system.kind & B_TIME_SOURCE);

	auto* node = new EventNode;
	// A new node has a time source without anyone setting one.
	BTimeSource* source = node->TimeSource();
	ASSERT_NE(source, nullptr);
	EXPECT_EQ(source->ID(), system.node);
	// Taken before and after Now, so the reading must lie between two readings of the real-time
	// clock.
	bigtime_t before = BTimeSource::RealTime();
	bigtime_t now = source->Now();
	EXPECT_GE(now, before);
	EXPECT_LE(now, BTimeSource::RealTime());
	// For the system clock, performance time and real time are the same.
	EXPECT_EQ(source->PerformanceTimeFor(123456), 123456);
	// The latency is taken off: 200000 - 40000 = 160000.
	EXPECT_EQ(source->RealTimeFor(200000, 40000), 160000);
	EXPECT_EQ(roster->SetTimeSourceFor(node->ID(), system.node), B_OK);
	EXPECT_EQ(roster->SetTimeSourceFor(node->ID(), 9999), B_MEDIA_BAD_NODE);
	EXPECT_EQ(roster->MakeTimeSourceFor(node->Node()), source);
	EXPECT_EQ(roster->ReleaseNode(node->Node()), B_OK);
}

TEST_F(Watched, AnOfflineStartMovesTheOfflineTimeToTheStart)
{
	ASSERT_EQ(roster->SetRunModeNode(node->Node(), BMediaNode::B_OFFLINE), B_OK);
	// Puts the offline time beyond the coming start, as after an earlier run.
	node->SetOfflineTime(9000);
	ASSERT_EQ(roster->RollNode(node->Node(), 5000, 5000), B_OK);
	ASSERT_TRUE(notices->WaitForCount(B_MEDIA_NODE_STOPPED, 1));
	EXPECT_EQ(Types(), (std::vector<int32>{kStart, kStop}));
	// Restarted at 5000: it works from there, not from where it had got to.
	EXPECT_EQ(node->OfflineTime(), 5000);
}
