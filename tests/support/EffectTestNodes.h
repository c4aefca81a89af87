// Two small nodes that surround an effect node in the tests: a producer that
// sends frames on request, and a consumer that keeps what it receives.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/media/BufferConsumer.h"
#include "platform/media/BufferProducer.h"
#include "platform/media/MediaEventLooper.h"

class BBufferGroup;
class BMediaRoster;

// One frame to send: pixel (x, y) is pixel(x, y); `size_used` 0 means the
// whole frame; `destination_id` -1 means the connected destination's.
struct test_frame {
	std::function<uint32(uint32 x, uint32 y)> pixel;
	bigtime_t start_time = 0;
	uint32 size_used = 0;
	int32 destination_id = -1;
};

class TestProducer : public BBufferProducer, public BMediaEventLooper {
public:
	TestProducer(const char* name, uint32 width, uint32 height, int32 buffers = 8);
	~TestProducer() override;

	// Sends one frame from the producer's thread (asynchronous).
	void Send(const test_frame& frame);
	// Waits until the producer's thread has handled everything sent so far.
	void Sync();
	int32 FreeBuffers();
	media_output Output();
	int32 AdditionalRequests();
	bigtime_t LatencyTold();

	status_t HandleMessage(int32 code, const void* data, size_t size) override;
	void HandleEvent(const media_timed_event*, bigtime_t, bool) override {}

	status_t FormatSuggestionRequested(media_type type, int32 quality, media_format* format) override;
	status_t FormatProposal(const media_source& output, media_format* format) override;
	status_t GetNextOutput(int32* cookie, media_output* outOutput) override;
	status_t DisposeOutputCookie(int32) override { return B_OK; }
	status_t PrepareToConnect(const media_source& what, const media_destination& where,
		media_format* format, media_source* outSource, char* outName) override;
	void Connect(status_t error, const media_source& source, const media_destination& destination,
		const media_format& format, char* ioName) override;
	void Disconnect(const media_source& what, const media_destination& where) override;
	void AdditionalBufferRequested(const media_source&, media_buffer_id, bigtime_t,
		const media_seek_tag*) override;
	void LatencyChanged(const media_source&, const media_destination&, bigtime_t latency,
		uint32) override;
	void NodeRegistered() override;

private:
	void sendNow(const test_frame& frame);

	uint32 fWidth;
	uint32 fHeight;
	BBufferGroup* fGroup;
	BMediaRoster* fRoster;
	std::mutex fLock;  // guards the fields below, read from the test thread
	media_output fOutput;
	std::vector<test_frame> fPending;
	int32 fAdditional = 0;
	bigtime_t fLatencyTold = -1;
	std::condition_variable fSynced;
	int64 fSyncAsked = 0;
	int64 fSyncDone = 0;
};

// What the consumer received: the header and a copy of the pixels.
struct received_frame {
	media_header header;
	std::vector<uint32> pixels;
};

class TestConsumer : public BBufferConsumer, public BMediaEventLooper {
public:
	explicit TestConsumer(bigtime_t latency = 2000);
	~TestConsumer() override;

	media_input Input();
	// Waits (at most five seconds) until `count` frames have come.
	bool WaitFor(size_t count);
	std::vector<received_frame> Frames();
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
	status_t GetLatencyFor(const media_destination& forWhom, bigtime_t* outLatency,
		media_node_id* outTimeSource) override;
	status_t Connected(const media_source& producer, const media_destination& where,
		const media_format& withFormat, media_input* outInput) override;
	void Disconnected(const media_source& producer, const media_destination& where) override;
	void NodeRegistered() override;

private:
	bigtime_t fLatency;
	BMediaRoster* fRoster;
	std::mutex fLock;
	std::condition_variable fChanged;
	media_input fInput;
	std::vector<received_frame> fFrames;
	bool fKeeping = false;
	std::vector<BBuffer*> fKept;
	int64 fSyncAsked = 0;
	int64 fSyncDone = 0;
};
