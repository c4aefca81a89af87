/*
 * Calls the media roster and the nodes with wrong, dead or busy partners and checks the exact
 * error, how soon it comes and who holds the buffers afterwards. A table of calls that take a node
 * is run against an unknown node and against one that has quit. Other tests block a node's thread
 * with a raw message, so that later work stays queued behind it until a release flag is set. The
 * roster is shared between the tests, so each puts back what it changes and releases its nodes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "tests/support/MediaKitNodes.h"
#include "platform/app/Messenger.h"
#include "platform/media/NodePort.h"

using namespace test_nodes;

namespace {

// Every call that names a node, as a table.
struct NodeCall {
	const char* name;
	// One signature for calls with different arguments, so a loop can run them all.
	std::function<status_t(BMediaRoster*, const media_node&)> call;
};

// Each lambda fills in the remaining arguments itself, which leaves the node as the thing under
// test. Output values go to locals and are dropped.
std::vector<NodeCall> node_calls()
{
	return {
		{"GetFreeInputsFor", [](BMediaRoster* r, const media_node& n) {
			 media_input in;
			 int32 count;
			 return r->GetFreeInputsFor(n, &in, 1, &count);
		 }},
		{"GetConnectedOutputsFor", [](BMediaRoster* r, const media_node& n) {
			 media_output out;
			 int32 count;
			 return r->GetConnectedOutputsFor(n, &out, 1, &count);
		 }},
		{"StartNode", [](BMediaRoster* r, const media_node& n) { return r->StartNode(n, 0); }},
		{"StopNode", [](BMediaRoster* r, const media_node& n) { return r->StopNode(n, 0); }},
		{"SeekNode", [](BMediaRoster* r, const media_node& n) { return r->SeekNode(n, 0, 0); }},
		{"RollNode", [](BMediaRoster* r, const media_node& n) { return r->RollNode(n, 0, 10); }},
		{"SetRunModeNode", [](BMediaRoster* r, const media_node& n) {
			 return r->SetRunModeNode(n, BMediaNode::B_OFFLINE);
		 }},
		{"SetTimeSourceFor", [](BMediaRoster* r, const media_node& n) {
			 // The time source comes from the roster, so of the two ids passed the first is the
			 // one in question. This call takes ids, not whole nodes.
			 media_node ts;
			 r->GetTimeSource(&ts);
			 return r->SetTimeSourceFor(n.node, ts.node);
		 }},
		{"SetRefFor", [](BMediaRoster* r, const media_node& n) {
			 bigtime_t length;
			 // An unknown node is expected to be reported here too, so it has to be looked up
			 // before the file matters.
			 return r->SetRefFor(n, entry_ref("/tmp/x"), true, &length);
		 }},
		{"GetParameterWebFor", [](BMediaRoster* r, const media_node& n) {
			 BParameterWeb* web = nullptr;
			 return r->GetParameterWebFor(n, &web);
		 }},
		{"GetLatencyFor", [](BMediaRoster* r, const media_node& n) {
			 bigtime_t latency;
			 return r->GetLatencyFor(n, &latency);
		 }},
		{"ReleaseNode", [](BMediaRoster* r, const media_node& n) { return r->ReleaseNode(n); }},
	};
}

}  // namespace

TEST(BadCalls, UnknownNodesGiveBadNode)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	media_node unknown;
	// Both the id and the port are set to a number no node has, so neither leads to a live node.
	unknown.node = 987654;
	unknown.port = 987654;
	for (const NodeCall& c : node_calls())
		EXPECT_EQ(c.call(roster, unknown), B_MEDIA_BAD_NODE) << c.name;
	media_node_id none = media_node::null.node;
	EXPECT_EQ(roster->Disconnect(none, media_source(1, 0), none, media_destination(2, 0)),
		B_MEDIA_BAD_NODE);
	media_node out;
	EXPECT_EQ(roster->GetNodeFor(987654, &out), B_MEDIA_BAD_NODE);
	// A null pointer counts as a bad value, not as a bad node.
	EXPECT_EQ(roster->UnregisterNode(nullptr), B_BAD_VALUE);
	EXPECT_EQ(roster->RegisterNode(nullptr), B_BAD_VALUE);
	EXPECT_EQ(roster->SetVideoOutput(unknown), B_MEDIA_BAD_NODE);
}

TEST(BadCalls, QuitNodeAnswersAtOnce)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	auto* node = new FrameSink(counting_sink());
	// Copied before Quit, so the calls below still name the registered node.
	media_node handle = node->Node();
	node->Quit();  // still registered, but its thread is gone
	for (const NodeCall& c : node_calls()) {
		// Left out because it should succeed even now; it is called once at the end to let go of
		// the node.
		if (std::string(c.name) == "ReleaseNode")
			continue;
		bigtime_t before = system_time();
		// Any error will do. What counts is that it comes within a second instead of after a wait
		// for a thread that no longer answers.
		EXPECT_NE(c.call(roster, handle), B_OK) << c.name;
		EXPECT_LT(system_time() - before, 1000000) << c.name;
	}
	EXPECT_EQ(roster->ReleaseNode(handle), B_OK);
}

TEST(BadCalls, ABusyNodeTimesOutInsteadOfHanging)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	// The timeout belongs to the shared roster, so it is saved here and put back below.
	bigtime_t saved = roster->Timeout();
	auto* node = new EventNode;
	// Goes in first and keeps the node's thread busy until release is set, so the start request
	// that follows cannot be handled.
	ASSERT_EQ(write_media_port(node->ControlPort(), EventNode::kBlock, nullptr, 0), B_OK);
	roster->SetTimeout(50000);
	bigtime_t before = system_time();
	EXPECT_EQ(roster->StartNode(node->Node(), 0), B_TIMED_OUT);
	EXPECT_LT(system_time() - before, 2000000);
	// Put back before StopNode, which may have to wait for the blocked message to finish and
	// should not be limited to 50 ms.
	roster->SetTimeout(saved);
	node->release = true;
	// The timed-out start was withdrawn: once the node is free it does
	// not run, and the node was never started.
	ASSERT_EQ(roster->StopNode(node->Node(), 0), B_OK);
	// Time for a start that was wrongly kept to turn up among the events.
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	for (const EventNode::Seen& seen : node->Events())
		EXPECT_NE(seen.type, BTimedEventQueue::B_START);
	EXPECT_EQ(roster->ReleaseNode(node->Node()), B_OK);
}

// A call that timed out has done nothing; one that had started when the
// time ran out is waited for and gives its own result.
TEST(BadCalls, TimedOutWorkNeverRunsAndStartedWorkIsWaitedFor)
{
	auto* node = new EventNode;
	// Gets the port behind the node, so the test can use call_on_port without the roster.
	std::shared_ptr<NodePort> port = find_port(node->ControlPort());
	ASSERT_NE(port, nullptr);
	ASSERT_EQ(write_media_port(node->ControlPort(), EventNode::kBlock, nullptr, 0), B_OK);
	// Shared and captured by copy, so the flag would still exist if the call ran after this test
	// had returned.
	auto ran = std::make_shared<std::atomic<bool>>(false);
	EXPECT_EQ(call_on_port(port, [ran]() { *ran = true; return B_OK; }, 20000), B_TIMED_OUT);
	node->release = true;
	// Queued behind the withdrawn call. Once it has returned, that call has had its turn and the
	// flag is final.
	EXPECT_EQ(call_on_port(port, []() { return B_OK; }, B_INFINITE_TIMEOUT), B_OK);
	EXPECT_FALSE(*ran);

	bigtime_t before = system_time();
	// The work takes 600 ms but the timeout is 200 ms. B_NAME_IN_USE is neither success nor a
	// timeout, so getting it proves that the result came from the work.
	EXPECT_EQ(call_on_port(port, []() {
		std::this_thread::sleep_for(std::chrono::milliseconds(600));
		return B_NAME_IN_USE;
	}, 200000), B_NAME_IN_USE);
	EXPECT_GE(system_time() - before, 600000);
	EXPECT_EQ(BMediaRoster::Roster()->ReleaseNode(node->Node()), B_OK);
}

TEST(BadCalls, WrongSourcesAndDestinations)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	auto* producer = new FrameSource("TestProducer", 8, 4, counting_source());
	auto* consumer = new FrameSink(counting_sink());
	media_format format = video_format();
	// A valid pair of ends. Each call below spoils one argument and keeps the others good, so the
	// error names the spoiled one.
	media_source goodSource = producer->Output().source;
	media_destination goodDestination = consumer->Input().destination;

	EXPECT_EQ(roster->Connect(media_source::null, goodDestination, &format, nullptr, nullptr),
		B_MEDIA_BAD_SOURCE);
	EXPECT_EQ(roster->Connect(goodSource, media_destination(424242, 0), &format, nullptr, nullptr),
		B_MEDIA_BAD_DESTINATION);
	// A consumer's port is no source, a producer's no destination.
	EXPECT_EQ(roster->Connect(media_source(consumer->ControlPort(), 0), goodDestination, &format,
		nullptr, nullptr), B_MEDIA_BAD_SOURCE);
	EXPECT_EQ(roster->Connect(goodSource, media_destination(producer->ControlPort(), 0), &format,
		nullptr, nullptr), B_MEDIA_BAD_DESTINATION);
	// The right port but an id the nodes do not have.
	EXPECT_EQ(roster->Connect(media_source(producer->ControlPort(), 5), goodDestination, &format,
		nullptr, nullptr), B_MEDIA_BAD_SOURCE);
	EXPECT_EQ(roster->Connect(goodSource, media_destination(consumer->ControlPort(), 5), &format,
		nullptr, nullptr), B_MEDIA_BAD_DESTINATION);
	EXPECT_EQ(roster->Connect(goodSource, goodDestination, nullptr, nullptr, nullptr),
		B_BAD_VALUE);

	// The ends are checked before the connection: a wrong end gives its own error, though nothing
	// is connected, and the right pair gives B_MEDIA_NOT_CONNECTED.
	EXPECT_EQ(roster->Disconnect(producer->ID(), media_source(consumer->ControlPort(), 0),
		consumer->ID(), goodDestination), B_MEDIA_BAD_SOURCE);
	EXPECT_EQ(roster->Disconnect(producer->ID(), goodSource, consumer->ID(),
		media_destination(producer->ControlPort(), 0)), B_MEDIA_BAD_DESTINATION);
	EXPECT_EQ(roster->Disconnect(producer->ID(), goodSource, consumer->ID(), goodDestination),
		B_MEDIA_NOT_CONNECTED);

	media_output output;
	// No node has this port. The input further down is left as constructed, and its destination is
	// refused as well.
	output.source = media_source(555555, 0);
	EXPECT_EQ(roster->GetFormatFor(output, &format), B_MEDIA_BAD_SOURCE);
	media_input input;
	EXPECT_EQ(roster->GetFormatFor(input, &format), B_MEDIA_BAD_DESTINATION);

	// The producer has no inputs, the consumer no outputs.
	int32 count;
	media_input inputs[1];
	EXPECT_EQ(roster->GetFreeInputsFor(producer->Node(), inputs, 1, &count), B_MEDIA_BAD_NODE);
	// The node is right this time; the missing count pointer is what is refused.
	EXPECT_EQ(roster->GetFreeInputsFor(consumer->Node(), inputs, 1, nullptr), B_BAD_VALUE);

	EXPECT_EQ(roster->ReleaseNode(producer->Node()), B_OK);
	EXPECT_EQ(roster->ReleaseNode(consumer->Node()), B_OK);
}

TEST(BadCalls, SendingToNowhereLeavesTheBufferWithTheCaller)
{
	auto* producer = new FrameSource("TestProducer", 8, 4, counting_source());
	// With a single buffer, the free count tells who has it: 0 while lent, 1 once it is back.
	BBufferGroup group(64, 1);
	BBuffer* buffer = group.RequestBuffer(64, 0);
	ASSERT_NE(buffer, nullptr);
	EXPECT_EQ(producer->SendBuffer(buffer, producer->Output().source, media_destination::null),
		B_MEDIA_BAD_DESTINATION);
	// Buffer and destination are both bad here, and the buffer is reported.
	EXPECT_EQ(producer->SendBuffer(nullptr, media_destination::null), B_BAD_VALUE);
	EXPECT_EQ(producer->SendDataStatus(B_DATA_AVAILABLE, media_destination(777777, 0), 0),
		B_MEDIA_BAD_DESTINATION);
	bigtime_t latency;
	EXPECT_EQ(producer->FindLatencyFor(media_destination::null, &latency, nullptr),
		B_MEDIA_BAD_DESTINATION);
	// Still 0 after the failed send: the buffer was not recycled, so the caller has to do it.
	int32 free = -1;
	group.CountFreeBuffers(&free);
	EXPECT_EQ(free, 0);
	buffer->Recycle();
	group.CountFreeBuffers(&free);
	EXPECT_EQ(free, 1);

	auto* consumer = new FrameSink(counting_sink());
	// A bare 0 could also be taken as a null pointer; the cast selects the overload with a time.
	EXPECT_EQ(consumer->RequestAdditionalBuffer(media_source::null, bigtime_t(0)),
		B_MEDIA_BAD_SOURCE);
	int32 tag;
	// The source names the consumer's own port, which cannot send.
	EXPECT_EQ(consumer->SetOutputBuffersFor(media_source(consumer->ControlPort(), 0),
		consumer->Input().destination, &group, nullptr, &tag), B_MEDIA_BAD_SOURCE);
	// A static call, so it works without a consumer object.
	EXPECT_EQ(BBufferConsumer::NotifyLateProducer(media_source::null, 10, 0), B_MEDIA_BAD_SOURCE);

	BMediaRoster::Roster()->ReleaseNode(producer->Node());
	BMediaRoster::Roster()->ReleaseNode(consumer->Node());
}

namespace {

// A consumer whose thread a raw message can hold up.
class BlockingConsumer : public BBufferConsumer, public BMediaEventLooper {
public:
	// BMediaNode is a virtual base, so this class has to construct it itself. The node registers
	// here and is ready for use once built.
	BlockingConsumer() : BMediaNode("BlockingConsumer"), BBufferConsumer(B_MEDIA_RAW_VIDEO)
	{
		BMediaRoster::Roster()->RegisterNode(this);
	}
	~BlockingConsumer() override
	{
		// Stops the thread first, while the overrides and members it uses still exist.
		Quit();
		BMediaRoster::Roster()->UnregisterNode(this);
	}
	status_t HandleMessage(int32, const void*, size_t) override
	{
		// While this loop runs the node's thread handles nothing else, so buffers sent meanwhile
		// stay queued.
		while (!release)
			snooze(1000);
		return B_OK;
	}
	void BufferReceived(BBuffer* buffer) override
	{
		// A received buffer is recycled just as a dropped one would be, so the free count cannot
		// tell the two apart. This counter can.
		received++;
		buffer->Recycle();
	}
	void HandleEvent(const media_timed_event*, bigtime_t, bool) override {}

	// Set by another thread while the node's thread polls it, hence atomic.
	std::atomic<bool> release{false};
	std::atomic<int32> received{0};
};

}  // namespace

TEST(BadCalls, BuffersQueuedForAQuittingNodeAreRecycled)
{
	auto* sender = new FrameSource("TestProducer", 8, 4, counting_source());
	auto* consumer = new BlockingConsumer;
	media_destination destination(consumer->ControlPort(), 0);
	BBufferGroup group(64, 3);
	// Sent before the buffers, so the thread is held up by the time they arrive.
	ASSERT_EQ(write_media_port(consumer->ControlPort(), 1, nullptr, 0), B_OK);
	// Takes all three buffers. B_OK means just that each was queued, and from then on the sender
	// must not recycle it.
	for (int i = 0; i < 3; i++) {
		BBuffer* buffer = group.RequestBuffer(64, 0);
		ASSERT_NE(buffer, nullptr);
		EXPECT_EQ(sender->SendBuffer(buffer, destination), B_OK);
	}
	// Quit blocks this thread until the hook returns, so another one has to open it. The 50 ms let
	// Quit begin while the buffers are still queued.
	std::thread opener([&]() {
		snooze(50000);
		consumer->release = true;
	});
	consumer->Quit();  // waits for the held-up hook; the queued buffers are dropped
	opener.join();
	EXPECT_EQ(consumer->received, 0);
	int32 free = 0;
	group.CountFreeBuffers(&free);
	EXPECT_EQ(free, 3);

	// After the quit a send is refused and the buffer stays with the caller, which recycles it.
	BBuffer* buffer = group.RequestBuffer(64, 0);
	EXPECT_EQ(sender->SendBuffer(buffer, destination), B_MEDIA_BAD_DESTINATION);
	buffer->Recycle();

	BMediaRoster::Roster()->ReleaseNode(sender->Node());
	BMediaRoster::Roster()->ReleaseNode(consumer->Node());
}

TEST(BadCalls, NoVideoOutputUntilOneIsSet)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	media_node output;
	// Holds only if no earlier test left an output set in the shared roster.
	EXPECT_EQ(roster->GetVideoOutput(&output), B_NAME_NOT_FOUND);
	auto* consumer = new FrameSink(counting_sink());
	auto* producer = new FrameSource("TestProducer", 8, 4, counting_source());
	EXPECT_EQ(roster->SetVideoOutput(producer->Node()), B_MEDIA_BAD_NODE);  // not a consumer
	ASSERT_EQ(roster->SetVideoOutput(consumer->Node()), B_OK);
	ASSERT_EQ(roster->GetVideoOutput(&output), B_OK);
	EXPECT_EQ(output.node, consumer->ID());
	EXPECT_EQ(roster->ReleaseNode(output), B_OK);  // the reference GetVideoOutput gave
	EXPECT_EQ(roster->ReleaseNode(consumer->Node()), B_OK);
	// The consumer was released twice, for the reference from GetVideoOutput and for the test's
	// own. With the last one gone the roster forgets the output.
	EXPECT_EQ(roster->GetVideoOutput(&output), B_NAME_NOT_FOUND);
	EXPECT_EQ(roster->ReleaseNode(producer->Node()), B_OK);
}

TEST(BadCalls, WatchingNeedsAValidMessengerAndNode)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	// Has no target, so there would be nowhere to send notices.
	BMessenger nowhere;
	EXPECT_EQ(roster->StartWatching(nowhere), B_BAD_VALUE);
	auto* notices = new NoticeLooper;
	// A working messenger, which leaves the node as the cause of the first error. No watch was
	// begun, so stopping one fails too.
	BMessenger messenger(nullptr, notices);
	media_node unknown;
	unknown.node = 4242;
	EXPECT_EQ(roster->StartWatching(messenger, unknown, B_MEDIA_NODE_STOPPED), B_MEDIA_BAD_NODE);
	EXPECT_EQ(roster->StopWatching(messenger), B_BAD_VALUE);
	notices->Close();
}
