// A node with inputs. Its hooks run on the node's thread (see MediaNode.h).
// The helpers send asynchronous requests to the producer's port; they never
// wait for the producer.
#pragma once

#include "platform/media/MediaNode.h"

class BBuffer;
class BBufferGroup;

class BBufferConsumer : public virtual BMediaNode {
public:
	explicit BBufferConsumer(media_type consumerType);
	~BBufferConsumer() override;

	media_type ConsumerType() const { return fConsumerType; }

	// Hooks. The defaults refuse (B_ERROR / B_MEDIA_BAD_DESTINATION) or do
	// nothing; BufferReceived's default recycles the buffer.
	virtual status_t AcceptFormat(const media_destination& dest, media_format* format);
	virtual status_t GetNextInput(int32* cookie, media_input* outInput);
	virtual void DisposeInputCookie(int32 cookie);
	// The buffer is lent: pass it on or Recycle() it. header->destination is
	// the id of the destination it was sent to.
	virtual void BufferReceived(BBuffer* buffer);
	virtual void ProducerDataStatus(const media_destination& forWhom, int32 status,
		bigtime_t atPerformanceTime);
	virtual status_t GetLatencyFor(const media_destination& forWhom, bigtime_t* outLatency,
		media_node_id* outTimeSource);
	virtual status_t Connected(const media_source& producer, const media_destination& where,
		const media_format& withFormat, media_input* outInput);
	virtual void Disconnected(const media_source& producer, const media_destination& where);
	virtual status_t FormatChanged(const media_source& producer, const media_destination& consumer,
		int32 changeTag, const media_format& format);
	virtual status_t SeekTagRequested(const media_destination& destination, bigtime_t targetTime,
		uint32 flags, media_seek_tag* outSeekTag, bigtime_t* outTaggedTime, uint32* outFlags);

	// Helpers, for use on the node's thread.

	// Asks the producer for one more buffer (AdditionalBufferRequested with
	// `startTime` as the previous time). B_MEDIA_BAD_SOURCE when no node
	// has that source's port.
	status_t RequestAdditionalBuffer(const media_source& source, bigtime_t startTime,
		void* _reserved = nullptr);
	// The same, naming the previous buffer (only its id is read).
	status_t RequestAdditionalBuffer(const media_source& source, BBuffer* previousBuffer,
		void* _reserved = nullptr);
	// Hands `group` to the producer (its SetBufferGroup hook; null: the
	// producer's own buffers again). The producer's answer comes back to this
	// node as RequestCompleted (B_SET_OUTPUT_BUFFERS_FOR, status = answer,
	// user_data, change tag). `changeTag` gets a new tag.
	status_t SetOutputBuffersFor(const media_source& source, const media_destination& destination,
		BBufferGroup* group, void* userData, int32* changeTag, bool willReclaim = false,
		void* _reserved = nullptr);
	// Tells the producer our latency changed (its LatencyChanged hook).
	status_t SendLatencyChange(const media_source& source, const media_destination& destination,
		bigtime_t myNewLatency, uint32 flags = 0);
	// Tells the producer it is late (its LateNoticeReceived hook).
	static status_t NotifyLateProducer(const media_source& whatSource, bigtime_t howMuch,
		bigtime_t performanceTime);
	status_t SetVideoClippingFor(const media_source& output, const media_destination& destination,
		const int16* shorts, int32 shortCount, const media_video_display_info& display,
		void* userData, int32* changeTag, void* _reserved = nullptr);
	// Gives a lent buffer back (the same as buffer->Recycle()).
	static void Recycle(BBuffer* buffer);

private:
	media_type fConsumerType;
};
