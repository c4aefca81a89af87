/*
 * Implements a configurable raw video sink that records frames, status changes and hook calls. In
 * offline mode it also drives the producer: each buffer received moves the offline time and asks
 * for the next, until the allowed number of pulls is used up. Test threads reach the node through
 * its control port and read the records under fLock. That lock is released before any call that
 * goes out to the producer.
 */
#include "tests/support/FrameSink.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/media/Buffer.h"
#include "platform/media/BufferGroup.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/TimeSource.h"
#include "tests/support/MediaKitNodes.h"
#include "tests/support/NodeName.h"
#include "tools/ClipMaker.h"

namespace test_nodes {

namespace {

constexpr int32 kSyncCode = 0x7e570002;
constexpr int32 kRequestCode = 0x7e570003;

}  // namespace

sink_options pull_sink(int64 pulls)
{
	sink_options options;
	options.name = "PullConsumer";
	options.latency = 1000;
	options.pulls = pulls;
	options.copy_pixels = false;
	options.read_pattern = true;
	return options;
}

sink_options counting_sink(int64 frames)
{
	sink_options options;
	// The first frame comes without a pull and each pull brings one more, so 10 frames need 9
	// pulls. Zero or less gives none.
	options.pulls = frames > 0 ? frames - 1 : 0;
	options.copy_pixels = false;
	return options;
}

FrameSink::FrameSink(sink_options options)
	: BMediaNode(options.name),
	  BBufferConsumer(B_MEDIA_RAW_VIDEO),
	  BMediaEventLooper(),
	  fOptions(options),
	  fRoster(BMediaRoster::Roster())
{
	fRoster->RegisterNode(this);
}

FrameSink::~FrameSink()
{
	Quit();
	// Held buffers may come from the sink's own group, so they go back before that group is
	// deleted.
	SetKeeping(false);
	fRoster->UnregisterNode(this);
	delete fOwnGroup;
}

void FrameSink::Note(const char* hook)
{
	// A hook called from another thread is marked in the log: "consumer:Connected" becomes
	// "consumer:Connected!off-thread".
	if (fOptions.log != nullptr)
		fOptions.log->Add(std::string("consumer:") + hook + (IsControlThread() ? "" : "!off-thread"));
}

BBufferGroup* FrameSink::OwnGroup()
{
	std::lock_guard<std::mutex> lock(fLock);
	// The sink keeps ownership. The pointer goes stale when a later connection replaces the group
	// or the sink is destroyed.
	return fOwnGroup;
}

status_t FrameSink::RequestCompleted(const media_request_info& info)
{
	// Only the answer to SetOutputBuffersFor() is kept; other completed requests are ignored.
	if (info.what == media_request_info::B_SET_OUTPUT_BUFFERS_FOR)
		completedStatus = info.status;
	return B_OK;
}

void FrameSink::NodeRegistered()
{
	std::lock_guard<std::mutex> lock(fLock);
	fInput.node = Node();
	fInput.source = media_source::null;
	fInput.destination = media_destination(ControlPort(), 0);
	fInput.format.type = B_MEDIA_RAW_VIDEO;
	copy_name(fInput.name, fOptions.input_name);
}

media_input FrameSink::Input()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fInput;
}

bool FrameSink::WaitFor(size_t count, double seconds)
{
	std::unique_lock<std::mutex> lock(fLock);
	return fChanged.wait_for(lock, std::chrono::duration<double>(seconds),
		[&] { return fFrames.size() >= count; });
}

std::vector<received_frame> FrameSink::Frames()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fFrames;
}

std::vector<std::pair<int32, bigtime_t>> FrameSink::Statuses()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fStatuses;
}

void FrameSink::SetPulls(int64 pulls)
{
	std::lock_guard<std::mutex> lock(fLock);
	fOptions.pulls = pulls;
	// The allowance starts afresh: after 3 of 3 pulls, SetPulls(2) permits two more. It sends no
	// request itself; pulling resumes with the next buffer received.
	fPulled = 0;
}

void FrameSink::SetKeeping(bool keep)
{
	std::lock_guard<std::mutex> lock(fLock);
	fKeeping = keep;
	if (!keep) {
		for (BBuffer* buffer : fKept)
			buffer->Recycle();
		fKept.clear();
	}
}

void FrameSink::Sync()
{
	std::unique_lock<std::mutex> lock(fLock);
	// The ticket is compared with the number of sync messages handled, so calls that overlap each
	// wait for their own.
	const int64 ticket = ++fSyncAsked;
	lock.unlock();
	write_media_port(ControlPort(), kSyncCode, nullptr, 0);
	lock.lock();
	fChanged.wait_for(lock, std::chrono::seconds(5), [&] { return fSyncDone >= ticket; });
}

void FrameSink::RequestMore()
{
	write_media_port(ControlPort(), kRequestCode, nullptr, 0);
}

status_t FrameSink::HandleMessage(int32 code, const void* data, size_t size)
{
	if (code == kRequestCode) {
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

status_t FrameSink::AcceptFormat(const media_destination& dest, media_format* format)
{
	Note("AcceptFormat");
	if (dest != Input().destination)
		return B_MEDIA_BAD_DESTINATION;
	// An open format is narrowed to raw video and accepted; another specific type is refused.
	if (format->type == B_MEDIA_NO_TYPE)
		format->type = B_MEDIA_RAW_VIDEO;
	return format->type == B_MEDIA_RAW_VIDEO ? B_OK : B_MEDIA_BAD_FORMAT;
}

status_t FrameSink::GetNextInput(int32* cookie, media_input* outInput)
{
	if (*cookie != 0)
		return B_BAD_INDEX;
	*outInput = Input();
	*cookie = 1;
	return B_OK;
}

void FrameSink::BufferReceived(BBuffer* buffer)
{
	received_frame frame;
	frame.header = *buffer->Header();
	frame.size = buffer->SizeUsed();
	// The leading words are copied only if the buffer can hold them all.
	if (buffer->SizeAvailable() >= sizeof(frame.words))
		memcpy(frame.words, buffer->Data(), sizeof(frame.words));
	if (fOptions.copy_pixels) {
		const uint32* pixels = static_cast<const uint32*>(buffer->Data());
		frame.pixels.assign(pixels,
			pixels + std::min<size_t>(buffer->SizeUsed(), buffer->SizeAvailable()) / 4);
	}
	// Saved now because the frame is moved into the list before the time is needed.
	const bigtime_t start = frame.header.start_time;
	media_source source;
	bool pull;
	{
		// The lock covers fInput.format as well as the records, since the pattern is read with the
		// connected size.
		std::lock_guard<std::mutex> lock(fLock);
		if (fOptions.read_pattern) {
			const uint32 width = fInput.format.u.raw_video.display.line_width;
			const uint32 height = fInput.format.u.raw_video.display.line_count;
			const uint8* bytes = static_cast<const uint8*>(buffer->Data());
			frame.black = true;
			// Stops at the end of the frame or of the buffer, whichever comes first. One nonzero
			// byte, even in a pixel's fourth byte, means the frame is not black.
			for (size_t i = 0; i < size_t(width) * height * 4 && i < buffer->SizeAvailable(); i++) {
				if (bytes[i] != 0) {
					frame.black = false;
					break;
				}
			}
			frame.number = read_frame_number(static_cast<const uint32*>(buffer->Data()),
				int32(width), int32(height));
		}
		fFrames.push_back(std::move(frame));
		source = fInput.source;
		// Decided and counted under the lock, so SetPulls() cannot change the allowance in
		// between.
		pull = RunMode() == B_OFFLINE && fPulled < fOptions.pulls;
		if (pull)
			fPulled++;
		// From here on the buffer may be reused, so all reading of it comes before this.
		if (fKeeping)
			fKept.push_back(buffer);
		else
			buffer->Recycle();
		fChanged.notify_all();
	}
	// The time moves to this frame's start before the next is requested, so the producer does not
	// answer while the sink's clock still lags behind.
	if (RunMode() == B_OFFLINE)
		SetOfflineTime(start);
	if (pull)
		RequestAdditionalBuffer(source, start);
}

void FrameSink::ProducerDataStatus(const media_destination&, int32 status, bigtime_t at)
{
	std::lock_guard<std::mutex> lock(fLock);
	fStatuses.emplace_back(status, at);
	fChanged.notify_all();
}

status_t FrameSink::GetLatencyFor(const media_destination& forWhom, bigtime_t* outLatency,
	media_node_id* outTimeSource)
{
	Note("GetLatencyFor");
	if (forWhom != Input().destination)
		return B_MEDIA_BAD_DESTINATION;
	*outLatency = fOptions.latency;
	*outTimeSource = TimeSource()->ID();
	return B_OK;
}

status_t FrameSink::Connected(const media_source& producer, const media_destination& where,
	const media_format& withFormat, media_input* outInput)
{
	Note("Connected");
	BBufferGroup* group = nullptr;
	{
		std::lock_guard<std::mutex> lock(fLock);
		// All three refusals come before anything is stored, so a failed attempt leaves the input
		// as it was.
		if (where != fInput.destination)
			return B_MEDIA_BAD_DESTINATION;
		if (fInput.source != media_source::null)
			return B_MEDIA_ALREADY_CONNECTED;
		if (refuseConnection)
			return B_ERROR;
		fInput.source = producer;
		fInput.format = withFormat;
		*outInput = fInput;
		if (fOptions.own_buffers) {
			// The group of an earlier connection lives until now, because Disconnected() does not
			// delete it.
			delete fOwnGroup;
			const media_video_display_info& display = withFormat.u.raw_video.display;
			// Three buffers of four bytes a pixel: 320 by 240 makes 307200 bytes each.
			fOwnGroup = new BBufferGroup(size_t(display.line_width) * display.line_count * 4, 3);
			group = fOwnGroup;
		}
	}
	// Done after the lock is released; the outcome arrives later in RequestCompleted().
	if (group != nullptr) {
		int32 tag;
		SetOutputBuffersFor(producer, where, group, nullptr, &tag, true);
	}
	return B_OK;
}

void FrameSink::Disconnected(const media_source& producer, const media_destination& where)
{
	Note("Disconnected");
	std::lock_guard<std::mutex> lock(fLock);
	// A notice that does not match the current connection on both ends leaves it standing.
	if (producer == fInput.source && where == fInput.destination)
		fInput.source = media_source::null;
}

}  // namespace test_nodes
