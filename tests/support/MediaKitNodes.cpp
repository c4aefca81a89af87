#include "tests/support/MediaKitNodes.h"

#include <chrono>
#include <thread>

#include "platform/kernel/OS.h"
#include "platform/media/TimeSource.h"

namespace test_nodes {

bool wait_for(const std::function<bool()>& condition, bigtime_t timeout)
{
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
	format.u.raw_video = media_raw_video_format::wildcard;
	format.u.raw_video.display.format = B_RGB32;
	format.u.raw_video.display.line_width = width;
	format.u.raw_video.display.line_count = height;
	format.u.raw_video.display.bytes_per_row = 4 * width;
	return format;
}

namespace {

size_t frame_size(const media_format& format)
{
	return size_t(format.u.raw_video.display.line_width) * format.u.raw_video.display.line_count
		* 4;
}

}  // namespace

// --- TestProducer

TestProducer::TestProducer(CallLog* log, const char* name)
	: BMediaNode(name), BBufferProducer(B_MEDIA_RAW_VIDEO), BMediaEventLooper(), fLog(log)
{
	BMediaRoster::Roster()->RegisterNode(this);
}

TestProducer::~TestProducer()
{
	Quit();
	BMediaRoster::Roster()->UnregisterNode(this);
	delete fOwnGroup;
}

void TestProducer::Note(const char* hook)
{
	if (fLog != nullptr)
		fLog->Add(std::string("producer:") + hook + (IsControlThread() ? "" : "!off-thread"));
}

void TestProducer::NodeRegistered()
{
	registeredOnThread = IsControlThread();
	output.node = Node();
	output.source = media_source(ControlPort(), 0);
	output.destination = media_destination::null;
	output.format = video_format();
	std::strcpy(output.name, "test output");
	Run();
}

status_t TestProducer::FormatProposal(const media_source& source, media_format* format)
{
	Note("FormatProposal");
	if (source != output.source)
		return B_MEDIA_BAD_SOURCE;
	if (format->type != B_MEDIA_NO_TYPE && format->type != B_MEDIA_RAW_VIDEO)
		return B_MEDIA_BAD_FORMAT;
	format->type = B_MEDIA_RAW_VIDEO;
	format->SpecializeTo(&output.format);
	return B_OK;
}

status_t TestProducer::GetNextOutput(int32* cookie, media_output* outOutput)
{
	if (*cookie != 0)
		return B_BAD_INDEX;
	*outOutput = output;
	(*cookie)++;
	return B_OK;
}

status_t TestProducer::DisposeOutputCookie(int32)
{
	return B_OK;
}

status_t TestProducer::SetBufferGroup(const media_source& source, BBufferGroup* group)
{
	Note("SetBufferGroup");
	if (source != output.source)
		return B_MEDIA_BAD_SOURCE;
	groupsOffered++;
	fGroup = group != nullptr ? group : fOwnGroup;
	return B_OK;
}

status_t TestProducer::PrepareToConnect(const media_source& what, const media_destination& where,
	media_format* format, media_source* outSource, char* outName)
{
	Note("PrepareToConnect");
	if (what != output.source)
		return B_MEDIA_BAD_SOURCE;
	if (output.destination != media_destination::null)
		return B_MEDIA_ALREADY_CONNECTED;
	output.destination = where;
	output.format = *format;
	*outSource = output.source;
	std::strcpy(outName, output.name);
	return B_OK;
}

void TestProducer::Connect(status_t error, const media_source&,
	const media_destination& destination, const media_format& format, char*)
{
	Note(error == B_OK ? "Connect" : "Connect(error)");
	if (error != B_OK) {
		output.destination = media_destination::null;
		return;
	}
	output.destination = destination;
	output.format = format;
	bigtime_t latency = -1;
	media_node_id timeSource = -1;
	if (FindLatencyFor(destination, &latency, &timeSource) == B_OK)
		foundLatency = latency;
	if (fOwnGroup == nullptr)
		fOwnGroup = new BBufferGroup(frame_size(format), 4);
	if (fGroup == nullptr)
		fGroup = fOwnGroup;
}

void TestProducer::Disconnect(const media_source& what, const media_destination& where)
{
	Note("Disconnect");
	if (what == output.source && where == output.destination) {
		output.destination = media_destination::null;
		fGroup = nullptr;
	}
}

void TestProducer::AdditionalBufferRequested(const media_source& source, media_buffer_id,
	bigtime_t, const media_seek_tag*)
{
	if (source == output.source)
		SendNext();
}

void TestProducer::SendNext()
{
	if (output.destination == media_destination::null || fGroup == nullptr)
		return;
	BBuffer* buffer = fGroup->RequestBuffer(frame_size(output.format), 0);
	if (buffer == nullptr)
		return;
	int64 number = sent++;
	auto* words = static_cast<FrameWords*>(buffer->Data());
	words->number = uint32(number);
	words->filtered = 0;
	media_header* header = buffer->Header();
	header->type = B_MEDIA_RAW_VIDEO;
	header->size_used = uint32(frame_size(output.format));
	header->start_time = fStart + number * frameDuration;
	bigtime_t start = header->start_time;
	if (SendBuffer(buffer, output.source, output.destination) != B_OK)
		buffer->Recycle();
	if (RunMode() == B_OFFLINE)
		SetOfflineTime(start);
}

void TestProducer::HandleEvent(const media_timed_event* event, bigtime_t, bool)
{
	if (fLog != nullptr)
		fLog->Add("producer:event " + std::to_string(event->type));
	if (event->type == B_START) {
		fStart = event->event_time;
		sent = 0;
		SendNext();
	}
}

// --- TestConsumer

TestConsumer::TestConsumer(CallLog* log, bool ownBuffers, const char* name)
	: BMediaNode(name), BBufferConsumer(B_MEDIA_RAW_VIDEO), BMediaEventLooper(), fLog(log),
	  fOwnBuffers(ownBuffers)
{
	input.destination = media_destination(ControlPort(), 0);
	input.format = video_format(0, 0);
	std::strcpy(input.name, "test input");
	BMediaRoster::Roster()->RegisterNode(this);
	input.node = Node();
}

TestConsumer::~TestConsumer()
{
	Quit();
	BMediaRoster::Roster()->UnregisterNode(this);
	delete fGroup;
}

void TestConsumer::Note(const char* hook)
{
	if (fLog != nullptr)
		fLog->Add(std::string("consumer:") + hook + (IsControlThread() ? "" : "!off-thread"));
}

status_t TestConsumer::AcceptFormat(const media_destination& dest, media_format* format)
{
	Note("AcceptFormat");
	if (dest != input.destination)
		return B_MEDIA_BAD_DESTINATION;
	if (format->type == B_MEDIA_NO_TYPE)
		format->type = B_MEDIA_RAW_VIDEO;
	if (format->type != B_MEDIA_RAW_VIDEO)
		return B_MEDIA_BAD_FORMAT;
	media_format defaults = video_format();
	format->SpecializeTo(&defaults);
	return B_OK;
}

status_t TestConsumer::GetNextInput(int32* cookie, media_input* outInput)
{
	if (*cookie != 0)
		return B_BAD_INDEX;
	*outInput = input;
	(*cookie)++;
	return B_OK;
}

void TestConsumer::BufferReceived(BBuffer* buffer)
{
	bool forUs = buffer->Header()->destination == input.destination.id;
	FrameWords words = *static_cast<FrameWords*>(buffer->Data());
	bigtime_t start = buffer->Header()->start_time;
	buffer->Recycle();
	if (!forUs)
		return;
	size_t count;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fFrames.push_back(words);
		count = fFrames.size();
	}
	fArrived.notify_all();
	if (RunMode() == B_OFFLINE)
		SetOfflineTime(start);
	if (int64(count) < wanted)
		RequestAdditionalBuffer(input.source, start);
}

status_t TestConsumer::GetLatencyFor(const media_destination& forWhom, bigtime_t* outLatency,
	media_node_id* outTimeSource)
{
	Note("GetLatencyFor");
	if (forWhom != input.destination)
		return B_MEDIA_BAD_DESTINATION;
	*outLatency = 1234;
	*outTimeSource = TimeSource()->ID();
	return B_OK;
}

status_t TestConsumer::Connected(const media_source& producer, const media_destination& where,
	const media_format& withFormat, media_input* outInput)
{
	Note("Connected");
	if (where != input.destination)
		return B_MEDIA_BAD_DESTINATION;
	if (input.source != media_source::null)
		return B_MEDIA_ALREADY_CONNECTED;
	if (refuseConnection)
		return B_ERROR;
	input.source = producer;
	input.format = withFormat;
	*outInput = input;
	if (fOwnBuffers) {
		delete fGroup;
		fGroup = new BBufferGroup(frame_size(withFormat), 3);
		int32 tag;
		SetOutputBuffersFor(producer, where, fGroup, nullptr, &tag, true);
	}
	return B_OK;
}

void TestConsumer::Disconnected(const media_source& producer, const media_destination& where)
{
	Note("Disconnected");
	if (producer == input.source && where == input.destination)
		input.source = media_source::null;
}

status_t TestConsumer::RequestCompleted(const media_request_info& info)
{
	if (info.what == media_request_info::B_SET_OUTPUT_BUFFERS_FOR)
		completedStatus = info.status;
	return B_OK;
}

void TestConsumer::HandleEvent(const media_timed_event* event, bigtime_t, bool)
{
	if (fLog != nullptr)
		fLog->Add("consumer:event " + std::to_string(event->type));
}

std::vector<FrameWords> TestConsumer::Frames()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fFrames;
}

size_t TestConsumer::Count()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fFrames.size();
}

bool TestConsumer::WaitForCount(size_t count, bigtime_t timeout)
{
	std::unique_lock<std::mutex> lock(fLock);
	return fArrived.wait_for(lock, std::chrono::microseconds(timeout),
		[&]() { return fFrames.size() >= count; });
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
	input.node = output.node = Node();
}

TestFilter::~TestFilter()
{
	Quit();
	BMediaRoster::Roster()->UnregisterNode(this);
}

status_t TestFilter::AcceptFormat(const media_destination& dest, media_format* format)
{
	if (dest != input.destination)
		return B_MEDIA_BAD_DESTINATION;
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
	if (buffer->Header()->destination != input.destination.id
		|| output.destination == media_destination::null) {
		buffer->Recycle();
		return;
	}
	static_cast<FrameWords*>(buffer->Data())->filtered++;
	bigtime_t start = buffer->Header()->start_time;
	if (SendBuffer(buffer, output.source, output.destination) != B_OK)
		buffer->Recycle();
	if (RunMode() == B_OFFLINE)
		SetOfflineTime(start);
}

status_t TestFilter::GetLatencyFor(const media_destination& forWhom, bigtime_t* outLatency,
	media_node_id* outTimeSource)
{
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
	output.format = withFormat;
	*outInput = input;
	return B_OK;
}

void TestFilter::Disconnected(const media_source& producer, const media_destination& where)
{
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
	handledAt = system_time();
	std::lock_guard<std::mutex> lock(fLock);
	fEvents.push_back(Seen{event->type, event->event_time, event->bigdata, IsControlThread()});
}

status_t EventNode::HandleMessage(int32 code, const void*, size_t)
{
	if (code != kBlock)
		return B_ERROR;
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
	if (!IsControlThread())
		offThread = true;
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
	if (value == nullptr || size != 4)
		return;
	if (id == 0) {
		std::memcpy(&fGain, value, 4);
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
	Run();
}

void NoticeLooper::MessageReceived(BMessage* message)
{
	{
		std::lock_guard<std::mutex> lock(fMessagesLock);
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
	return wait_for([&]() { return CountOf(what) >= count; }, timeout);
}

void NoticeLooper::Close()
{
	Lock();
	Quit();
}

}  // namespace test_nodes
