/*
 * Checks how the roster connects, disconnects and releases a producing and a consuming node. The
 * Pair fixture builds one of each, and both write their hook calls to one shared log, so a test
 * acts through the roster and then compares which hooks ran and in what order. ConnectThem looks
 * up the free ends and joins them. Effects that reach a node on its own thread are polled for with
 * wait_for. A test that releases a node for good must null the fixture's pointer, because TearDown
 * releases whatever is still set.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/MediaKitNodes.h"
#include "platform/media/NodePort.h"

using namespace test_nodes;

namespace {

// GoogleTest builds a new Pair for each test, so the nodes and the log start fresh, while the
// roster is the same object that other tests use. Settings changed on the roster must therefore be
// put back.
struct Pair : public ::testing::Test {
	void SetUp() override
	{
		roster = BMediaRoster::Roster();
		producer = NewProducer();
		consumer = new FrameSink(LoggingSink(false));
	}
	void TearDown() override
	{
		// Released nodes are gone; the others are deleted here.
		if (producer != nullptr) {
			// Expecting B_OK also proves that the test left the node registered with the roster.
			EXPECT_EQ(roster->ReleaseNode(producer->Node()), B_OK);
		}
		if (consumer != nullptr) {
			EXPECT_EQ(roster->ReleaseNode(consumer->Node()), B_OK);
		}
	}

	// Finds one free output and one free input and connects them. It uses EXPECT rather than
	// ASSERT because a fatal assertion cannot be used in a function that returns a value; a failed
	// lookup is reported and Connect is still tried. The format is both request and result:
	// wildcards in it come back filled in.
	status_t ConnectThem(media_format* format, media_output* outOutput, media_input* outInput)
	{
		media_output output;
		media_input input;
		int32 count = 0;
		EXPECT_EQ(roster->GetFreeOutputsFor(producer->Node(), &output, 1, &count), B_OK);
		EXPECT_EQ(count, 1);
		// The type argument limits the search to raw video inputs, whatever format the caller is
		// about to ask for. An audio request thus still finds both ends and is turned down by
		// Connect itself.
		EXPECT_EQ(roster->GetFreeInputsFor(consumer->Node(), &input, 1, &count,
			B_MEDIA_RAW_VIDEO), B_OK);
		EXPECT_EQ(count, 1);
		return roster->Connect(output.source, input.destination, format, outOutput, outInput);
	}

	// Kept apart from SetUp so that a test which has released its producer can make another one
	// with the same settings.
	FrameSource* NewProducer()
	{
		// The node gets the address of the log, so the log must outlive it. TearDown releases the
		// nodes before the fixture's members are destroyed.
		source_options options = counting_source(&log);
		options.output_name = "test output";
		return new FrameSource("TestProducer", 8, 4, options);
	}
	sink_options LoggingSink(bool ownBuffers)
	{
		sink_options options = counting_sink();
		options.log = &log;
		// An arbitrary value that is easy to recognise: it has to turn up again as the producer's
		// foundLatency after connecting.
		options.latency = 1234;
		options.own_buffers = ownBuffers;
		options.input_name = "test input";
		return options;
	}

	BMediaRoster* roster = nullptr;
	CallLog log;
	// Null means that the test has already released the node and TearDown must leave it alone.
	FrameSource* producer = nullptr;
	FrameSink* consumer = nullptr;
};

}  // namespace

TEST_F(Pair, RegistrationRunsNodeRegisteredOnTheNodeThread)
{
	// SetUp never registers the nodes explicitly, so constructing them must have done it,
	// including the run of the registration hook on the node's own thread.
	EXPECT_TRUE(producer->registeredOnThread);
	EXPECT_GT(producer->ID(), 0);
	EXPECT_NE(producer->ID(), consumer->ID());
	media_node node = producer->Node();
	EXPECT_EQ(node.port, producer->ControlPort());
	EXPECT_TRUE(node.kind & B_BUFFER_PRODUCER);
	EXPECT_FALSE(node.kind & B_BUFFER_CONSUMER);
	live_node_info info;
	ASSERT_EQ(roster->GetLiveNodeInfo(node, &info), B_OK);
	EXPECT_STREQ(info.name, "TestProducer");
	// A second registration is refused instead of giving the node another ID.
	EXPECT_EQ(roster->RegisterNode(producer), B_MEDIA_NODE_ALREADY_EXISTS);
}

TEST_F(Pair, ConnectNegotiatesInTheHookOrder)
{
	media_format format;  // all wildcards
	media_output output;
	media_input input;
	ASSERT_EQ(ConnectThem(&format, &output, &input), B_OK);

	// The producer proposes before the consumer is asked, and the consumer is connected before the
	// producer gets its final Connect call. The latency query comes last because the producer
	// makes it from within that call, when the consumer's end already exists.
	std::vector<std::string> expected = {"producer:FormatProposal", "consumer:AcceptFormat",
		"producer:PrepareToConnect", "consumer:Connected", "producer:Connect",
		"consumer:GetLatencyFor"};
	EXPECT_EQ(log.Entries(), expected);
	EXPECT_EQ(producer->foundLatency, 1234);

	// The producer's proposal filled in the format; the consumer kept it.
	EXPECT_EQ(format.type, B_MEDIA_RAW_VIDEO);
	EXPECT_EQ(format.Width(), 8u);
	EXPECT_EQ(format.Height(), 4u);
	EXPECT_EQ(output.source, producer->Output().source);
	EXPECT_EQ(output.destination, input.destination);
	EXPECT_STREQ(output.name, "test output");
	EXPECT_EQ(input.source, output.source);
	EXPECT_STREQ(input.name, "test input");

	// Starting at -1 shows that the roster really writes 0 when nothing is free.
	int32 count = -1;
	media_output outputs[2];
	media_input inputs[2];
	EXPECT_EQ(roster->GetFreeOutputsFor(producer->Node(), outputs, 2, &count), B_OK);
	EXPECT_EQ(count, 0);
	EXPECT_EQ(roster->GetConnectedOutputsFor(producer->Node(), outputs, 2, &count), B_OK);
	// Fatal, since the next check reads the first array element, which is filled only if a
	// connection was found.
	ASSERT_EQ(count, 1);
	EXPECT_EQ(outputs[0].destination, input.destination);
	EXPECT_EQ(roster->GetConnectedInputsFor(consumer->Node(), inputs, 2, &count), B_OK);
	ASSERT_EQ(count, 1);
	EXPECT_EQ(inputs[0].source, output.source);

	// Asking by output and asking by input must both give the format that Connect returned.
	media_format current;
	EXPECT_EQ(roster->GetFormatFor(output, &current), B_OK);
	EXPECT_TRUE(current == format);
	EXPECT_EQ(roster->GetFormatFor(input, &current), B_OK);
	EXPECT_TRUE(current == format);

	// Drops the negotiation entries so that the comparison below sees the disconnect hooks alone.
	log.Clear();
	EXPECT_EQ(roster->Disconnect(producer->ID(), output.source, consumer->ID(),
		input.destination), B_OK);
	// The sending side is told first, then the receiving side.
	std::vector<std::string> disconnect = {"producer:Disconnect", "consumer:Disconnected"};
	EXPECT_EQ(log.Entries(), disconnect);
	EXPECT_EQ(roster->GetFreeOutputsFor(producer->Node(), outputs, 2, &count), B_OK);
	EXPECT_EQ(count, 1);
	EXPECT_EQ(roster->GetFreeInputsFor(consumer->Node(), inputs, 2, &count), B_OK);
	EXPECT_EQ(count, 1);
	// Again: the roster has no such connection any more.
	EXPECT_EQ(roster->Disconnect(producer->ID(), output.source, consumer->ID(),
		input.destination), B_MEDIA_NOT_CONNECTED);
}

TEST_F(Pair, RefusedFormatLeavesBothSidesFree)
{
	media_format audio;
	audio.type = B_MEDIA_RAW_AUDIO;
	// The null results show that a caller may ignore the connected output and input.
	EXPECT_EQ(ConnectThem(&audio, nullptr, nullptr), B_MEDIA_BAD_FORMAT);
	int32 count = 0;
	media_output output;
	EXPECT_EQ(roster->GetFreeOutputsFor(producer->Node(), &output, 1, &count), B_OK);
	EXPECT_EQ(count, 1);
	// The type filter hides inputs of another type.
	media_input input;
	EXPECT_EQ(roster->GetFreeInputsFor(consumer->Node(), &input, 1, &count, B_MEDIA_RAW_AUDIO),
		B_OK);
	EXPECT_EQ(count, 0);
}

TEST_F(Pair, FailedConnectedIsPassedToTheProducer)
{
	// Makes the consumer fail after the format has been agreed, the latest point at which it can
	// still turn the connection down.
	consumer->refuseConnection = true;
	media_format format = video_format();
	EXPECT_EQ(ConnectThem(&format, nullptr, nullptr), B_ERROR);
	std::vector<std::string> entries = log.Entries();
	// Calling back() on an empty vector is undefined, so the test must stop here if nothing was
	// logged.
	ASSERT_FALSE(entries.empty());
	// The producer had already been through PrepareToConnect. It has to hear of the failure, or it
	// would go on holding its output for a connection that never came about.
	EXPECT_EQ(entries.back(), "producer:Connect(error)");
	int32 count = 0;
	media_output output;
	EXPECT_EQ(roster->GetFreeOutputsFor(producer->Node(), &output, 1, &count), B_OK);
	EXPECT_EQ(count, 1);
}

TEST_F(Pair, ConsumerBuffersAreHandedUpstream)
{
	delete consumer;  // replaced by one that brings its own buffers
	consumer = new FrameSink(LoggingSink(true));
	media_format format = video_format(16, 2);
	ASSERT_EQ(ConnectThem(&format, nullptr, nullptr), B_OK);
	// The outcome of handing over the buffers arrives asynchronously, so it may still be open when
	// Connect returns.
	ASSERT_TRUE(wait_for([&]() { return consumer->completedStatus == B_OK; }));
	EXPECT_EQ(producer->groupsOffered, 1);
}

TEST_F(Pair, ReleasingANodeBreaksItsConnections)
{
	media_format format = video_format();
	media_output output;
	media_input input;
	ASSERT_EQ(ConnectThem(&format, &output, &input), B_OK);
	// Without this, entries from connecting would be mixed with those caused by the release.
	log.Clear();
	ASSERT_EQ(roster->ReleaseNode(producer->Node()), B_OK);
	// The release dropped the last reference, so the pointer is dangling and TearDown must not use
	// it.
	producer = nullptr;
	// The consumer hears of it on its own thread.
	ASSERT_TRUE(wait_for([&]() {
		int32 count = 0;
		media_input free;
		roster->GetFreeInputsFor(consumer->Node(), &free, 1, &count);
		return count == 1;
	}));
	std::vector<std::string> entries = log.Entries();
	// Only the presence of both entries is checked, not their order.
	EXPECT_NE(std::find(entries.begin(), entries.end(), "producer:Disconnect"), entries.end());
	EXPECT_NE(std::find(entries.begin(), entries.end(), "consumer:Disconnected"), entries.end());
}

// Releasing a node whose thread is busy past the roster's wait, or whose
// thread is gone, still runs its own disconnect hook, and the other end
// hears of it: nothing of the connection is left behind.
TEST_F(Pair, ReleasingABusyOrThreadlessNodeDisconnectsIt)
{
	// The first round uses the producer from SetUp. Each round releases its producer, so the
	// second round has to make a new one, while the consumer stays and must be free again for the
	// next connection.
	for (const char* state : {"busy", "no thread"}) {
		SCOPED_TRACE(state);
		if (producer == nullptr)
			producer = NewProducer();
		media_format format = video_format();
		ASSERT_EQ(ConnectThem(&format, nullptr, nullptr), B_OK);
		log.Clear();
		bigtime_t saved = roster->Timeout();
		// The roster now waits 20 ms, well below the 200 ms for which the node's thread is kept
		// busy, so the release is certain to run into its timeout.
		roster->SetTimeout(20000);
		std::thread blocker;
		// Shared ownership keeps the flag valid for the test, the blocker thread and the function
		// that runs on the node's thread, whichever finishes last.
		auto began = std::make_shared<std::atomic<bool>>(false);
		if (std::string(state) == "busy") {
			// Holding the port by shared pointer lets the blocker finish its call even after the
			// node has been released.
			std::shared_ptr<NodePort> port = find_port(producer->ControlPort());
			// The call waits for the sleeping function, so it is made from a second thread and the
			// test stays free to release the node meanwhile.
			blocker = std::thread([port, began]() {
				call_on_port(port, [began]() {
					*began = true;
					std::this_thread::sleep_for(std::chrono::milliseconds(200));
					return B_OK;
				}, B_INFINITE_TIMEOUT);
			});
			// The release may only begin once the node's thread is inside the sleep; otherwise it
			// could be served first and the busy case would not be tested.
			ASSERT_TRUE(wait_for([&]() { return began->load(); }));
		} else {
			producer->Quit();
		}
		bigtime_t before = system_time();
		EXPECT_EQ(roster->ReleaseNode(producer->Node()), B_OK);
		// The limit is two seconds, far above the 20 ms timeout and the 200 ms sleep. It catches a
		// release that hangs, not one that is merely slow.
		EXPECT_LT(system_time() - before, 2000000);
		producer = nullptr;
		// Later tests use the same roster and would otherwise inherit the short timeout.
		roster->SetTimeout(saved);
		if (blocker.joinable())
			blocker.join();
		ASSERT_TRUE(wait_for([&]() {
			int32 count = 0;
			media_input free;
			roster->GetFreeInputsFor(consumer->Node(), &free, 1, &count);
			return count == 1;
		}));
		// Without its thread, the node's hook runs on the releasing thread.
		std::string hook = std::string("producer:Disconnect")
			+ (std::string(state) == "busy" ? "" : "!off-thread");
		std::vector<std::string> entries = log.Entries();
		EXPECT_NE(std::find(entries.begin(), entries.end(), hook), entries.end());
		EXPECT_NE(std::find(entries.begin(), entries.end(), "consumer:Disconnected"), entries.end());
	}
}

TEST_F(Pair, ReferencesKeepANodeAlive)
{
	media_node node;
	// Looking the node up this way takes a second reference, on top of the one from its creation.
	ASSERT_EQ(roster->GetNodeFor(consumer->ID(), &node), B_OK);
	// Saved now because the consumer cannot be asked for its ID once it is deleted.
	media_node_id id = consumer->ID();
	EXPECT_EQ(roster->ReleaseNode(node), B_OK);  // one reference left
	// NodeFor takes no reference of its own: the very next release still deletes the node.
	EXPECT_EQ(roster->NodeFor(id), consumer);
	EXPECT_EQ(roster->ReleaseNode(node), B_OK);  // deleted
	consumer = nullptr;
	EXPECT_EQ(roster->NodeFor(id), nullptr);
	EXPECT_EQ(roster->ReleaseNode(node), B_MEDIA_BAD_NODE);
}
