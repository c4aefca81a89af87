// A consumer for the tests: keeps what it receives and, offline, can pull
// more from its producer.
#pragma once

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/media/BufferConsumer.h"
#include "platform/media/MediaEventLooper.h"

class BMediaRoster;

namespace test_nodes {

// What the consumer received of one buffer.
struct received_frame {
	media_header header;
	std::vector<uint32> pixels;  // with copy_pixels
	int64 number = -1;           // with read_pattern: the pattern's frame number, -1 if unreadable
	bool black = false;          // with read_pattern: every byte 0
	size_t size = 0;
};

struct sink_options {
	const char* name = "TestConsumer";
	bigtime_t latency = 2000;
	// Offline, after each buffer, asks for another until this many were asked.
	int64 pulls = 0;
	bool copy_pixels = true;
	bool read_pattern = false;
};

// A sink that reads the test pattern and pulls `pulls` buffers offline.
sink_options pull_sink(int64 pulls);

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
};

}  // namespace test_nodes
