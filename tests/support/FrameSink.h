// The consumer for the tests: keeps what it receives and, offline, can pull
// more from its producer. It can bring its own buffers, refuse connections
// and note its hook calls in a call log.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/media/BufferConsumer.h"
#include "platform/media/MediaEventLooper.h"

class BBufferGroup;
class BMediaRoster;

namespace test_nodes {

class CallLog;

// What the consumer received of one buffer.
struct received_frame {
	media_header header;
	std::vector<uint32> pixels;  // with copy_pixels
	int64 number = -1;           // with read_pattern: the pattern's frame number, -1 if unreadable
	bool black = false;          // with read_pattern: every byte 0
	size_t size = 0;
	uint32 words[2] = {};        // the first two words (a counting source's number and filter count)
};

struct sink_options {
	const char* name = "TestConsumer";
	bigtime_t latency = 2000;
	// Offline, after each buffer, asks for another until this many were asked.
	int64 pulls = 0;
	bool copy_pixels = true;
	bool read_pattern = false;
	// Hands a group of its own buffers to the producer at the connection.
	bool own_buffers = false;
	// Hook calls are noted as "consumer:Hook" ("!off-thread" appended when
	// not on the node's thread).
	CallLog* log = nullptr;
	const char* input_name = "Test Input";
};

// A sink that reads the test pattern and pulls `pulls` buffers offline.
sink_options pull_sink(int64 pulls);
// A sink for a counting source: offline, it pulls until `frames` frames came.
sink_options counting_sink(int64 frames = 0);

class FrameSink : public BBufferConsumer, public BMediaEventLooper {
public:
	explicit FrameSink(sink_options options = {});
	~FrameSink() override;

	media_input Input();
	// Waits (at most `seconds`) until `count` frames have come.
	bool WaitFor(size_t count, double seconds = 20);
	std::vector<received_frame> Frames();
	std::vector<std::pair<int32, bigtime_t>> Statuses();
	void SetPulls(int64 pulls);
	void Sync();
	// While keeping, received buffers are held instead of recycled; turning
	// it off gives them all back.
	void SetKeeping(bool keep);
	// Asks the producer upstream for one more buffer, from the consumer's thread.
	void RequestMore();
	// The buffers it brought (own_buffers), once connected.
	BBufferGroup* OwnGroup();
	status_t RequestCompleted(const media_request_info& info) override;

	std::atomic<bool> refuseConnection{false};
	// The outcome of handing its buffers upstream; 1 until it is known.
	std::atomic<status_t> completedStatus{1};

	status_t HandleMessage(int32 code, const void* data, size_t size) override;
	void HandleEvent(const media_timed_event*, bigtime_t, bool) override {}

	status_t AcceptFormat(const media_destination& dest, media_format* format) override;
	status_t GetNextInput(int32* cookie, media_input* outInput) override;
	void DisposeInputCookie(int32) override {}
	void BufferReceived(BBuffer* buffer) override;
	void ProducerDataStatus(const media_destination& forWhom, int32 status, bigtime_t at) override;
	status_t GetLatencyFor(const media_destination& forWhom, bigtime_t* outLatency,
		media_node_id* outTimeSource) override;
	status_t Connected(const media_source& producer, const media_destination& where,
		const media_format& withFormat, media_input* outInput) override;
	void Disconnected(const media_source& producer, const media_destination& where) override;
	void NodeRegistered() override;

private:
	void Note(const char* hook);

	sink_options fOptions;
	BMediaRoster* fRoster;
	std::mutex fLock;
	std::condition_variable fChanged;
	media_input fInput;
	int64 fPulled = 0;
	std::vector<received_frame> fFrames;
	std::vector<std::pair<int32, bigtime_t>> fStatuses;
	bool fKeeping = false;
	std::vector<BBuffer*> fKept;
	int64 fSyncAsked = 0;
	int64 fSyncDone = 0;
	BBufferGroup* fOwnGroup = nullptr;
};

}  // namespace test_nodes
