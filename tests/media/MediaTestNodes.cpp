/*
 * Supplies raw-video endpoints for media tests and a recorder of diagnostic lines. The producer's
 * Send and SendStatus merely write a request to its control port; HandleMessage later turns it
 * into a drawn buffer or a status call towards the current destination. The consumer notes what
 * arrived, recycles the buffer and, when offline, may ask for another, which the producer counts
 * without answering. Test threads and node threads meet in each object's fLock, and waiters sleep
 * on a condition variable. Nodes register when constructed and must quit before they unregister.
 */
#include "tests/media/MediaTestNodes.h"

#include <chrono>

#include <gtest/gtest.h>
#include <cstring>

#include "platform/media/Buffer.h"
#include "platform/media/BufferGroup.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/TimeSource.h"
#include "tools/ClipMaker.h"

namespace {

// Private codes for the node's own port; HandleMessage tests for them before it offers a message
// to the base classes.
constexpr int32 kSendFrame = 0x6b740001;
constexpr int32 kSendStatus = 0x6b740002;

// Copied bytewise through the port, so it must stay trivially copyable. A frame request uses
// index, start and sizeUsed; a status request uses status and carries its time in start.
struct send_request {
	int64 index;
	bigtime_t start;
	uint32 sizeUsed;
	int32 status;
};

}  // namespace

DiagCapture::DiagCapture()
{
	// The sink replaced here is put back by the destructor, so nested captures have to end in
	// reverse order.
	fPrevious = set_diagnostics_sink([this](const std::string& line) {
		std::lock_guard<std::mutex> lock(fLock);
		fText += line;
		fChanged.notify_all();
	});
}

DiagCapture::~DiagCapture()
{
	set_diagnostics_sink(fPrevious);
}

std::string DiagCapture::Text()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fText;
}

static int count_in(const std::string& text, const std::string& what)
{
	int count = 0;
	// Resumes behind the whole match, so overlaps count once: "aa" in "aaa" gives 1. The search
	// advances by the length of what, which must therefore not be empty.
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
		count++;
	return count;
}

int DiagCapture::Count(const std::string& what)
{
	std::lock_guard<std::mutex> lock(fLock);
	return count_in(fText, what);
}

bool DiagCapture::WaitFor(const std::string& what, int times, double seconds)
{
	std::unique_lock<std::mutex> lock(fLock);
	// Lines collected before the call count too, so the wait can end at once. On a timeout the
	// result is the condition's last value.
	return fChanged.wait_for(lock, std::chrono::duration<double>(seconds),
		[&] { return count_in(fText, what) >= times; });
}

// #pragma mark - PullConsumer

PullConsumer::PullConsumer(int64 pulls)
	: BMediaNode("PullConsumer"),
	  BBufferConsumer(B_MEDIA_RAW_VIDEO),
	  BMediaEventLooper(),
	  fPulls(pulls)
{
	BMediaRoster::Roster()->RegisterNode(this);
}

PullConsumer::~PullConsumer()
{
	// Ends the node's thread while the members its handlers use still exist.
	Quit();
	BMediaRoster::Roster()->UnregisterNode(this);
}

void PullConsumer::NodeRegistered()
{
	std::lock_guard<std::mutex> lock(fLock);
	fInput.node = Node();
	fInput.destination = media_destination(ControlPort(), 0);
	fInput.format.type = B_MEDIA_RAW_VIDEO;
	strcpy(fInput.name, "Pull Input");
}

media_input PullConsumer::Input()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fInput;
}

bool PullConsumer::WaitFor(size_t count, double seconds)
{
	std::unique_lock<std::mutex> lock(fLock);
	// Frames are not cleared anywhere, so count is a total since construction and not a number of
	// new frames.
	return fChanged.wait_for(lock, std::chrono::duration<double>(seconds),
		[&] { return fFrames.size() >= count; });
}

std::vector<received_frame> PullConsumer::Frames()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fFrames;
}

std::vector<std::pair<int32, bigtime_t>> PullConsumer::Statuses()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fStatuses;
}

void PullConsumer::SetPulls(int64 pulls)
{
	std::lock_guard<std::mutex> lock(fLock);
	// Starts a fresh allowance but requests nothing itself; the next request follows the next
	// buffer received.
	fPulls = pulls;
	fPulled = 0;
}

status_t PullConsumer::AcceptFormat(const media_destination&, media_format* format)
{
	if (format->type == B_MEDIA_NO_TYPE)
		format->type = B_MEDIA_RAW_VIDEO;
	return format->type == B_MEDIA_RAW_VIDEO ? B_OK : B_MEDIA_BAD_FORMAT;
}

status_t PullConsumer::GetNextInput(int32* cookie, media_input* outInput)
{
	// The cookie goes from 0 to 1 on the first call, so an enumeration yields exactly one input.
	if (*cookie != 0)
		return B_BAD_INDEX;
	*outInput = Input();
	*cookie = 1;
	return B_OK;
}

// Everything wanted from the buffer is copied out before Recycle, because the producer may then
// refill its memory.
void PullConsumer::BufferReceived(BBuffer* buffer)
{
	received_frame frame;
	frame.header = *buffer->Header();
	frame.size = buffer->SizeUsed();
	media_source source;
	bool pull;
	{
		std::lock_guard<std::mutex> lock(fLock);
		uint32 width = fInput.format.u.raw_video.display.line_width;
		uint32 height = fInput.format.u.raw_video.display.line_count;
		const uint8* bytes = static_cast<const uint8*>(buffer->Data());
		frame.black = true;
		// Covers the connected picture at four bytes a pixel, 307200 bytes for 320 by 240. The
		// limit is the buffer's capacity, not its used size, so a frame marked short is still
		// judged over the whole picture.
		for (size_t i = 0; i < size_t(width) * height * 4 && i < buffer->SizeAvailable(); i++) {
			if (bytes[i] != 0) {
				frame.black = false;
				break;
			}
		}
		frame.number = read_frame_number(static_cast<const uint32*>(buffer->Data()), int32(width), int32(height));
		fFrames.push_back(frame);
		source = fInput.source;
		// With fPulls at 3, the first three offline buffers each ask for one more and the fourth
		// does not.
		pull = RunMode() == B_OFFLINE && fPulled < fPulls;
		if (pull)
			fPulled++;
		fChanged.notify_all();
	}
	// Recycled before the request, so this buffer is free again when the producer acts on it; both
	// calls run without the lock.
	buffer->Recycle();
	if (pull)
		RequestAdditionalBuffer(source, frame.header.start_time);
}

void PullConsumer::ProducerDataStatus(const media_destination&, int32 status, bigtime_t at)
{
	std::lock_guard<std::mutex> lock(fLock);
	fStatuses.emplace_back(status, at);
	fChanged.notify_all();
}

status_t PullConsumer::GetLatencyFor(const media_destination&, bigtime_t* outLatency,
	media_node_id* outTimeSource)
{
	*outLatency = 1000;
	*outTimeSource = TimeSource()->ID();
	return B_OK;
}

status_t PullConsumer::Connected(const media_source& producer, const media_destination&,
	const media_format& withFormat, media_input* outInput)
{
	std::lock_guard<std::mutex> lock(fLock);
	// Later requests go to this source, and the format gives BufferReceived its picture size.
	fInput.source = producer;
	fInput.format = withFormat;
	*outInput = fInput;
	return B_OK;
}

void PullConsumer::Disconnected(const media_source&, const media_destination&)
{
	std::lock_guard<std::mutex> lock(fLock);
	fInput.source = media_source::null;
}

// #pragma mark - FrameSource

FrameSource::FrameSource(uint32 width, uint32 height)
	: BMediaNode("FrameSource"),
	  BBufferProducer(B_MEDIA_RAW_VIDEO),
	  BMediaEventLooper(),
	  fWidth(width),
	  fHeight(height),
	  fOwnGroup(new BBufferGroup(size_t(width) * height * 4, 4)),
	  fGroup(nullptr)
{
	BMediaRoster::Roster()->RegisterNode(this);
}

FrameSource::~FrameSource()
{
	Quit();
	BMediaRoster::Roster()->UnregisterNode(this);
	// Freed after the thread that draws from it has ended. A group held in fGroup is the
	// consumer's and is not deleted here.
	delete fOwnGroup;
}

void FrameSource::NodeRegistered()
{
	std::lock_guard<std::mutex> lock(fLock);
	fOutput.node = Node();
	fOutput.source = media_source(ControlPort(), 0);
	fOutput.destination = media_destination::null;
	fOutput.format = raw_rgb32_format(fWidth, fHeight, 29.97f);
	strcpy(fOutput.name, "Frame Source");
}

media_output FrameSource::Output()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fOutput;
}

void FrameSource::Send(int64 index, bigtime_t start, uint32 sizeUsed)
{
	send_request request{index, start, sizeUsed, 0};
	write_media_port(ControlPort(), kSendFrame, &request, sizeof(request));
}

void FrameSource::SendStatus(int32 status, bigtime_t at)
{
	send_request request{0, at, 0, status};
	write_media_port(ControlPort(), kSendStatus, &request, sizeof(request));
}

int32 FrameSource::Requests()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fRequests;
}

bool FrameSource::UsesConsumerBuffers()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fGroup != nullptr;
}

status_t FrameSource::HandleMessage(int32 code, const void* data, size_t size)
{
	// The size is checked before the copy; a message of another length goes on to the base
	// classes.
	if ((code == kSendFrame || code == kSendStatus) && size == sizeof(send_request)) {
		send_request request;
		memcpy(&request, data, sizeof(request));
		media_output output = Output();
		if (code == kSendStatus) {
			SendDataStatus(request.status, output.destination, request.start);
			return B_OK;
		}
		BBufferGroup* group;
		{
			std::lock_guard<std::mutex> lock(fLock);
			group = fGroup != nullptr ? fGroup : fOwnGroup;
		}
		size_t bytes = size_t(fWidth) * fHeight * 4;
		// Waits up to 1000000 microseconds, one second, outside the lock. Without a free buffer
		// the frame is dropped, yet the message counts as handled.
		BBuffer* buffer = group->RequestBuffer(bytes, 1000000);
		if (buffer == nullptr)
			return B_OK;
		draw_test_frame(static_cast<uint32*>(buffer->Data()), int32(fWidth), int32(fHeight), request.index);
		media_header* header = buffer->Header();
		header->type = B_MEDIA_RAW_VIDEO;
		// A nonzero request changes just this header field; the whole picture has been drawn
		// regardless.
		header->size_used = request.sizeUsed != 0 ? request.sizeUsed : uint32(bytes);
		header->start_time = request.start;
		// After a failed send the buffer is still ours, and keeping it would drain the group.
		if (SendBuffer(buffer, output.source, output.destination) != B_OK)
			buffer->Recycle();
		return B_OK;
	}
	if (BBufferProducer::HandleMessage(code, data, size) == B_OK)
		return B_OK;
	return BMediaNode::HandleMessage(code, data, size);
}

status_t FrameSource::FormatProposal(const media_source& output, media_format* format)
{
	// For its own source the node overwrites whatever format was proposed.
	if (output != Output().source)
		return B_MEDIA_BAD_SOURCE;
	*format = raw_rgb32_format(fWidth, fHeight, 29.97f);
	return B_OK;
}

status_t FrameSource::GetNextOutput(int32* cookie, media_output* outOutput)
{
	if (*cookie != 0)
		return B_BAD_INDEX;
	*outOutput = Output();
	*cookie = 1;
	return B_OK;
}

status_t FrameSource::PrepareToConnect(const media_source& what, const media_destination& where,
	media_format*, media_source* outSource, char* outName)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (what != fOutput.source)
		return B_MEDIA_BAD_SOURCE;
	// Provisional until Connect, which confirms the destination or clears it on an error.
	fOutput.destination = where;
	*outSource = fOutput.source;
	strcpy(outName, fOutput.name);
	return B_OK;
}

void FrameSource::Connect(status_t error, const media_source&, const media_destination& destination,
	const media_format&, char*)
{
	std::lock_guard<std::mutex> lock(fLock);
	fOutput.destination = error == B_OK ? destination : media_destination::null;
}

void FrameSource::Disconnect(const media_source&, const media_destination&)
{
	std::lock_guard<std::mutex> lock(fLock);
	fOutput.destination = media_destination::null;
	// Later frames come from fOwnGroup again, as the consumer's group may go away with the
	// connection.
	fGroup = nullptr;
}

status_t FrameSource::SetBufferGroup(const media_source&, BBufferGroup* group)
{
	std::lock_guard<std::mutex> lock(fLock);
	fGroup = group;
	return B_OK;
}

void FrameSource::AdditionalBufferRequested(const media_source&, media_buffer_id, bigtime_t,
	const media_seek_tag*)
{
	std::lock_guard<std::mutex> lock(fLock);
	fRequests++;
}

// The nodes' lines are read through DiagCapture; the rest are dropped.
namespace {
class QuietDiagnostics : public testing::Environment {
public:
	// Runs before the tests, so a DiagCapture made inside one saves this empty sink and restores
	// it.
	void SetUp() override { set_diagnostics_sink([](const std::string&) {}); }
};
// GoogleTest takes ownership of the environment, so nothing here deletes it.
const testing::Environment* const kQuiet = testing::AddGlobalTestEnvironment(new QuietDiagnostics);
}  // namespace
