// The system's default video output: a consumer node that shows raw B_RGB32
// frames in a window of its own, each at its performance time on the node's
// time source. Every connection gets its own window; a new free input is
// always offered. Closing a window stops that playback: the producer is
// stopped, disconnected and released, and so is the reference to this node
// that the player took (GetVideoOutput).
#pragma once

#include <memory>
#include <vector>

#include "platform/media/BufferConsumer.h"
#include "platform/media/MediaEventLooper.h"

struct VideoFrameSlot;

class VideoOutputNode : public BBufferConsumer, public BMediaEventLooper {
public:
	explicit VideoOutputNode(const char* name = "Video Output");
	~VideoOutputNode() override;

	// Creates, registers and sets the default video output when there is
	// none yet. Returns the node (null on failure).
	static VideoOutputNode* InstallDefault();
	// Unsets and releases the default video output made by InstallDefault.
	static void RemoveDefault();

	// BMediaNode
	BMediaAddOn* AddOn(int32* internalID) const override;
	void NodeRegistered() override;

	// BBufferConsumer
	status_t AcceptFormat(const media_destination& dest, media_format* format) override;
	status_t GetNextInput(int32* cookie, media_input* outInput) override;
	void DisposeInputCookie(int32 cookie) override;
	void BufferReceived(BBuffer* buffer) override;
	void ProducerDataStatus(const media_destination& forWhom, int32 status,
		bigtime_t atPerformanceTime) override;
	status_t GetLatencyFor(const media_destination& forWhom, bigtime_t* outLatency,
		media_node_id* outTimeSource) override;
	status_t Connected(const media_source& producer, const media_destination& where,
		const media_format& withFormat, media_input* outInput) override;
	void Disconnected(const media_source& producer, const media_destination& where) override;
	status_t FormatChanged(const media_source& producer, const media_destination& consumer,
		int32 changeTag, const media_format& format) override;

	// BMediaEventLooper
	void HandleEvent(const media_timed_event* event, bigtime_t lateness,
		bool realTimeEvent = false) override;

	// Frames shown so far on all inputs (any thread).
	int64 FramesShown() const;

private:
	struct Input {
		media_input input;
		std::shared_ptr<VideoFrameSlot> slot;
	};
	Input* FindInput(int32 destination);
	void FillFreeInput(media_input* input) const;

	std::vector<Input> fInputs;
	int32 fFreeDestination;
	std::shared_ptr<std::atomic<int64>> fShown;
};
