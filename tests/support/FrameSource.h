// The producer for the tests: sends one frame per call, from its own thread,
// drawn by a pixel function or as the numbered test pattern; or, counting,
// starts by itself and sends numbered frame words, one at its start and one
// per request. It can note its hook calls in a call log.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/media/BufferProducer.h"
#include "platform/media/MediaEventLooper.h"

class BBufferGroup;
class BMediaRoster;

namespace test_nodes {

class CallLog;

// One frame to send: pixel (x, y) is pixel(x, y), or, with `pattern` >= 0,
// the numbered test pattern of that frame; `size_used` 0 means the whole
// frame; `destination_id` -1 means the connected destination's.
struct test_frame {
	std::function<uint32(uint32 x, uint32 y)> pixel;
	bigtime_t start_time = 0;
	uint32 size_used = 0;
	int32 destination_id = -1;
	int64 pattern = -1;
};

struct source_options {
	int32 buffers = 8;
	// Sends in the buffers the consumer hands over, once it does.
	bool use_consumer_group = false;
	// Hook calls are noted as "producer:Hook" ("!off-thread" appended when
	// not on the node's thread), handled events as "producer:event TYPE".
	CallLog* log = nullptr;
	// Started, sends frame words numbered from 0, stamped start + n
	// frame durations: one at the start, then one per request.
	bool counting = false;
	bigtime_t frame_duration = 1000;
	const char* output_name = "Test Output";
};

// A counting source that uses the consumer's buffers and notes its hooks in `log`.
source_options counting_source(CallLog* log = nullptr, bigtime_t frameDuration = 1000);

class FrameSource : public BBufferProducer, public BMediaEventLooper {
public:
	FrameSource(const char* name, uint32 width, uint32 height, source_options options = {});
	~FrameSource() override;

	// Sends one frame from the producer's thread (asynchronous).
	void Send(const test_frame& frame);
	// Sends the test pattern of frame `index` stamped `start`.
	void Send(int64 index, bigtime_t start, uint32 sizeUsed = 0);
	void SendStatus(int32 status, bigtime_t at);
	// Waits until the producer's thread has handled everything sent so far.
	void Sync();
	int32 FreeBuffers();
	media_output Output();
	// How many more buffers the consumer asked for.
	int32 Requests();
	bigtime_t LatencyTold();
	bool UsesConsumerBuffers();

	status_t HandleMessage(int32 code, const void* data, size_t size) override;
	void HandleEvent(const media_timed_event* event, bigtime_t, bool) override;

	status_t FormatSuggestionRequested(media_type type, int32 quality, media_format* format) override;
	status_t FormatProposal(const media_source& output, media_format* format) override;
	status_t GetNextOutput(int32* cookie, media_output* outOutput) override;
	status_t DisposeOutputCookie(int32) override { return B_OK; }
	status_t PrepareToConnect(const media_source& what, const media_destination& where,
		media_format* format, media_source* outSource, char* outName) override;
	void Connect(status_t error, const media_source& source, const media_destination& destination,
		const media_format& format, char* ioName) override;
	void Disconnect(const media_source& what, const media_destination& where) override;
	status_t SetBufferGroup(const media_source& forSource, BBufferGroup* group) override;
	void AdditionalBufferRequested(const media_source&, media_buffer_id, bigtime_t,
		const media_seek_tag*) override;
	void LatencyChanged(const media_source&, const media_destination&, bigtime_t latency,
		uint32) override;
	void NodeRegistered() override;

	std::atomic<bool> registeredOnThread{false};
	std::atomic<bigtime_t> foundLatency{-1};  // told by the consumer at the connection
	std::atomic<int64> sent{0};               // counted frames sent since the start
	std::atomic<int32> groupsOffered{0};

private:
	void sendNow(const test_frame& frame);
	void sendCounted();
	void Note(const char* hook);

	uint32 fWidth;
	uint32 fHeight;
	source_options fOptions;
	BBufferGroup* fOwnGroup;
	BMediaRoster* fRoster;
	std::mutex fLock;  // guards the fields below, read from the test thread
	BBufferGroup* fConsumerGroup = nullptr;
	media_output fOutput;
	std::vector<test_frame> fPending;
	int32 fRequests = 0;
	bigtime_t fLatencyTold = -1;
	std::condition_variable fSynced;
	int64 fSyncAsked = 0;
	int64 fSyncDone = 0;
	bigtime_t fStart = 0;  // of the counted frames
};

}  // namespace test_nodes
