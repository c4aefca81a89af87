/*
 * Supplies the helpers and small nodes that the media tests run against. TestFilter sits between a
 * producer and a consumer: buffers flow down through BufferReceived, while buffer requests and
 * buffer groups are forwarded up to its input. EventNode, ParamNode and NoticeLooper record or
 * answer what reaches them, and tests read the results through locked copies or atomics. The nodes
 * register themselves in their constructors, and their destructors quit the control thread before
 * unregistering.
 */
#include "tests/support/MediaKitNodes.h"

#include <chrono>
#include <thread>

#include "platform/kernel/OS.h"
#include "platform/media/TimeSource.h"

namespace test_nodes {

bool wait_for(const std::function<bool()>& condition, bigtime_t timeout)
{
	// The timeout is in microseconds. The condition is tested before the deadline, so one that
	// already holds succeeds even with a timeout of 0.
	bigtime_t end = system_time() + timeout;
	while (!condition()) {
		if (system_time() > end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

void CallLog::Add(const std::string& entry)
{
	// Nodes on different threads share one log, so the order of entries is the order in which
	// their calls got this lock.
	std::lock_guard<std::mutex> lock(fLock);
	fEntries.push_back(entry);
}

std::vector<std::string> CallLog::Entries()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fEntries;
}

void CallLog::Clear()
{
	std::lock_guard<std::mutex> lock(fLock);
	fEntries.clear();
}

media_format video_format(uint32 width, uint32 height)
{
	media_format format;
	format.type = B_MEDIA_RAW_VIDEO;
	// Starts from the wildcard so that fields not set below stay open to negotiation. A width of 8
	// gives rows of 32 bytes.
	format.u.raw_video = media_raw_video_format::wildcard;
	format.u.raw_video.display.format = B_RGB32;
	format.u.raw_video.display.line_width = width;
	format.u.raw_video.display.line_count = height;
	format.u.raw_video.display.bytes_per_row = 4 * width;
	return format;
}

// --- TestFilter

TestFilter::TestFilter()
	: BMediaNode("TestFilter"), BBufferConsumer(B_MEDIA_RAW_VIDEO),
	  BBufferProducer(B_MEDIA_RAW_VIDEO), BMediaEventLooper()
{
	input.destination = media_destination(ControlPort(), 0);
	input.format = video_format(0, 0);
	output.source = media_source(ControlPort(), 0);
	output.format = video_format(0, 0);
	BMediaRoster::Roster()->RegisterNode(this);
	// Read after registration, which is what gives a node its id in the Media Kit.
	input.node = output.node = Node();
}

TestFilter::~TestFilter()
{
	// Quits here, while the filter's own members and overrides still exist, because the control
	// thread may be inside one of its hooks.
	Quit();
	BMediaRoster::Roster()->UnregisterNode(this);
}

status_t TestFilter::AcceptFormat(const media_destination& dest, media_format* format)
{
	if (dest != input.destination)
		return B_MEDIA_BAD_DESTINATION;
	// Just the type is checked; any size passes and is adopted in Connected.
	return format->type == B_MEDIA_RAW_VIDEO ? B_OK : B_MEDIA_BAD_FORMAT;
}

status_t TestFilter::GetNextInput(int32* cookie, media_input* outInput)
{
	if (*cookie != 0)
		return B_BAD_INDEX;
	*outInput = input;
	(*cookie)++;
	return B_OK;
}

void TestFilter::BufferReceived(BBuffer* buffer)
{
	// A buffer for another input, or one with nowhere to go, is given back at once; otherwise its
	// producer would run short of free buffers.
	if (buffer->Header()->destination != input.destination.id
		|| output.destination == media_destination::null) {
		buffer->Recycle();
		return;
	}
	// Counts in place and passes the same buffer on without a copy, so a frame that went through
	// two filters arrives with filtered at 2.
	static_cast<FrameWords*>(buffer->Data())->filtered++;
	// Saved now because the buffer may be reused as soon as it has been sent.
	bigtime_t start = buffer->Header()->start_time;
	if (SendBuffer(buffer, output.source, output.destination) != B_OK)
		buffer->Recycle();
	if (RunMode() == B_OFFLINE)
		SetOfflineTime(start);
}

status_t TestFilter::GetLatencyFor(const media_destination& forWhom, bigtime_t* outLatency,
	media_node_id* outTimeSource)
{
	// Reports the value Connect worked out from the consumer below. The output should be connected
	// before the input if the producer is to be told the whole chain's latency.
	if (forWhom != input.destination)
		return B_MEDIA_BAD_DESTINATION;
	*outLatency = EventLatency();
	*outTimeSource = TimeSource()->ID();
	return B_OK;
}

status_t TestFilter::Connected(const media_source& producer, const media_destination& where,
	const media_format& withFormat, media_input* outInput)
{
	if (where != input.destination)
		return B_MEDIA_BAD_DESTINATION;
	if (input.source != media_source::null)
		return B_MEDIA_ALREADY_CONNECTED;
	input.source = producer;
	input.format = withFormat;
	// Carries the input's format over to the output, where FormatProposal offers it. Until this or
	// PrepareToConnect has run, proposals carry the 0 x 0 format from the constructor.
	output.format = withFormat;
	*outInput = input;
	return B_OK;
}

void TestFilter::Disconnected(const media_source& producer, const media_destination& where)
{
	// Both ends must match, so a late notice about another connection leaves the current one
	// alone.
	if (producer == input.source && where == input.destination)
		input.source = media_source::null;
}

status_t TestFilter::FormatProposal(const media_source& source, media_format* format)
{
	if (source != output.source)
		return B_MEDIA_BAD_SOURCE;
	if (format->type != B_MEDIA_RAW_VIDEO)
		return B_MEDIA_BAD_FORMAT;
	*format = output.format;
	return B_OK;
}

status_t TestFilter::GetNextOutput(int32* cookie, media_output* outOutput)
{
	if (*cookie != 0)
		return B_BAD_INDEX;
	*outOutput = output;
	(*cookie)++;
	return B_OK;
}

status_t TestFilter::SetBufferGroup(const media_source& source, BBufferGroup* group)
{
	if (source != output.source)
		return B_MEDIA_BAD_SOURCE;
	// The filter has no buffers of its own, so the consumer's group is passed on to the producer
	// above. That needs a connected input, hence the error without one.
	if (input.source == media_source::null)
		return B_ERROR;
	int32 tag;
	return SetOutputBuffersFor(input.source, input.destination, group, nullptr, &tag);
}

status_t TestFilter::PrepareToConnect(const media_source& what, const media_destination& where,
	media_format* format, media_source* outSource, char* outName)
{
	if (what != output.source)
		return B_MEDIA_BAD_SOURCE;
	if (output.destination != media_destination::null)
		return B_MEDIA_ALREADY_CONNECTED;
	// Marks the output as taken before Connect confirms it; an error there frees it again.
	output.destination = where;
	output.format = *format;
	*outSource = output.source;
	std::strcpy(outName, "filter output");
	return B_OK;
}

void TestFilter::Connect(status_t error, const media_source&,
	const media_destination& destination, const media_format&, char*)
{
	if (error != B_OK) {
		output.destination = media_destination::null;
		return;
	}
	output.destination = destination;
	bigtime_t latency = 0;
	media_node_id timeSource;
	// Adds 100 microseconds for the filter itself: 2000 below becomes 2100 here, and a second
	// filter above would report 2200. If the query fails, the earlier latency stays.
	if (FindLatencyFor(destination, &latency, &timeSource) == B_OK)
		SetEventLatency(latency + 100);
}

void TestFilter::Disconnect(const media_source& what, const media_destination& where)
{
	if (what == output.source && where == output.destination)
		output.destination = media_destination::null;
}

void TestFilter::AdditionalBufferRequested(const media_source&, media_buffer_id, bigtime_t,
	const media_seek_tag*)
{
	// Hands the request to the producer above with the filter's own offline time, so a pull by the
	// last consumer travels up the chain.
	if (input.source != media_source::null)
		RequestAdditionalBuffer(input.source, OfflineTime());
}

void TestFilter::HandleEvent(const media_timed_event*, bigtime_t, bool) {}

// --- EventNode

EventNode::EventNode() : BMediaNode("EventNode"), BMediaEventLooper()
{
	BMediaRoster::Roster()->RegisterNode(this);
}

EventNode::~EventNode()
{
	Quit();
	BMediaRoster::Roster()->UnregisterNode(this);
}

void EventNode::HandleEvent(const media_timed_event* event, bigtime_t, bool)
{
	// Set before the event is listed, so a thread that finds the event in Events() also finds its
	// time.
	handledAt = system_time();
	std::lock_guard<std::mutex> lock(fLock);
	fEvents.push_back(Seen{event->type, event->event_time, event->bigdata, IsControlThread()});
}

status_t EventNode::HandleMessage(int32 code, const void*, size_t)
{
	if (code != kBlock)
		return B_ERROR;
	// Holds up the control thread itself, so events that fall due meanwhile are handled late. The
	// flag is not reset here, and a later kBlock message returns at once while it stays set.
	while (!release)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	return B_OK;
}

std::vector<EventNode::Seen> EventNode::Events()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fEvents;
}

// --- ParamNode

ParamNode::ParamNode() : BMediaNode("ParamNode"), BControllable(), BMediaEventLooper()
{
	// The ids 0 and 1 are the ones GetParameterValue and SetParameterValue branch on; a new
	// parameter needs a branch in both. The web is set before registration, so the node is
	// complete when others can find it.
	BParameterWeb* web = new BParameterWeb;
	BParameterGroup* group = web->MakeGroup("ParamNode");
	group->MakeContinuousParameter(0, B_MEDIA_RAW_VIDEO, "Gain", "TestGain", "dB", -10, 10, 0.5f);
	BDiscreteParameter* mode = group->MakeDiscreteParameter(1, B_MEDIA_RAW_VIDEO, "Mode",
		"TestMode");
	mode->AddItem(0, "Off");
	mode->AddItem(1, "On");
	SetParameterWeb(web);
	BMediaRoster::Roster()->RegisterNode(this);
}

ParamNode::~ParamNode()
{
	Quit();
	BMediaRoster::Roster()->UnregisterNode(this);
}

status_t ParamNode::GetParameterValue(int32 id, bigtime_t* lastChange, void* value,
	size_t* ioSize)
{
	// The flag stays set once raised, so a test can check it after many calls.
	if (!IsControlThread())
		offThread = true;
	// Both values are 4 bytes wide, and the caller's buffer must have room for them. An unknown id
	// returns before the size and time are written.
	if (id == 0)
		std::memcpy(value, &fGain, 4);
	else if (id == 1)
		std::memcpy(value, &fMode, 4);
	else
		return B_BAD_VALUE;
	*ioSize = 4;
	*lastChange = fLastChange;
	return B_OK;
}

void ParamNode::SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size)
{
	if (!IsControlThread())
		offThread = true;
	// A missing value or a size other than 4 is ignored: nothing is stored or broadcast.
	if (value == nullptr || size != 4)
		return;
	if (id == 0) {
		std::memcpy(&fGain, value, 4);
		// Broadcasts the stored copy, so listeners are told the value that a later read returns.
		BroadcastNewParameterValue(when, id, &fGain, 4);
	} else if (id == 1) {
		std::memcpy(&fMode, value, 4);
		BroadcastNewParameterValue(when, id, &fMode, 4);
	}
	fLastChange = when;
}

// --- NoticeLooper

NoticeLooper::NoticeLooper() : BLooper("notices")
{
	// Starts the looper's thread. The members are already built at this point, so a message may
	// arrive straight away.
	Run();
}

void NoticeLooper::MessageReceived(BMessage* message)
{
	{
		std::lock_guard<std::mutex> lock(fMessagesLock);
		// Stores a copy, because BLooper deletes the message after it has been dispatched.
		fMessages.push_back(*message);
	}
	fArrived.notify_all();
}

std::vector<BMessage> NoticeLooper::Messages()
{
	std::lock_guard<std::mutex> lock(fMessagesLock);
	return fMessages;
}

size_t NoticeLooper::CountOf(uint32 what)
{
	std::lock_guard<std::mutex> lock(fMessagesLock);
	size_t count = 0;
	for (const BMessage& message : fMessages)
		count += message.what == what ? 1 : 0;
	return count;
}

bool NoticeLooper::WaitForCount(uint32 what, size_t count, bigtime_t timeout)
{
	// At least `count` is enough: waiting for 2 also succeeds when 3 have come. CountOf takes the
	// lock anew at each poll, leaving MessageReceived free to add in between.
	return wait_for([&]() { return CountOf(what) >= count; }, timeout);
}

void NoticeLooper::Close()
{
	// BLooper requires the lock for Quit, which also deletes the object. The looper must therefore
	// come from new and must not be touched after this call.
	Lock();
	Quit();
}

}  // namespace test_nodes
