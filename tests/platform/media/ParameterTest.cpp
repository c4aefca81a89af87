/*
 * Follows a node's parameters from the roster to a caller's copy of its web and back. Values set
 * through the copy reach the node, come back as notices to a watching looper and can be read
 * again. The web copy belongs to the caller and may outlive the node, whose parameters then report
 * an error. Setting a value is asynchronous, so the tests wait for notices or read the value back
 * before they judge the result.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/MediaKitNodes.h"
#include "platform/app/Messenger.h"

using namespace test_nodes;

TEST(Parameters, WebCopyAndValueRoundTripWithNotices)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	auto* node = new ParamNode;
	auto* notices = new NoticeLooper;
	BMessenger messenger(nullptr, notices);
	// Watching has to start before the first value is set, or its notice would be missed.
	ASSERT_EQ(roster->StartWatching(messenger, node->Node(), B_MEDIA_NEW_PARAMETER_VALUE), B_OK);

	BParameterWeb* raw = nullptr;
	ASSERT_EQ(roster->GetParameterWebFor(node->Node(), &raw), B_OK);
	// The caller owns the returned web, and this deletes it on each way out of the test.
	std::unique_ptr<BParameterWeb> web(raw);
	ASSERT_NE(web.get(), node->Web());  // a copy
	EXPECT_EQ(web->Node().node, node->ID());
	ASSERT_EQ(web->CountGroups(), 1);
	BParameterGroup* group = web->GroupAt(0);
	EXPECT_STREQ(group->Name(), "ParamNode");
	ASSERT_EQ(group->CountParameters(), 2);
	EXPECT_EQ(web->CountParameters(), 2);
	// An index one past the end gives null, so callers can loop until then.
	EXPECT_EQ(group->ParameterAt(2), nullptr);

	// The cast is unchecked; the type comparison right after it is what justifies it.
	auto* gain = static_cast<BContinuousParameter*>(group->ParameterAt(0));
	EXPECT_EQ(gain->Type(), B_CONTINUOUS_PARAMETER);
	EXPECT_EQ(gain->ID(), 0);
	EXPECT_STREQ(gain->Name(), "Gain");
	EXPECT_STREQ(gain->Kind(), "TestGain");
	EXPECT_STREQ(gain->Unit(), "dB");
	EXPECT_EQ(gain->MinValue(), -10.0f);
	EXPECT_EQ(gain->MaxValue(), 10.0f);
	EXPECT_EQ(gain->ValueStep(), 0.5f);
	EXPECT_EQ(gain->ValueType(), type_code(B_FLOAT_TYPE));
	EXPECT_EQ(gain->Web(), web.get());

	auto* mode = static_cast<BDiscreteParameter*>(group->ParameterAt(1));
	EXPECT_EQ(mode->Type(), B_DISCRETE_PARAMETER);
	ASSERT_EQ(mode->CountItems(), 2);
	EXPECT_STREQ(mode->ItemNameAt(1), "On");
	EXPECT_EQ(mode->ItemValueAt(1), 1);
	EXPECT_EQ(mode->ItemNameAt(2), nullptr);

	float newGain = 2.5f;
	// The third argument is the time of the change, chosen so that it can be recognised in the
	// notice.
	ASSERT_EQ(gain->SetValue(&newGain, sizeof(newGain), 77), B_OK);
	int32 newMode = 1;
	ASSERT_EQ(mode->SetValue(&newMode, sizeof(newMode), 88), B_OK);
	// The notices arrive on the looper's thread, so both are awaited before the list is read.
	ASSERT_TRUE(notices->WaitForCount(B_MEDIA_NEW_PARAMETER_VALUE, 2));

	std::vector<BMessage> messages = notices->Messages();
	int32 id = -1;
	int32 parameter = -1;
	int64 when = -1;
	// FindData hands out a pointer into the message, which stays valid as long as the vector below
	// holds it.
	const void* data = nullptr;
	ssize_t size = 0;
	EXPECT_EQ(messages[0].FindInt32("be:node_id", &id), B_OK);
	EXPECT_EQ(id, node->ID());
	EXPECT_EQ(messages[0].FindInt32("be:parameter", &parameter), B_OK);
	EXPECT_EQ(parameter, 0);
	EXPECT_EQ(messages[0].FindInt64("be:when", &when), B_OK);
	EXPECT_EQ(when, 77);
	ASSERT_EQ(messages[0].FindData("be:value", B_RAW_TYPE, &data, &size), B_OK);
	ASSERT_EQ(size, 4);
	EXPECT_EQ(*static_cast<const float*>(data), 2.5f);
	EXPECT_EQ(messages[1].FindInt32("be:parameter", &parameter), B_OK);
	EXPECT_EQ(parameter, 1);

	float readGain = 0;
	// On the way in this is the room available, on the way out the bytes written, so it is set
	// again before each read.
	size_t readSize = sizeof(readGain);
	bigtime_t lastChange = 0;
	ASSERT_EQ(gain->GetValue(&readGain, &readSize, &lastChange), B_OK);
	EXPECT_EQ(readGain, 2.5f);
	EXPECT_EQ(readSize, 4u);
	// The gain was set at 77, but the node reports 88, the time of the later change to the mode:
	// the last change covers both parameters.
	EXPECT_EQ(lastChange, 88);
	int32 readMode = 0;
	readSize = sizeof(readMode);
	ASSERT_EQ(mode->GetValue(&readMode, &readSize, &lastChange), B_OK);
	EXPECT_EQ(readMode, 1);
	// The node must have handled these calls on its own thread.
	EXPECT_FALSE(node->offThread);

	// Unknown parameter id; watching stopped: no more notices.
	int32 scratch = 0;
	readSize = sizeof(scratch);
	EXPECT_EQ(roster->GetParameterValue(node->Node(), 42, &lastChange, &scratch, &readSize),
		B_BAD_VALUE);
	EXPECT_EQ(roster->StopWatching(messenger), B_OK);
	// The second call finds no watcher left and says so.
	EXPECT_EQ(roster->StopWatching(messenger), B_BAD_VALUE);
	newGain = -1;
	ASSERT_EQ(gain->SetValue(&newGain, sizeof(newGain), 99), B_OK);
	readSize = sizeof(readGain);
	ASSERT_EQ(gain->GetValue(&readGain, &readSize, &lastChange), B_OK);  // after the set
	EXPECT_EQ(readGain, -1.0f);
	// Gives a stray third notice 30 ms to arrive; without the pause the count could be checked too
	// early.
	snooze(30000);
	EXPECT_EQ(notices->CountOf(B_MEDIA_NEW_PARAMETER_VALUE), 2u);

	// Once the node is gone, the copy's parameters fail cleanly.
	ASSERT_EQ(roster->ReleaseNode(node->Node()), B_OK);
	// The gain object still exists in the copy, but there is no node behind it any more.
	EXPECT_EQ(gain->SetValue(&newGain, sizeof(newGain), 1), B_MEDIA_BAD_NODE);
	readSize = sizeof(readGain);
	EXPECT_EQ(gain->GetValue(&readGain, &readSize, &lastChange), B_MEDIA_BAD_NODE);
	notices->Close();
}

TEST(Parameters, NodeWithoutWeb)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	auto* node = new FrameSource("TestProducer", 8, 4, counting_source());
	// Must still be null after the failed call, so there is nothing for the caller to delete.
	BParameterWeb* web = nullptr;
	EXPECT_EQ(roster->GetParameterWebFor(node->Node(), &web), B_MEDIA_BAD_NODE);
	EXPECT_EQ(web, nullptr);
	EXPECT_EQ(roster->ReleaseNode(node->Node()), B_OK);
}
