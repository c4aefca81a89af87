/*
 * Gives a media consumer its default hooks and the requests it can make of a producer. Each
 * request finds the producer's port from the source and posts a closure there, which later calls
 * the matching producer hook. B_OK therefore says that the request was posted, not that the
 * producer agreed; an unknown port, a port without a producer and a failed post all give
 * B_MEDIA_BAD_SOURCE. Only SetOutputBuffersFor brings an answer back, through a second post to
 * this node's own port.
 */
#include "platform/media/BufferConsumer.h"

#include <atomic>
#include <vector>

#include "platform/media/Buffer.h"
#include "platform/media/BufferProducer.h"
#include "platform/media/NodePort.h"

namespace {

// One counter serves the consumers of the whole process, and they may draw tags on different
// threads, hence the atomic.
std::atomic<int32> sNextChangeTag{1};

// The producer side of a source's port, or null.
std::shared_ptr<NodePort> producer_port(const media_source& source)
{
	std::shared_ptr<NodePort> port = find_port(source.port);
	return port && port->producer != nullptr ? port : nullptr;
}

}  // namespace

BBufferConsumer::BBufferConsumer(media_type consumerType)
	: BMediaNode("BBufferConsumer"), fConsumerType(consumerType)
{
	// BMediaNode is a virtual base, so a derived node's constructor initializes it and the
	// initializer above is then skipped. This body still runs, so the consumer kind is added in
	// either case.
	AddNodeKind(B_BUFFER_CONSUMER);
}

BBufferConsumer::~BBufferConsumer() = default;

status_t BBufferConsumer::AcceptFormat(const media_destination&, media_format*)
{
	return B_MEDIA_BAD_DESTINATION;
}

status_t BBufferConsumer::GetNextInput(int32*, media_input*)
{
	return B_BAD_INDEX;
}

void BBufferConsumer::DisposeInputCookie(int32) {}

void BBufferConsumer::BufferReceived(BBuffer* buffer)
{
	// A consumer that does not override this hook must still give the buffer back; otherwise it
	// would stay lent and the producer's group would run dry.
	if (buffer != nullptr)
		buffer->Recycle();
}

void BBufferConsumer::ProducerDataStatus(const media_destination&, int32, bigtime_t) {}

status_t BBufferConsumer::GetLatencyFor(const media_destination&, bigtime_t*, media_node_id*)
{
	return B_MEDIA_BAD_DESTINATION;
}

status_t BBufferConsumer::Connected(const media_source&, const media_destination&,
	const media_format&, media_input*)
{
	return B_MEDIA_BAD_DESTINATION;
}

void BBufferConsumer::Disconnected(const media_source&, const media_destination&) {}

status_t BBufferConsumer::FormatChanged(const media_source&, const media_destination&, int32,
	const media_format&)
{
	return B_MEDIA_BAD_FORMAT;
}

status_t BBufferConsumer::SeekTagRequested(const media_destination&, bigtime_t, uint32,
	media_seek_tag*, bigtime_t*, uint32*)
{
	return B_ERROR;
}


status_t BBufferConsumer::RequestAdditionalBuffer(const media_source& source,
	bigtime_t startTime, void*)
{
	std::shared_ptr<NodePort> port = producer_port(source);
	if (!port)
		return B_MEDIA_BAD_SOURCE;
	BBufferProducer* producer = port->producer;
	status_t status = post_to_port(port, [producer, source, startTime]() {
		// No previous buffer is named here, so its id is -1; real ids count up from 1. The
		// overload below does the reverse: it passes the id and a time of 0.
		producer->AdditionalBufferRequested(source, -1, startTime, nullptr);
	});
	return status == B_OK ? B_OK : B_MEDIA_BAD_SOURCE;
}

status_t BBufferConsumer::RequestAdditionalBuffer(const media_source& source,
	BBuffer* previousBuffer, void*)
{
	std::shared_ptr<NodePort> port = producer_port(source);
	if (!port)
		return B_MEDIA_BAD_SOURCE;
	BBufferProducer* producer = port->producer;
	// Only the id: the buffer may already be back in its pool and in use.
	media_buffer_id previous = previousBuffer != nullptr ? previousBuffer->ID() : -1;
	status_t status = post_to_port(port, [producer, source, previous]() {
		producer->AdditionalBufferRequested(source, previous, 0, nullptr);
	});
	return status == B_OK ? B_OK : B_MEDIA_BAD_SOURCE;
}

status_t BBufferConsumer::SetOutputBuffersFor(const media_source& source,
	const media_destination& destination, BBufferGroup* group, void* userData,
	int32* changeTag, bool, void*)
{
	std::shared_ptr<NodePort> port = producer_port(source);
	if (!port)
		return B_MEDIA_BAD_SOURCE;
	int32 tag = sNextChangeTag++;
	// The tag is stored before the post, so the caller can already match it when RequestCompleted
	// arrives. It is also set when the post fails.
	if (changeTag != nullptr)
		*changeTag = tag;
	BBufferProducer* producer = port->producer;
	// A weak pointer, so that a request still queued at the producer does not keep this node's
	// port alive.
	std::weak_ptr<NodePort> self = Port();
	BMediaNode* me = this;
	status_t status = post_to_port(port, [=]() {
		// Runs on the producer's side. Only the pointer to the group travels, so a non-null group
		// must still exist when this hook is called. A refusal is reported back as well, in
		// info.status.
		status_t answer = producer->SetBufferGroup(source, group);
		media_request_info info;
		std::memset(static_cast<void*>(&info), 0, sizeof(info));
		info.what = media_request_info::B_SET_OUTPUT_BUFFERS_FOR;
		info.change_tag = tag;
		info.status = answer;
		info.cookie = userData;
		info.user_data = userData;
		info.source = source;
		info.destination = destination;
		info.format = media_format();
		post_to_port(self.lock(), [me, info]() { me->RequestCompleted(info); });
	});
	return status == B_OK ? B_OK : B_MEDIA_BAD_SOURCE;
}

status_t BBufferConsumer::SendLatencyChange(const media_source& source,
	const media_destination& destination, bigtime_t myNewLatency, uint32 flags)
{
	std::shared_ptr<NodePort> port = producer_port(source);
	if (!port)
		return B_MEDIA_BAD_SOURCE;
	BBufferProducer* producer = port->producer;
	status_t status = post_to_port(port, [=]() {
		producer->LatencyChanged(source, destination, myNewLatency, flags);
	});
	return status == B_OK ? B_OK : B_MEDIA_BAD_SOURCE;
}

status_t BBufferConsumer::NotifyLateProducer(const media_source& whatSource, bigtime_t howMuch,
	bigtime_t performanceTime)
{
	std::shared_ptr<NodePort> port = producer_port(whatSource);
	if (!port)
		return B_MEDIA_BAD_SOURCE;
	BBufferProducer* producer = port->producer;
	status_t status = post_to_port(port, [=]() {
		producer->LateNoticeReceived(whatSource, howMuch, performanceTime);
	});
	return status == B_OK ? B_OK : B_MEDIA_BAD_SOURCE;
}

status_t BBufferConsumer::SetVideoClippingFor(const media_source& output,
	const media_destination&, const int16* shorts, int32 shortCount,
	const media_video_display_info& display, void*, int32* changeTag, void*)
{
	std::shared_ptr<NodePort> port = producer_port(output);
	if (!port)
		return B_MEDIA_BAD_SOURCE;
	if (changeTag != nullptr)
		*changeTag = sNextChangeTag++;
	// The values are copied because the caller's array may be gone when the closure runs. A null
	// array or a count of 0 or less gives an empty list. Sharing the vector also lets the closure
	// pass the hook a non-const pointer, which a vector captured by value would not allow here.
	auto clip = std::make_shared<std::vector<int16>>(
		shorts, shorts + (shorts != nullptr && shortCount > 0 ? shortCount : 0));
	BBufferProducer* producer = port->producer;
	status_t status = post_to_port(port, [=]() {
		producer->VideoClippingChanged(output, int16(clip->size()), clip->data(), display,
			nullptr);
	});
	return status == B_OK ? B_OK : B_MEDIA_BAD_SOURCE;
}

void BBufferConsumer::Recycle(BBuffer* buffer)
{
	if (buffer != nullptr)
		buffer->Recycle();
}
