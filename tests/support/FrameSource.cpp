/*
 * Drives a raw video producer from a test's thread while the sending itself happens on the node's
 * control thread. Send, SendStatus and Sync post a private code to the control port, and
 * HandleMessage does the work when that message is reached. In counting mode the frames come
 * instead from the start event and from the consumer's requests, both through sendCounted.
 * Connection state, the frame queue and the sync counters are shared between threads under fLock,
 * which is released before a buffer is requested or sent.
 */
#include "tests/support/FrameSource.h"

#include <chrono>
#include <cstring>

#include "platform/media/Buffer.h"
#include "platform/media/BufferGroup.h"
#include "platform/media/MediaRoster.h"
#include "tests/support/MediaKitNodes.h"
#include "tests/support/NodeName.h"
#include "tools/ClipMaker.h"

namespace test_nodes {

namespace {

// HandleMessage compares these codes before it tries the base classes, so a value that the kit
// also uses would hide the kit's own message.
constexpr int32 kSendCode = 0x7e570001;
constexpr int32 kSyncCode = 0x7e570002;
constexpr int32 kStatusCode = 0x7e570004;

// Travels through the port as raw bytes and is rebuilt with memcpy, so it must stay trivially
// copyable.
struct status_request {
	int32 status;
	bigtime_t at;
};

}  // namespace

source_options counting_source(CallLog* log, bigtime_t frameDuration)
{
	source_options options;
	options.use_consumer_group = true;
	options.log = log;
	options.counting = true;
	options.frame_duration = frameDuration;
	return options;
}

// The buffer size is computed in size_t to keep the product from wrapping at 32 bits; an 8 x 4
// frame takes 128 bytes. Registration comes last because NodeRegistered reads the size and the
// options.
FrameSource::FrameSource(const char* name, uint32 width, uint32 height, source_options options)
	: BMediaNode(name),
	  BBufferProducer(B_MEDIA_RAW_VIDEO),
	  BMediaEventLooper(),
	  fWidth(width),
	  fHeight(height),
	  fOptions(options),
	  fOwnGroup(new BBufferGroup(size_t(width) * height * 4, options.buffers)),
	  fRoster(BMediaRoster::Roster())
{
	fRoster->RegisterNode(this);
}

FrameSource::~FrameSource()
{
	// The control thread has to stop before the group is deleted, since sendNow and sendCounted
	// draw buffers from it.
	Quit();
	fRoster->UnregisterNode(this);
	delete fOwnGroup;
}

void FrameSource::NodeRegistered()
{
	registeredOnThread = IsControlThread();
	std::lock_guard<std::mutex> lock(fLock);
	fOutput.node = Node();
	fOutput.source = media_source(ControlPort(), 0);
	fOutput.destination = media_destination::null;
	fOutput.format = raw_rgb32_format(fWidth, fHeight, 29.97f);
	copy_name(fOutput.name, fOptions.output_name);
}

void FrameSource::Note(const char* hook)
{
	// A hook run on the control thread gives "producer:Connect", the same hook elsewhere
	// "producer:Connect!off-thread".
	if (fOptions.log != nullptr)
		fOptions.log->Add(std::string("producer:") + hook + (IsControlThread() ? "" : "!off-thread"));
}

void FrameSource::HandleEvent(const media_timed_event* event, bigtime_t, bool)
{
	if (fOptions.log != nullptr)
		fOptions.log->Add("producer:event " + std::to_string(event->type));
	if (fOptions.counting && event->type == BTimedEventQueue::B_START) {
		// Both values must be set before sendCounted, which takes the frame number from sent and
		// the stamp from fStart; a restart therefore numbers from 0 again.
		fStart = event->event_time;
		sent = 0;
		sendCounted();
	}
}

void FrameSource::sendCounted()
{
	media_output output;
	BBufferGroup* group;
	{
		// Copies the output and picks the group under the lock, then works on the copies, so other
		// threads can read the state while a frame is being sent.
		std::lock_guard<std::mutex> lock(fLock);
		output = fOutput;
		group = fConsumerGroup != nullptr ? fConsumerGroup : fOwnGroup;
	}
	if (output.destination == media_destination::null)
		return;
	const size_t frameSize = size_t(fWidth) * fHeight * 4;
	// The timeout is 0, so the control thread does not wait for a buffer. Without one the call
	// ends before sent is raised, and the next frame sent takes the number that was due.
	BBuffer* buffer = group->RequestBuffer(frameSize, 0);
	if (buffer == nullptr)
		return;
	int64 number = sent++;
	auto* words = static_cast<FrameWords*>(buffer->Data());
	words->number = uint32(number);
	words->filtered = 0;
	media_header* header = buffer->Header();
	header->type = B_MEDIA_RAW_VIDEO;
	header->size_used = uint32(frameSize);
	// With a start of 5000 and a duration of 1000, frame 3 is stamped 8000.
	header->start_time = fStart + number * fOptions.frame_duration;
	// Read before sending, because after a successful SendBuffer the buffer belongs to the
	// consumer and may already be recycled.
	bigtime_t start = header->start_time;
	if (SendBuffer(buffer, output.source, output.destination) != B_OK)
		buffer->Recycle();
	if (RunMode() == B_OFFLINE)
		SetOfflineTime(start);
}

void FrameSource::Send(const test_frame& frame)
{
	{
		// A test_frame holds a std::function and cannot cross the port as bytes, so it waits here
		// and the message carries no data. Queueing comes first: the handler takes the front frame
		// without checking for an empty list.
		std::lock_guard<std::mutex> lock(fLock);
		fPending.push_back(frame);
	}
	write_media_port(ControlPort(), kSendCode, nullptr, 0);
}

void FrameSource::Send(int64 index, bigtime_t start, uint32 sizeUsed)
{
	test_frame frame;
	frame.pattern = index;
	frame.start_time = start;
	frame.size_used = sizeUsed;
	Send(frame);
}

void FrameSource::SendStatus(int32 status, bigtime_t at)
{
	status_request request{status, at};
	write_media_port(ControlPort(), kStatusCode, &request, sizeof(request));
}

void FrameSource::Sync()
{
	// The port is read in order, so the sync message is reached after those posted earlier. With
	// tickets 1 and 2 waiting, fSyncDone at 1 releases just the first. The lock is dropped for the
	// write because the handler needs it to make progress. After 5 seconds the wait ends without
	// telling the caller.
	std::unique_lock<std::mutex> lock(fLock);
	const int64 ticket = ++fSyncAsked;
	lock.unlock();
	write_media_port(ControlPort(), kSyncCode, nullptr, 0);
	lock.lock();
	fSynced.wait_for(lock, std::chrono::seconds(5), [&] { return fSyncDone >= ticket; });
}

int32 FrameSource::FreeBuffers()
{
	// Counts the node's own group even while the consumer's is in use; -1 remains if the group
	// does not fill in a count.
	int32 count = -1;
	fOwnGroup->CountFreeBuffers(&count);
	return count;
}

media_output FrameSource::Output()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fOutput;
}

int32 FrameSource::Requests()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fRequests;
}

bigtime_t FrameSource::LatencyTold()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fLatencyTold;
}

bool FrameSource::UsesConsumerBuffers()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fConsumerGroup != nullptr;
}

status_t FrameSource::HandleMessage(int32 code, const void* data, size_t size)
{
	if (code == kSendCode) {
		test_frame frame;
		{
			// The frame is copied out and the lock released before sendNow, which takes the same
			// non-recursive mutex.
			std::lock_guard<std::mutex> lock(fLock);
			frame = fPending.front();
			fPending.erase(fPending.begin());
		}
		sendNow(frame);
		return B_OK;
	}
	// A status message of another size is left to the base classes.
	if (code == kStatusCode && size == sizeof(status_request)) {
		status_request request;
		memcpy(&request, data, sizeof(request));
		SendDataStatus(request.status, Output().destination, request.at);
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

void FrameSource::sendNow(const test_frame& frame)
{
	media_output output;
	BBufferGroup* group;
	{
		std::lock_guard<std::mutex> lock(fLock);
		output = fOutput;
		group = fConsumerGroup != nullptr ? fConsumerGroup : fOwnGroup;
	}
	const size_t frameSize = size_t(fWidth) * fHeight * 4;
	// Waits up to one second for a buffer, unlike sendCounted; after that the frame is dropped.
	BBuffer* buffer = group->RequestBuffer(frameSize, 1000000);
	if (buffer == nullptr)
		return;
	uint32* pixels = static_cast<uint32*>(buffer->Data());
	// A pattern number takes precedence over the pixel function. With neither, the frame is filled
	// with zeros.
	if (frame.pattern >= 0) {
		draw_test_frame(pixels, int32(fWidth), int32(fHeight), frame.pattern);
	} else {
		for (uint32 y = 0; y < fHeight; y++)
			for (uint32 x = 0; x < fWidth; x++)
				pixels[size_t(y) * fWidth + x] = frame.pixel ? frame.pixel(x, y) : 0;
	}
	media_header* header = buffer->Header();
	header->type = B_MEDIA_RAW_VIDEO;
	header->size_used = frame.size_used != 0 ? frame.size_used : uint32(frameSize);
	header->start_time = frame.start_time;
	media_destination destination = output.destination;
	// Replaces just the id and keeps the connected port, so a test can address an input the
	// consumer does not have.
	if (frame.destination_id >= 0)
		destination.id = frame.destination_id;
	if (SendBuffer(buffer, output.source, destination) != B_OK)
		buffer->Recycle();
}

status_t FrameSource::FormatSuggestionRequested(media_type, int32, media_format* format)
{
	*format = raw_rgb32_format(fWidth, fHeight, 29.97f);
	return B_OK;
}

status_t FrameSource::FormatProposal(const media_source& output, media_format* format)
{
	Note("FormatProposal");
	if (output != Output().source)
		return B_MEDIA_BAD_SOURCE;
	// An open type is accepted as well as raw video, and the proposal is then overwritten with
	// this node's fixed format.
	if (format->type != B_MEDIA_NO_TYPE && format->type != B_MEDIA_RAW_VIDEO)
		return B_MEDIA_BAD_FORMAT;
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
	Note("PrepareToConnect");
	std::lock_guard<std::mutex> lock(fLock);
	if (what != fOutput.source)
		return B_MEDIA_BAD_SOURCE;
	if (fOutput.destination != media_destination::null)
		return B_MEDIA_ALREADY_CONNECTED;
	// Reserves the output, so a second attempt is refused until Connect reports an error or
	// Disconnect clears it.
	fOutput.destination = where;
	*outSource = fOutput.source;
	copy_name(outName, fOutput.name);
	return B_OK;
}

void FrameSource::Connect(status_t error, const media_source&, const media_destination& destination,
	const media_format& format, char*)
{
	Note(error == B_OK ? "Connect" : "Connect(error)");
	{
		std::lock_guard<std::mutex> lock(fLock);
		// An error undoes the reservation made in PrepareToConnect and keeps the old format.
		fOutput.destination = error == B_OK ? destination : media_destination::null;
		if (error == B_OK)
			fOutput.format = format;
	}
	bigtime_t latency = -1;
	media_node_id timeSource = -1;
	if (error == B_OK && FindLatencyFor(destination, &latency, &timeSource) == B_OK)
		foundLatency = latency;
}

void FrameSource::Disconnect(const media_source&, const media_destination&)
{
	Note("Disconnect");
	std::lock_guard<std::mutex> lock(fLock);
	fOutput.destination = media_destination::null;
	// Forgets the consumer's group without deleting it; later frames use the node's own buffers
	// again.
	fConsumerGroup = nullptr;
}

status_t FrameSource::SetBufferGroup(const media_source& forSource, BBufferGroup* group)
{
	Note("SetBufferGroup");
	if (!fOptions.use_consumer_group)
		return BBufferProducer::SetBufferGroup(forSource, group);
	// Output() locks fLock itself, so this check has to come before the guard below.
	if (forSource != Output().source)
		return B_MEDIA_BAD_SOURCE;
	groupsOffered++;
	std::lock_guard<std::mutex> lock(fLock);
	fConsumerGroup = group;
	return B_OK;
}

void FrameSource::AdditionalBufferRequested(const media_source& source, media_buffer_id,
	bigtime_t, const media_seek_tag*)
{
	{
		// Counts a request for any source, but answers just those for its own output. The inner
		// scope frees the lock that sendCounted takes.
		std::lock_guard<std::mutex> lock(fLock);
		fRequests++;
	}
	if (fOptions.counting && source == Output().source)
		sendCounted();
}

void FrameSource::LatencyChanged(const media_source&, const media_destination&, bigtime_t latency,
	uint32)
{
	std::lock_guard<std::mutex> lock(fLock);
	fLatencyTold = latency;
}

}  // namespace test_nodes
