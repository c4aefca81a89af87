/*
 * Implements a raw video source and sink to place around a node under test. Test threads talk to
 * both through messages to their control ports, so frames are sent and buffers requested on the
 * node's own thread. What the hooks learn is stored under fLock, and the getters hand out copies
 * of it. fLock is not recursive: code that holds it must not call Output() or Input().
 */
#include "tests/support/EffectTestNodes.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/media/Buffer.h"
#include "platform/media/BufferGroup.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/TimeSource.h"

namespace {

// Private message codes, which the HandleMessage() overrides below pick out before the base
// classes see them.
constexpr int32 kSendCode = 0x7e570001;
constexpr int32 kSyncCode = 0x7e570002;
constexpr int32 kRequestCode = 0x7e570003;

void copy_name(char* to, const char* from)
{
	// At most B_MEDIA_NAME_LENGTH - 1 characters are copied, which leaves room for the terminator;
	// longer names are cut.
	const size_t length = strnlen(from, B_MEDIA_NAME_LENGTH - 1);
	std::memcpy(to, from, length);
	to[length] = '\0';
}

}  // namespace

// #pragma mark - TestProducer

TestProducer::TestProducer(const char* name, uint32 width, uint32 height, int32 buffers)
	: BMediaNode(name),
	  BBufferProducer(B_MEDIA_RAW_VIDEO),
	  BMediaEventLooper(),
	  fWidth(width),
	  fHeight(height),
	  fGroup(new BBufferGroup(size_t(width) * height * 4, buffers)),
	  fRoster(BMediaRoster::Roster())
{
	// Comes last, when the size, the group and the roster that the node relies on are set.
	fRoster->RegisterNode(this);
}

TestProducer::~TestProducer()
{
	// The node's thread must stop before the group it takes buffers from is deleted.
	Quit();
	fRoster->UnregisterNode(this);
	delete fGroup;
}

void TestProducer::NodeRegistered()
{
	// The port and the node's identity go into the output here, not in the constructor's
	// initialisers, since they belong to the registered node.
	std::lock_guard<std::mutex> lock(fLock);
	fOutput.node = Node();
	fOutput.source = media_source(ControlPort(), 0);
	fOutput.destination = media_destination::null;
	fOutput.format = raw_rgb32_format(fWidth, fHeight, 29.97f);
	copy_name(fOutput.name, "Test Output");
}

void TestProducer::Send(const test_frame& frame)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		// The frame is queued before its message is written. Each message stands for one queued
		// frame, so the handler can take the front without checking for an empty list.
		fPending.push_back(frame);
	}
	write_media_port(ControlPort(), kSendCode, nullptr, 0);
}

void TestProducer::Sync()
{
	std::unique_lock<std::mutex> lock(fLock);
	// Each call draws a ticket and waits until as many sync messages have been handled: a second
	// call gets 2 and waits for fSyncDone to reach 2. Messages written earlier are handled first,
	// so they are done by then.
	const int64 ticket = ++fSyncAsked;
	// The handler needs this lock to count the message, so it is not held while writing to the
	// port.
	lock.unlock();
	write_media_port(ControlPort(), kSyncCode, nullptr, 0);
	lock.lock();
	// A sync handled before the wait begins is not missed, because the condition is tested first.
	// After five seconds the call returns without reporting the timeout.
	fSynced.wait_for(lock, std::chrono::seconds(5), [&] { return fSyncDone >= ticket; });
}

int32 TestProducer::FreeBuffers()
{
	// Stays -1 if the group gives no count.
	int32 count = -1;
	fGroup->CountFreeBuffers(&count);
	return count;
}

media_output TestProducer::Output()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fOutput;
}

int32 TestProducer::AdditionalRequests()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fAdditional;
}

bigtime_t TestProducer::LatencyTold()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fLatencyTold;
}

status_t TestProducer::HandleMessage(int32 code, const void* data, size_t size)
{
	if (code == kSendCode) {
		test_frame frame;
		{
			std::lock_guard<std::mutex> lock(fLock);
			frame = fPending.front();
			fPending.erase(fPending.begin());
		}
		// Called after the lock is released, because sendNow() takes it again through Output().
		sendNow(frame);
		return B_OK;
	}
	if (code == kSyncCode) {
		std::lock_guard<std::mutex> lock(fLock);
		fSyncDone++;
		fSynced.notify_all();
		return B_OK;
	}
	if (BBufferProducer::HandleMessage(code, data, size) == B_OK)
		return B_OK;
	return BMediaNode::HandleMessage(code, data, size);
}

void TestProducer::sendNow(const test_frame& frame)
{
	media_output output = Output();
	const size_t frameSize = size_t(fWidth) * fHeight * 4;
	// Waits up to one second for a free buffer. If the consumer holds them all, the frame is
	// dropped silently.
	BBuffer* buffer = fGroup->RequestBuffer(frameSize, 1000000);
	if (buffer == nullptr)
		return;
	uint32* pixels = static_cast<uint32*>(buffer->Data());
	for (uint32 y = 0; y < fHeight; y++)
		for (uint32 x = 0; x < fWidth; x++)
			pixels[size_t(y) * fWidth + x] = frame.pixel ? frame.pixel(x, y) : 0;
	media_header* header = buffer->Header();
	header->type = B_MEDIA_RAW_VIDEO;
	// Only the announced size changes; the whole frame has been written either way. A test can
	// thus announce a short or an oversized frame.
	header->size_used = frame.size_used != 0 ? frame.size_used : uint32(frameSize);
	header->start_time = frame.start_time;
	media_destination destination = output.destination;
	// Replacing just the id keeps the connected port, so the buffer reaches the consumer with a
	// destination it does not own.
	if (frame.destination_id >= 0)
		destination.id = frame.destination_id;
	// A buffer that was not sent still belongs to this side and must go back to the group.
	if (SendBuffer(buffer, output.source, destination) != B_OK)
		buffer->Recycle();
}

status_t TestProducer::FormatSuggestionRequested(media_type, int32, media_format* format)
{
	*format = raw_rgb32_format(fWidth, fHeight, 29.97f);
	return B_OK;
}

status_t TestProducer::FormatProposal(const media_source& output, media_format* format)
{
	if (output != Output().source)
		return B_MEDIA_BAD_SOURCE;
	*format = raw_rgb32_format(fWidth, fHeight, 29.97f);
	return B_OK;
}

status_t TestProducer::GetNextOutput(int32* cookie, media_output* outOutput)
{
	// There is one output: cookie 0 yields it and becomes 1, which ends the listing.
	if (*cookie != 0)
		return B_BAD_INDEX;
	*outOutput = Output();
	*cookie = 1;
	return B_OK;
}

status_t TestProducer::PrepareToConnect(const media_source& what, const media_destination& where,
	media_format*, media_source* outSource, char* outName)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (what != fOutput.source)
		return B_MEDIA_BAD_SOURCE;
	// Reserves the output for this destination; Connect() confirms it, or clears it if the
	// connection failed.
	fOutput.destination = where;
	*outSource = fOutput.source;
	copy_name(outName, fOutput.name);
	return B_OK;
}

void TestProducer::Connect(status_t error, const media_source&, const media_destination& destination,
	const media_format& format, char*)
{
	std::lock_guard<std::mutex> lock(fLock);
	fOutput.destination = error == B_OK ? destination : media_destination::null;
	if (error == B_OK)
		fOutput.format = format;
}

void TestProducer::Disconnect(const media_source&, const media_destination&)
{
	std::lock_guard<std::mutex> lock(fLock);
	fOutput.destination = media_destination::null;
}

void TestProducer::AdditionalBufferRequested(const media_source&, media_buffer_id, bigtime_t,
	const media_seek_tag*)
{
	std::lock_guard<std::mutex> lock(fLock);
	fAdditional++;
}

void TestProducer::LatencyChanged(const media_source&, const media_destination&, bigtime_t latency,
	uint32)
{
	std::lock_guard<std::mutex> lock(fLock);
	fLatencyTold = latency;
}

// #pragma mark - TestConsumer

TestConsumer::TestConsumer(bigtime_t latency)
	: BMediaNode("TestConsumer"),
	  BBufferConsumer(B_MEDIA_RAW_VIDEO),
	  BMediaEventLooper(),
	  fLatency(latency),
	  fRoster(BMediaRoster::Roster())
{
	fRoster->RegisterNode(this);
}

TestConsumer::~TestConsumer()
{
	// Once the thread has stopped no buffer can arrive, so SetKeeping(false) returns the last of
	// those held.
	Quit();
	SetKeeping(false);
	fRoster->UnregisterNode(this);
}

void TestConsumer::NodeRegistered()
{
	std::lock_guard<std::mutex> lock(fLock);
	fInput.node = Node();
	fInput.source = media_source::null;
	fInput.destination = media_destination(ControlPort(), 0);
	fInput.format.type = B_MEDIA_RAW_VIDEO;
	copy_name(fInput.name, "Test Input");
}

media_input TestConsumer::Input()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fInput;
}

bool TestConsumer::WaitFor(size_t count)
{
	std::unique_lock<std::mutex> lock(fLock);
	// Frames are never removed from the list, so the count is the total since construction, not
	// since this call.
	return fChanged.wait_for(lock, std::chrono::seconds(5), [&] { return fFrames.size() >= count; });
}

std::vector<received_frame> TestConsumer::Frames()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fFrames;
}

void TestConsumer::SetKeeping(bool keep)
{
	std::lock_guard<std::mutex> lock(fLock);
	fKeeping = keep;
	if (!keep) {
		for (BBuffer* buffer : fKept)
			buffer->Recycle();
		fKept.clear();
	}
}

void TestConsumer::Sync()
{
	std::unique_lock<std::mutex> lock(fLock);
	const int64 ticket = ++fSyncAsked;
	lock.unlock();
	write_media_port(ControlPort(), kSyncCode, nullptr, 0);
	lock.lock();
	fChanged.wait_for(lock, std::chrono::seconds(5), [&] { return fSyncDone >= ticket; });
}

void TestConsumer::RequestMore()
{
	write_media_port(ControlPort(), kRequestCode, nullptr, 0);
}

status_t TestConsumer::HandleMessage(int32 code, const void* data, size_t size)
{
	if (code == kRequestCode) {
		// Input() has released the lock again before the request goes out.
		RequestAdditionalBuffer(Input().source, bigtime_t(0));
		return B_OK;
	}
	if (code == kSyncCode) {
		std::lock_guard<std::mutex> lock(fLock);
		fSyncDone++;
		fChanged.notify_all();
		return B_OK;
	}
	if (BBufferConsumer::HandleMessage(code, data, size) == B_OK)
		return B_OK;
	return BMediaNode::HandleMessage(code, data, size);
}

status_t TestConsumer::AcceptFormat(const media_destination&, media_format* format)
{
	return format->type == B_MEDIA_RAW_VIDEO ? B_OK : B_MEDIA_BAD_FORMAT;
}

status_t TestConsumer::GetNextInput(int32* cookie, media_input* outInput)
{
	if (*cookie != 0)
		return B_BAD_INDEX;
	*outInput = Input();
	*cookie = 1;
	return B_OK;
}

void TestConsumer::BufferReceived(BBuffer* buffer)
{
	received_frame frame;
	frame.header = *buffer->Header();
	const uint32* pixels = static_cast<const uint32*>(buffer->Data());
	// The header's size is not bounded by the buffer, so the smaller of the two counts. With 256
	// bytes available, a used size of 100 gives 25 pixels and one of 1000 gives 64.
	frame.pixels.assign(pixels, pixels + std::min<size_t>(buffer->SizeUsed(), buffer->SizeAvailable()) / 4);
	std::lock_guard<std::mutex> lock(fLock);
	// The pixels were copied above, since a recycled buffer may be refilled at once. The buffer is
	// returned before the frame is announced, so a test woken by WaitFor() finds it already given
	// back.
	if (fKeeping)
		fKept.push_back(buffer);
	else
		buffer->Recycle();
	fFrames.push_back(std::move(frame));
	fChanged.notify_all();
}

status_t TestConsumer::GetLatencyFor(const media_destination&, bigtime_t* outLatency,
	media_node_id* outTimeSource)
{
	*outLatency = fLatency;
	*outTimeSource = TimeSource()->ID();
	return B_OK;
}

status_t TestConsumer::Connected(const media_source& producer, const media_destination&,
	const media_format& withFormat, media_input* outInput)
{
	std::lock_guard<std::mutex> lock(fLock);
	fInput.source = producer;
	fInput.format = withFormat;
	*outInput = fInput;
	return B_OK;
}

void TestConsumer::Disconnected(const media_source&, const media_destination&)
{
	std::lock_guard<std::mutex> lock(fLock);
	fInput.source = media_source::null;
}
