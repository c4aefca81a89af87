/*
 * Gives a media producer its default hooks and the calls by which it reaches the consumer behind a
 * destination. Buffers and data status are posted to the consumer's port, so B_OK does not mean
 * that the consumer has handled them. Latency and seek tag queries instead wait for the consumer's
 * hook, up to media_call_timeout(), and copy its results out only on success. Every path first
 * looks up the port and gives B_MEDIA_BAD_DESTINATION when there is none with a consumer.
 */
#include "platform/media/BufferProducer.h"

#include "platform/media/Buffer.h"
#include "platform/media/BufferConsumer.h"
#include "platform/media/NodePort.h"

namespace {

// The consumer side of a destination's port, or null.
std::shared_ptr<NodePort> consumer_port(const media_destination& destination)
{
	std::shared_ptr<NodePort> port = find_port(destination.port);
	// A port without a consumer side is treated as not found, so the callers can use
	// port->consumer without a check of their own.
	return port && port->consumer != nullptr ? port : nullptr;
}

}  // namespace

BBufferProducer::BBufferProducer(media_type producerType)
	: BMediaNode("BBufferProducer"), fProducerType(producerType)
{
	AddNodeKind(B_BUFFER_PRODUCER);
}

BBufferProducer::~BBufferProducer() = default;

status_t BBufferProducer::FormatSuggestionRequested(media_type, int32, media_format*)
{
	return B_MEDIA_BAD_FORMAT;
}

status_t BBufferProducer::FormatProposal(const media_source&, media_format*)
{
	return B_MEDIA_BAD_SOURCE;
}

status_t BBufferProducer::FormatChangeRequested(const media_source&, const media_destination&,
	media_format*, int32*)
{
	return B_MEDIA_BAD_FORMAT;
}

status_t BBufferProducer::GetNextOutput(int32*, media_output*)
{
	// Reports no outputs from the first call on and leaves the cookie untouched, which is why
	// DisposeOutputCookie has nothing to free.
	return B_BAD_INDEX;
}

status_t BBufferProducer::DisposeOutputCookie(int32)
{
	return B_OK;
}

status_t BBufferProducer::SetBufferGroup(const media_source&, BBufferGroup*)
{
	// For a request made through SetOutputBuffersFor, this refusal reaches the consumer as the
	// status of its RequestCompleted call.
	return B_ERROR;
}

status_t BBufferProducer::VideoClippingChanged(const media_source&, int16, int16*,
	const media_video_display_info&, int32*)
{
	return B_ERROR;
}

status_t BBufferProducer::GetLatency(bigtime_t* outLatency)
{
	// A producer that does not override this reports success with a latency of 0.
	if (outLatency != nullptr)
		*outLatency = 0;
	return B_OK;
}

status_t BBufferProducer::PrepareToConnect(const media_source&, const media_destination&,
	media_format*, media_source*, char*)
{
	return B_MEDIA_BAD_SOURCE;
}

void BBufferProducer::Connect(status_t, const media_source&, const media_destination&,
	const media_format&, char*)
{
}

void BBufferProducer::Disconnect(const media_source&, const media_destination&) {}

void BBufferProducer::LateNoticeReceived(const media_source&, bigtime_t, bigtime_t) {}

void BBufferProducer::EnableOutput(const media_source&, bool, int32*) {}

status_t BBufferProducer::SetPlayRate(int32, int32)
{
	return B_ERROR;
}

void BBufferProducer::AdditionalBufferRequested(const media_source&, media_buffer_id, bigtime_t,
	const media_seek_tag*)
{
}

void BBufferProducer::LatencyChanged(const media_source&, const media_destination&, bigtime_t,
	uint32)
{
}


status_t BBufferProducer::SendBuffer(BBuffer* buffer, const media_source&,
	const media_destination& destination)
{
	// The source plays no part: the destination alone decides where the buffer goes.
	return SendBuffer(buffer, destination);
}

status_t BBufferProducer::SendBuffer(BBuffer* buffer, const media_destination& destination)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	// When no port is found the buffer has not been touched and still belongs to the caller, who
	// must send it elsewhere or recycle it.
	std::shared_ptr<NodePort> port = consumer_port(destination);
	if (!port)
		return B_MEDIA_BAD_DESTINATION;
	// Written before the post, because afterwards the consumer may already be reading the header
	// or have recycled the buffer.
	buffer->Header()->destination = destination.id;
	BBufferConsumer* consumer = port->consumer;
	// Only the pointer travels, so the consumer works on the same memory. After a successful post
	// the producer must no longer use the buffer.
	status_t status = post_to_port(port,
		[consumer, buffer]() { consumer->BufferReceived(buffer); },
		[buffer]() { buffer->Recycle(); });
	return status == B_OK ? B_OK : B_MEDIA_BAD_DESTINATION;
}

status_t BBufferProducer::SendDataStatus(int32 status, const media_destination& destination,
	bigtime_t atTime)
{
	std::shared_ptr<NodePort> port = consumer_port(destination);
	if (!port)
		return B_MEDIA_BAD_DESTINATION;
	BBufferConsumer* consumer = port->consumer;
	status_t result = post_to_port(port, [consumer, destination, status, atTime]() {
		consumer->ProducerDataStatus(destination, status, atTime);
	});
	return result == B_OK ? B_OK : B_MEDIA_BAD_DESTINATION;
}

status_t BBufferProducer::FindLatencyFor(const media_destination& destination,
	bigtime_t* outLatency, media_node_id* outTimeSource)
{
	std::shared_ptr<NodePort> port = consumer_port(destination);
	if (!port)
		return B_MEDIA_BAD_DESTINATION;
	struct Answer {
		bigtime_t latency = 0;
		// These defaults are what the caller sees if the hook succeeds without filling in a value:
		// latency 0 and time source -1.
		media_node_id timeSource = -1;
	};
	// Shared with the closure because the wait can time out before the hook has finished. A late
	// hook then writes into this block, which the closure keeps alive, and not into a stack frame
	// that is gone.
	auto answer = std::make_shared<Answer>();
	BBufferConsumer* consumer = port->consumer;
	status_t status = call_on_port(port, [consumer, destination, answer]() {
		return consumer->GetLatencyFor(destination, &answer->latency, &answer->timeSource);
	}, media_call_timeout());
	// On failure or timeout the caller's variables keep their old values. Either pointer may be
	// null if that result is not wanted.
	if (status == B_OK) {
		if (outLatency != nullptr)
			*outLatency = answer->latency;
		if (outTimeSource != nullptr)
			*outTimeSource = answer->timeSource;
	}
	return status;
}

status_t BBufferProducer::FindSeekTag(const media_destination& destination,
	bigtime_t targetTime, media_seek_tag* outTag, bigtime_t* outTaggedTime, uint32* outFlags,
	uint32 flags)
{
	std::shared_ptr<NodePort> port = consumer_port(destination);
	if (!port)
		return B_MEDIA_BAD_DESTINATION;
	struct Answer {
		media_seek_tag tag = {};
		bigtime_t tagged = 0;
		// Separate from the `flags` parameter: that one goes to the hook with the request, this
		// one receives the flags the hook returns.
		uint32 flags = 0;
	};
	// Shared for the same reason as in FindLatencyFor: a late hook must still have valid memory
	// for all three results.
	auto answer = std::make_shared<Answer>();
	BBufferConsumer* consumer = port->consumer;
	status_t status = call_on_port(port, [=]() {
		return consumer->SeekTagRequested(destination, targetTime, flags, &answer->tag,
			&answer->tagged, &answer->flags);
	}, media_call_timeout());
	// The three results are copied together or not at all, so a failed search never leaves a new
	// tag beside an old time.
	if (status == B_OK) {
		if (outTag != nullptr)
			*outTag = answer->tag;
		if (outTaggedTime != nullptr)
			*outTaggedTime = answer->tagged;
		if (outFlags != nullptr)
			*outFlags = answer->flags;
	}
	return status;
}
