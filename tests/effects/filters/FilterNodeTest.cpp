// The filter node between a test producer and a test consumer, driven
// through the roster: formats, buffer routing, latency, parameters and the
// latency trial that the motion kinds take in as their first frame.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/filters/ColourTransformFilters.h"
#include "effects/filters/GeometricFilters.h"
#include "effects/filters/MotionFilters.h"
#include "effects/filters/NeighbourhoodFilters.h"
#include "effects/filters/ThresholdFilters.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/media/BufferGroup.h"
#include "platform/media/MediaRoster.h"
#include "platform/support/Diagnostics.h"
#include "tests/support/FrameSink.h"
#include "tests/support/FrameSource.h"

using namespace test_nodes;

namespace {

// Runs a filter node between a frame source and a frame sink and checks what arrives, what the
// node reports and where the buffers end up. Chain builds the three nodes and connects them
// through the roster, though some tests call the node directly. Frames and settings are handled on
// other threads, so a test synchronises with the nodes or waits for frames and notices before it
// looks at a result. Diagnostics are off while a Chain lives unless a test turns them on after
// building it.
constexpr uint32 kWidth = 8;
constexpr uint32 kHeight = 4;

constexpr uint32 grey(uint32 v) { return (v << 16) | (v << 8) | v; }

// Collects the diagnostic lines printed while it lives.
class DiagnosticLines {
public:
	// The lambda holds this, so the object has to put the earlier sink back before it dies. Lock
	// and vector exist before the first line can arrive.
	DiagnosticLines()
	{
		previous = set_diagnostics_sink([this](const std::string& line) {
			std::lock_guard<std::mutex> guard(lock);
			lines.push_back(line);
		});
	}
	~DiagnosticLines() { set_diagnostics_sink(previous); }
	std::vector<std::string> Lines()
	{
		std::lock_guard<std::mutex> guard(lock);
		return lines;
	}
	size_t CountStartingWith(const char* prefix)
	{
		size_t count = 0;
		// rfind from position 0 matches only at the start, so "now: " does not count lines that
		// begin with "FilterBuffer now: ".
		for (const std::string& line : Lines())
			count += line.rfind(prefix, 0) == 0;
		return count;
	}

private:
	std::mutex lock;
	std::vector<std::string> lines;
	DiagnosticsSink previous;
};

// Counts the new-parameter-value notices of one node.
class ParameterWatcher : public BLooper {
public:
	// The thread starts here, so a watcher is made with new and ended by Lock() and Quit(), which
	// deletes it.
	ParameterWatcher() : BLooper("parameter watcher") { Run(); }

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_MEDIA_NEW_PARAMETER_VALUE) {
			BLooper::MessageReceived(message);
			return;
		}
		// Zeroed, so a missing field reads as 0, and so does a value that is not four bytes long.
		notice n{};
		message->FindInt32("be:parameter", &n.id);
		message->FindInt64("be:when", &n.when);
		const void* data = nullptr;
		ssize_t size = 0;
		if (message->FindData("be:value", B_RAW_TYPE, &data, &size) == B_OK && size == 4)
			memcpy(&n.bits, data, 4);
		std::lock_guard<std::mutex> guard(lock);
		notices.push_back(n);
		changed.notify_all();
	}

	struct notice {
		int32 id;
		int64 when;
		int32 bits;
	};

	// Returns all notices so far, possibly more than count, or fewer once five seconds have
	// passed, so callers check the size before indexing.
	std::vector<notice> WaitFor(size_t count)
	{
		std::unique_lock<std::mutex> guard(lock);
		changed.wait_for(guard, std::chrono::seconds(5), [&] { return notices.size() >= count; });
		return notices;
	}

private:
	std::mutex lock;
	std::condition_variable changed;
	std::vector<notice> notices;
};

// A producer, the filter under test and a consumer, connected in a chain.
template <typename Filter>
class Chain {
public:
	Chain() : roster(BMediaRoster::Roster())
	{
		set_diagnostics_enabled(false);
		producer = new FrameSource("TestProducer", kWidth, kHeight);
		filter = new Filter(nullptr);
		consumer = new FrameSink({.latency = 3000});
	}
	~Chain()
	{
		delete consumer;
		delete filter;
		delete producer;
		set_diagnostics_enabled(true);
	}

	// The filter takes its frame size from this connection, so make it before ConnectOutput().
	status_t ConnectInput()
	{
		media_format format = raw_rgb32_format(kWidth, kHeight, 29.97f);
		media_output output;
		media_input input;
		return roster->Connect(producer->Output().source, filter->Input().destination, &format,
			&output, &input);
	}
	status_t ConnectOutput()
	{
		media_format format = raw_rgb32_format(kWidth, kHeight, 29.97f);
		media_output output;
		media_input input;
		return roster->Connect(filter->Output().source, consumer->Input().destination, &format,
			&output, &input);
	}
	// A failed ASSERT_EQ leaves this method only; the calling test goes on, with the failure
	// recorded.
	void ConnectAll()
	{
		ASSERT_EQ(ConnectInput(), B_OK);
		ASSERT_EQ(ConnectOutput(), B_OK);
	}
	void Send(uint32 value, bigtime_t start = 0, int32 destination = -1)
	{
		test_frame frame;
		frame.pixel = [value](uint32, uint32) { return value; };
		frame.start_time = start;
		frame.destination_id = destination;
		producer->Send(frame);
	}
	// The argument's type picks the overload. Both send four bytes, so the type has to suit the
	// parameter of the kind under test.
	void SetParameter(int32 id, float value, bigtime_t when = 1000)
	{
		roster->SetParameterValue(filter->Node(), id, when, &value, sizeof(value));
	}
	// A size up to 8 lets a test send a value of the wrong length; the zeroed array backs the
	// extra bytes.
	void SetParameter(int32 id, int32 value, bigtime_t when = 1000, size_t size = 4)
	{
		uint8 bytes[8] = {};
		memcpy(bytes, &value, sizeof(value));
		roster->SetParameterValue(filter->Node(), id, when, bytes, std::min(size, sizeof(bytes)));
	}
	// value needs room for four bytes. The request queues behind earlier settings, so it reads
	// their effect without a wait.
	status_t Get(int32 id, void* value, bigtime_t* when = nullptr)
	{
		bigtime_t change = 0;
		size_t size = 4;
		const status_t status = roster->GetParameterValue(filter->Node(), id, &change, value, &size);
		if (when != nullptr)
			*when = change;
		return status;
	}
	// Waits until the filter has handled everything the producer sent so
	// far: a request through the filter's port comes after those buffers.
	void SyncFilter()
	{
		// The producer comes first, or the request could overtake frames it has yet to send. The
		// reply itself does not matter.
		producer->Sync();
		int32 value[2];
		size_t size = sizeof(value);
		bigtime_t when;
		roster->GetParameterValue(filter->Node(), 0, &when, value, &size);
	}
	// The pixel (0, 0) of every frame the consumer got, after `count` came.
	std::vector<uint32> FirstPixels(size_t count)
	{
		// If too few frames come the test fails but goes on, and callers then compare a shorter
		// list.
		EXPECT_TRUE(consumer->WaitFor(count));
		std::vector<uint32> pixels;
		for (const received_frame& frame : consumer->Frames())
			pixels.push_back(frame.pixels.empty() ? ~0u : frame.pixels[0]);
		return pixels;
	}

	BMediaRoster* roster;
	FrameSource* producer;
	Filter* filter;
	FrameSink* consumer;
};

TEST(FilterNode, RegistersWithInputAndOutput)
{
	Chain<BlurFilter> chain;
	EXPECT_STREQ(chain.filter->Name(), "BlurFilter");
	const media_input input = chain.filter->Input();
	EXPECT_STREQ(input.name, "Video Input");
	EXPECT_EQ(input.destination.id, 0);
	EXPECT_EQ(input.source, media_source::null);
	EXPECT_STREQ(chain.filter->Output().name, "Mix Output");
	EXPECT_EQ(chain.filter->Output().source.id, 0);
	EXPECT_EQ(chain.filter->Format().type, B_MEDIA_RAW_VIDEO);
	EXPECT_EQ(chain.filter->Format().u.raw_video, media_raw_video_format::wildcard);
	EXPECT_EQ(chain.filter->Priority(), 120);
	// The 5 is a mark that AddOn() has to leave alone.
	int32 id = 5;
	EXPECT_EQ(chain.filter->AddOn(&id), nullptr);
	EXPECT_EQ(id, 5);
}

TEST(FilterNode, CookiesYieldOneInputAndOneOutput)
{
	Chain<GrayFilter> chain;
	// The cookie is the index of the next endpoint: 0 yields the only one and becomes 1, which
	// ends the walk.
	int32 cookie = 0;
	media_input input;
	EXPECT_EQ(chain.filter->GetNextInput(&cookie, &input), B_OK);
	EXPECT_EQ(cookie, 1);
	EXPECT_STREQ(input.name, "Video Input");
	EXPECT_EQ(chain.filter->GetNextInput(&cookie, &input), B_BAD_INDEX);
	cookie = 0;
	media_output output;
	EXPECT_EQ(chain.filter->GetNextOutput(&cookie, &output), B_OK);
	EXPECT_EQ(cookie, 1);
	EXPECT_EQ(chain.filter->GetNextOutput(&cookie, &output), B_BAD_INDEX);
}

TEST(FilterNode, AcceptFormatChecksTheDestinationAfterPrinting)
{
	Chain<GrayFilter> chain;
	set_diagnostics_enabled(true);
	DiagnosticLines lines;
	media_format format;
	media_destination other = chain.filter->Input().destination;
	other.id = 1;
	// The line counted below is printed even though the destination is refused, so printing comes
	// before the check.
	EXPECT_EQ(chain.filter->AcceptFormat(other, &format), B_MEDIA_BAD_DESTINATION);
	EXPECT_EQ(lines.CountStartingWith("ColorFilter::AcceptFormat("), 1u);
	EXPECT_EQ(chain.filter->AcceptFormat(chain.filter->Input().destination, &format), B_OK);
	EXPECT_EQ(format.u.raw_video.display.line_width, 320u);
	EXPECT_EQ(lines.CountStartingWith("AcceptFormat OK!: "), 1u);
	set_diagnostics_enabled(false);
}

TEST(FilterNode, ConnectionFixesTheFormatAndOffersItDownstream)
{
	Chain<InvertFilter> chain;
	media_format proposal;
	proposal.type = B_MEDIA_RAW_VIDEO;
	// Without a connection there is no size to offer, so the proposal comes back as a wildcard.
	EXPECT_EQ(chain.filter->FormatProposal(chain.filter->Output().source, &proposal), B_OK);
	EXPECT_EQ(proposal.u.raw_video, media_raw_video_format::wildcard);
	ASSERT_EQ(chain.ConnectInput(), B_OK);
	media_format suggestion;
	EXPECT_EQ(chain.filter->FormatSuggestionRequested(B_MEDIA_RAW_VIDEO, 0, &suggestion), B_OK);
	EXPECT_EQ(suggestion.u.raw_video.display.line_width, kWidth);
	EXPECT_EQ(chain.filter->FormatSuggestionRequested(B_MEDIA_RAW_AUDIO, 0, &suggestion), B_MEDIA_BAD_FORMAT);
	proposal.type = B_MEDIA_NO_TYPE;
	EXPECT_EQ(chain.filter->FormatProposal(chain.filter->Output().source, &proposal), B_MEDIA_BAD_FORMAT);
	// A second producer cannot take the connected input.
	EXPECT_EQ(chain.ConnectInput(), B_MEDIA_ALREADY_CONNECTED);
	ASSERT_EQ(chain.ConnectOutput(), B_OK);
	EXPECT_EQ(chain.filter->Format().u.raw_video.display.line_count, kHeight);
	// Once both sides are free again the size is a wildcard again.
	EXPECT_EQ(chain.roster->Disconnect(chain.filter->ID(), chain.filter->Output().source,
		chain.consumer->ID(), chain.consumer->Input().destination), B_OK);
	// The input alone is enough to keep the size.
	EXPECT_EQ(chain.filter->Format().u.raw_video.display.line_width, kWidth);
	EXPECT_EQ(chain.roster->Disconnect(chain.producer->ID(), chain.producer->Output().source,
		chain.filter->ID(), chain.filter->Input().destination), B_OK);
	EXPECT_EQ(chain.filter->Format().u.raw_video, media_raw_video_format::wildcard);
}

TEST(FilterNode, FramesAreChangedInPlaceAndSentOnInTheSameBuffer)
{
	Chain<InvertFilter> chain;
	chain.ConnectAll();
	chain.Send(0x00123456, 33000);
	ASSERT_TRUE(chain.consumer->WaitFor(1));
	const received_frame frame = chain.consumer->Frames()[0];
	EXPECT_EQ(frame.header.start_time, 33000);
	EXPECT_EQ(frame.header.size_used, kWidth * kHeight * 4);
	ASSERT_EQ(frame.pixels.size(), kWidth * kHeight);
	for (uint32 p : frame.pixels)
		EXPECT_EQ(p, 0xffedcba9u);
	// The consumer recycled it: every producer buffer is home again, so
	// the filter passed on the producer's own buffer.
	chain.consumer->Sync();
	// The consumer is synchronised first, so that its recycled buffer is on the way home before
	// the producer is asked. The producer's full stock is 8.
	chain.producer->Sync();
	EXPECT_EQ(chain.producer->FreeBuffers(), 8);
}

TEST(FilterNode, OtherDestinationsAndDisabledOutputRecycleUnchanged)
{
	Chain<InvertFilter> chain;
	chain.ConnectAll();
	chain.Send(grey(1), 0, 1);  // addressed to destination 1
	chain.SyncFilter();
	// The filter's thread is idle between the syncs, and the port orders
	// what it does after them.
	chain.filter->EnableOutput(chain.filter->Output().source, false, nullptr);
	chain.Send(grey(2));
	chain.SyncFilter();
	// Without the sync above, the output could be enabled again before grey(2) is handled, and
	// that frame would go through.
	chain.filter->EnableOutput(chain.filter->Output().source, true, nullptr);
	chain.Send(grey(3));
	// All arrivals are listed, so a leaked first or second frame would show up before ~grey(3),
	// which is 0xfffcfcfc.
	EXPECT_EQ(chain.FirstPixels(1), std::vector<uint32>{~grey(3)});
	chain.consumer->Sync();
	EXPECT_EQ(chain.producer->FreeBuffers(), 8);
}

TEST(FilterNode, UnconnectedOutputRecyclesAndTheTrialNeedsAnOutput)
{
	Chain<InvertFilter> chain;
	set_diagnostics_enabled(true);
	DiagnosticLines lines;
	ASSERT_EQ(chain.ConnectInput(), B_OK);
	EXPECT_EQ(chain.filter->calcProcessingLatency(), 0);
	chain.Send(grey(1));
	chain.SyncFilter();
	EXPECT_EQ(chain.producer->FreeBuffers(), 8);
	// Neither the latency call nor the real frame ran the frame step; the buffer went straight
	// back.
	EXPECT_EQ(lines.CountStartingWith("FilterBuffer now: "), 0u);
	set_diagnostics_enabled(false);
}

TEST(FilterNode, OfflineTimeFollowsFramesAlsoWhenSendingFails)
{
	Chain<GrayFilter> chain;
	ASSERT_EQ(chain.ConnectInput(), B_OK);
	// An output towards a port where no node lives: every send fails.
	media_destination nowhere(987654, 0);
	media_format format = raw_rgb32_format(kWidth, kHeight, 29.97f);
	media_source source;
	char name[B_MEDIA_NAME_LENGTH];
	// PrepareToConnect() and Connect() are called by hand, because no consumer exists to answer
	// the roster.
	ASSERT_EQ(chain.filter->PrepareToConnect(chain.filter->Output().source, nowhere, &format,
		&source, name), B_OK);
	chain.filter->Connect(B_OK, source, nowhere, format, name);
	ASSERT_EQ(chain.roster->SetRunModeNode(chain.filter->Node(), BMediaNode::B_OFFLINE), B_OK);
	chain.Send(grey(9), 400000);
	// No consumer can report the frame, so poll the filter, for about a second at most (200 times
	// 5 ms).
	for (int i = 0; i < 200 && chain.filter->OfflineTime() != 400000; i++)
		snooze(5000);
	EXPECT_EQ(chain.filter->OfflineTime(), 400000);
	chain.producer->Sync();
	EXPECT_EQ(chain.producer->FreeBuffers(), 8);
}

TEST(FilterNode, ConnectMeasuresLatencyAndTellsTheProducer)
{
	Chain<BlurFilter> chain;
	set_diagnostics_enabled(true);
	DiagnosticLines lines;
	chain.ConnectAll();
	EXPECT_EQ(chain.filter->DownstreamLatency(), 3000);
	// The trial may be too quick to measure, so 0 is allowed. If it took 40, the event latency
	// would be 3040.
	EXPECT_GE(chain.filter->ProcessingLatency(), 0);
	EXPECT_EQ(chain.filter->EventLatency(), 3000 + chain.filter->ProcessingLatency());
	// The trial ran one frame step.
	EXPECT_EQ(lines.CountStartingWith("FilterBuffer now: "), 1u);
	EXPECT_EQ(lines.CountStartingWith("now: "), 1u);
	bigtime_t latency = 0;
	media_node_id timeSource = -1;
	EXPECT_EQ(chain.filter->GetLatencyFor(chain.filter->Input().destination, &latency, &timeSource), B_OK);
	EXPECT_EQ(latency, 3000 + chain.filter->ProcessingLatency());
	media_destination other = chain.filter->Input().destination;
	other.id = 3;
	EXPECT_EQ(chain.filter->GetLatencyFor(other, &latency, &timeSource), B_MEDIA_BAD_DESTINATION);
	// Lets the producer take in the latency it was told, which is the event latency plus the
	// scheduling latency.
	chain.producer->Sync();
	EXPECT_EQ(chain.producer->LatencyTold(), chain.filter->EventLatency() + chain.filter->SchedulingLatency());
	set_diagnostics_enabled(false);
}

TEST(FilterNode, BufferGroupsGoUpstreamOnlyOnceTheInputIsConnected)
{
	Chain<GrayFilter> chain;
	BBufferGroup group(kWidth * kHeight * 4, 2);
	EXPECT_EQ(chain.filter->SetBufferGroup(chain.filter->Output().source, &group), B_ERROR);
	media_source other = chain.filter->Output().source;
	other.id = 4;
	// A foreign source is refused as such even while the input is free, so the source is checked
	// before the connection.
	EXPECT_EQ(chain.filter->SetBufferGroup(other, &group), B_MEDIA_BAD_SOURCE);
	ASSERT_EQ(chain.ConnectInput(), B_OK);
	EXPECT_EQ(chain.filter->SetBufferGroup(chain.filter->Output().source, &group), B_OK);
	// group dies before chain does, so the producer has to finish with the request here.
	chain.producer->Sync();
}

TEST(FilterNode, PlainSettingTruncatesAndAnnounces)
{
	Chain<EmbossFilter> chain;
	ParameterWatcher* watcher = new ParameterWatcher();
	chain.roster->StartWatching(BMessenger(nullptr, watcher), chain.filter->Node(),
		B_MEDIA_NEW_PARAMETER_VALUE);
	// Values are cut towards zero: 2.9 to 2 and -3.7 to -3. They read back as floats but are
	// announced as int32.
	chain.SetParameter(0, 2.9f, 1111);
	chain.SetParameter(2, -3.7f, 2222);
	float value = 0;
	bigtime_t when = 0;
	EXPECT_EQ(chain.Get(0, &value, &when), B_OK);
	EXPECT_EQ(value, 2.0f);
	// All parameters share one change time, so id 0 reports the time at which id 2 was set.
	EXPECT_EQ(when, 2222);
	EXPECT_EQ(chain.Get(2, &value), B_OK);
	EXPECT_EQ(value, -3.0f);
	// An id that the kind does not have: only the change time moves.
	chain.SetParameter(9, 5.0f, 3333);
	EXPECT_EQ(chain.Get(9, &value), B_BAD_VALUE);
	EXPECT_EQ(chain.Get(1, &value, &when), B_OK);
	EXPECT_EQ(value, 1.0f);
	EXPECT_EQ(when, 3333);
	// A null value changes nothing at all.
	chain.roster->SetParameterValue(chain.filter->Node(), 0, 4444, nullptr, 4);
	EXPECT_EQ(chain.Get(0, &value, &when), B_OK);
	EXPECT_EQ(when, 3333);
	const auto notices = watcher->WaitFor(2);
	ASSERT_EQ(notices.size(), 2u);
	EXPECT_EQ(notices[0].id, 0);
	EXPECT_EQ(notices[0].when, 1111);
	EXPECT_EQ(notices[0].bits, 2);
	EXPECT_EQ(notices[1].id, 2);
	EXPECT_EQ(notices[1].bits, -3);
	// Watching ends before the looper is deleted, so no notice goes to a dead target.
	chain.roster->StopWatching(BMessenger(nullptr, watcher));
	watcher->Lock();
	watcher->Quit();
}

TEST(FilterNode, GuardedSettingIgnoresSameValuesAndOtherSizes)
{
	Chain<LevelsFilter> chain;
	ParameterWatcher* watcher = new ParameterWatcher();
	chain.roster->StartWatching(BMessenger(nullptr, watcher), chain.filter->Node(),
		B_MEDIA_NEW_PARAMETER_VALUE);
	bigtime_t first = 0;
	int32 value = 0;
	// first is the time before any setting. The three calls that follow must leave it alone,
	// whereas in the test above even an unknown id moves it.
	ASSERT_EQ(chain.Get(0, &value, &first), B_OK);
	EXPECT_EQ(value, 1);
	chain.SetParameter(0, int32(1), 5000);          // the value it has
	chain.SetParameter(0, int32(51), 6000, 8);      // wrong size
	chain.SetParameter(1, int32(51), 7000);         // another id
	bigtime_t when = 0;
	ASSERT_EQ(chain.Get(0, &value, &when), B_OK);
	EXPECT_EQ(value, 1);
	EXPECT_EQ(when, first);
	chain.SetParameter(0, int32(51), 8000);
	ASSERT_EQ(chain.Get(0, &value, &when), B_OK);
	EXPECT_EQ(value, 51);
	EXPECT_EQ(when, 8000);
	const auto notices = watcher->WaitFor(1);
	// An announcement of an ignored setting would stand before this one.
	ASSERT_EQ(notices.size(), 1u);
	EXPECT_EQ(notices[0].bits, 51);
	EXPECT_EQ(notices[0].when, 8000);
	chain.roster->StopWatching(BMessenger(nullptr, watcher));
	watcher->Lock();
	watcher->Quit();
}

TEST(FilterNode, RandomizeSwitchAnnouncesItsColourToo)
{
	Chain<RGBIntensityFilter> chain;
	ParameterWatcher* watcher = new ParameterWatcher();
	chain.roster->StartWatching(BMessenger(nullptr, watcher), chain.filter->Node(),
		B_MEDIA_NEW_PARAMETER_VALUE);
	chain.SetParameter(1, 40.0f, 100);
	chain.SetParameter(4, int32(1), 200);
	// Id 1 gives one notice. Switching on id 4 gives two: its own, and one that repeats the 40 of
	// id 1 with the switch's time.
	const auto notices = watcher->WaitFor(3);
	ASSERT_EQ(notices.size(), 3u);
	EXPECT_EQ(notices[1].id, 4);
	EXPECT_EQ(notices[2].id, 1);
	EXPECT_EQ(notices[2].bits, 40);
	EXPECT_EQ(notices[2].when, 200);
	// Each frame draws a new green offset, which reading gives back.
	chain.ConnectAll();
	chain.Send(grey(100));
	chain.FirstPixels(1);
	// Outside the range checked below, so a read that writes nothing fails.
	float green = 1000;
	ASSERT_EQ(chain.Get(1, &green), B_OK);
	EXPECT_GE(green, -255.0f);
	EXPECT_LE(green, 256.0f);
	const uint32 pixel = chain.consumer->Frames()[0].pixels[0];
	// No later frame was sent, so the offset read is the one this frame used. An offset of 30
	// gives green 130, -130 gives 0 and 200 gives 255; red and blue stay 100 (0x64).
	EXPECT_EQ(int32((pixel >> 8) & 255), std::clamp(100 + int32(green), 0, 255));
	EXPECT_EQ(pixel & 0xff00ffu, 0x00640064u);
	chain.roster->StopWatching(BMessenger(nullptr, watcher));
	watcher->Lock();
	watcher->Quit();
}

TEST(FilterNode, ParameterlessKindsReadNothingAndIgnoreSettings)
{
	Chain<GrayFilter> chain;
	// 1234 and 55 are marks: reading succeeds for either id but writes neither value nor time.
	int32 value = 1234;
	size_t size = 4;
	bigtime_t when = 55;
	EXPECT_EQ(chain.filter->GetParameterValue(0, &when, &value, &size), B_OK);
	EXPECT_EQ(chain.filter->GetParameterValue(77, &when, &value, &size), B_OK);
	EXPECT_EQ(value, 1234);
	EXPECT_EQ(when, 55);
	EXPECT_EQ(chain.Get(3, &value), B_OK);
	BParameterWeb* web = nullptr;
	EXPECT_EQ(chain.roster->GetParameterWebFor(chain.filter->Node(), &web), B_ERROR);
}

TEST(FilterNode, NewValuesApplyToTheNextFrame)
{
	Chain<MixFilter> chain;
	chain.ConnectAll();
	chain.Send((10u << 16) | (20u << 8) | 30u);
	chain.FirstPixels(1);
	// The first frame has already arrived, so this cannot touch it; 6 swaps red and blue for the
	// next.
	chain.SetParameter(0, int32(6));
	chain.Send((10u << 16) | (20u << 8) | 30u);
	EXPECT_EQ(chain.FirstPixels(2), (std::vector<uint32>{(10u << 16) | (20u << 8) | 30u,
		(30u << 16) | (20u << 8) | 10u}));
}

// The trial frame step at output connection is the motion kinds' first
// frame: a zero-filled frame.
TEST(FilterNode, LatencyTrialIsTheFirstKeptFrame)
{
	{
		Chain<FrameBinOpFilter> chain;  // AND with the black trial frame
		chain.ConnectAll();
		chain.Send(0x00ffffff);
		chain.Send(0x00ffffff);
		// 0 AND white is 0, then white AND white. The frame is kept as it came in: if the result
		// were kept, the second would be 0 too.
		EXPECT_EQ(chain.FirstPixels(2), (std::vector<uint32>{0, 0x00ffffff}));
	}
	{
		Chain<DiffDetectionFilter> chain;
		chain.ConnectAll();
		chain.Send(grey(50));
		// 128 plus the rise of 50 from black.
		EXPECT_EQ(chain.FirstPixels(1), std::vector<uint32>{grey(178)});
	}
	{
		// The trial is step 0 and holds black; real frames 1 to 4 blend with
		// it, frame 5 refreshes.
		Chain<StepMotionBlurFilter> chain;
		chain.ConnectAll();
		for (int i = 0; i < 6; i++)
			chain.Send(grey(200));
		// Five times (200 + 0) / 2 = 100, then (200 + 100) / 2 = 150: the refresh at frame 5 keeps
		// the blended 100. Keeping the frame itself would give 200.
		EXPECT_EQ(chain.FirstPixels(6), (std::vector<uint32>{grey(100), grey(100), grey(100),
			grey(100), grey(100), grey(150)}));
	}
}

TEST(FilterNode, ShortFramesAreProcessedWithinTheirSize)
{
	Chain<HVMirroringFilter> chain;
	chain.ConnectAll();
	chain.SetParameter(0, int32(1));  // vertical
	test_frame frame;
	frame.pixel = [](uint32 x, uint32 y) { return y * 16 + x; };
	frame.size_used = kWidth * 4 * 2 + 8;  // two rows and two pixels
	chain.producer->Send(frame);
	ASSERT_TRUE(chain.consumer->WaitFor(1));
	const received_frame got = chain.consumer->Frames()[0];
	EXPECT_EQ(got.header.size_used, frame.size_used);
	// The two whole rows are exchanged, the rest is left alone.
	ASSERT_GE(got.pixels.size(), size_t(kWidth * 2 + 2));
	// Pixels hold y * 16 + x, so 16 comes from row 1. Mirroring all four rows would have brought
	// 48 from row 3.
	EXPECT_EQ(got.pixels[0], 16u);
	EXPECT_EQ(got.pixels[kWidth], 0u);
	EXPECT_EQ(got.pixels[2 * kWidth], 32u);
}

}  // namespace
