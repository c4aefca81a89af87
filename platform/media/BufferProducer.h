// A node with outputs. Its hooks run on the node's thread (see MediaNode.h).
// SendBuffer and SendDataStatus are asynchronous. FindLatencyFor is the one
// synchronous query: it runs the consumer's GetLatencyFor on the consumer's
// thread and waits (bounded) for the answer; call it only from hooks the
// roster drives (Connect), when the consumer's thread is free.
#pragma once

#include "platform/media/MediaNode.h"

class BBuffer;
class BBufferGroup;

class BBufferProducer : public virtual BMediaNode {
public:
	explicit BBufferProducer(media_type producerType);
	~BBufferProducer() override;

	media_type ProducerType() const { return fProducerType; }

	// Hooks. The defaults refuse (B_ERROR / B_MEDIA_BAD_SOURCE) or do nothing.
	virtual status_t FormatSuggestionRequested(media_type type, int32 quality, media_format* format);
	virtual status_t FormatProposal(const media_source& output, media_format* format);
	virtual status_t FormatChangeRequested(const media_source& source,
		const media_destination& destination, media_format* ioFormat, int32* _deprecated_);
	virtual status_t GetNextOutput(int32* cookie, media_output* outOutput);
	virtual status_t DisposeOutputCookie(int32 cookie);
	virtual status_t SetBufferGroup(const media_source& forSource, BBufferGroup* group);
	virtual status_t VideoClippingChanged(const media_source& forSource, int16 numShorts,
		int16* clipData, const media_video_display_info& display, int32* _deprecated_);
	virtual status_t GetLatency(bigtime_t* outLatency);
	virtual status_t PrepareToConnect(const media_source& what, const media_destination& where,
		media_format* format, media_source* outSource, char* outName);
	// `error` is the consumer's answer to the connection (its Connected); on
	// an error the producer undoes PrepareToConnect.
	virtual void Connect(status_t error, const media_source& source,
		const media_destination& destination, const media_format& format, char* ioName);
	virtual void Disconnect(const media_source& what, const media_destination& where);
	virtual void LateNoticeReceived(const media_source& what, bigtime_t howMuch,
		bigtime_t performanceTime);
	virtual void EnableOutput(const media_source& what, bool enabled, int32* _deprecated_);
	virtual status_t SetPlayRate(int32 numer, int32 denom);
	virtual void AdditionalBufferRequested(const media_source& source,
		media_buffer_id previousBuffer, bigtime_t previousTime,
		const media_seek_tag* previousTag);
	virtual void LatencyChanged(const media_source& source, const media_destination& destination,
		bigtime_t newLatency, uint32 flags);

	// Helpers, for use on the node's thread.

	// Delivers the buffer to the consumer's BufferReceived (on its thread),
	// with header->destination set to destination.id. On failure
	// (B_MEDIA_BAD_DESTINATION: no node at that port, or it has quit) the
	// buffer stays with the caller, who must recycle it.
	status_t SendBuffer(BBuffer* buffer, const media_source& source,
		const media_destination& destination);
	status_t SendBuffer(BBuffer* buffer, const media_destination& destination);
	// Delivers ProducerDataStatus(destination, status, atTime) to the consumer.
	status_t SendDataStatus(int32 status, const media_destination& destination, bigtime_t atTime);
	// The consumer's latency for `destination` (see above). B_TIMED_OUT when
	// the consumer does not answer in time, B_MEDIA_BAD_DESTINATION when no
	// node has that port.
	status_t FindLatencyFor(const media_destination& destination, bigtime_t* outLatency,
		media_node_id* outTimeSource);
	status_t FindSeekTag(const media_destination& destination, bigtime_t targetTime,
		media_seek_tag* outTag, bigtime_t* outTaggedTime, uint32* outFlags = nullptr,
		uint32 flags = 0);

private:
	media_type fProducerType;
};
