// Small nodes around the file reader and the disk writer in the tests: a
// consumer that keeps what it gets and pulls more offline, a producer of
// numbered test frames, and a capture of the diagnostic lines.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/BufferConsumer.h"
#include "platform/media/BufferProducer.h"
#include "platform/media/MediaEventLooper.h"
#include "platform/support/Diagnostics.h"

class BBufferGroup;

// Collects the diagnostic lines while it lives.
class DiagCapture {
public:
	DiagCapture();
	~DiagCapture();
	std::string Text();
	// How many times `what` occurs so far.
	int Count(const std::string& what);
	// Waits (at most `seconds`) until `what` occurs `times` times.
	bool WaitFor(const std::string& what, int times, double seconds = 10);

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::string fText;
	DiagnosticsSink fPrevious;
};

// What the consumer received of one buffer.
struct received_frame {
	media_header header;
	int64 number = -1;    // the test pattern's frame number, -1 if unreadable
	bool black = false;   // every byte 0
	size_t size = 0;
};

class PullConsumer : public BBufferConsumer, public BMediaEventLooper {
public:
	// Offline, after each buffer, asks for another until `pulls` were asked.
	explicit PullConsumer(int64 pulls);
	~PullConsumer() override;

	media_input Input();
	bool WaitFor(size_t count, double seconds = 20);
	std::vector<received_frame> Frames();
	std::vector<std::pair<int32, bigtime_t>> Statuses();
	void SetPulls(int64 pulls);

	void NodeRegistered() override;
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

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	media_input fInput;
	int64 fPulls;
	int64 fPulled = 0;
	std::vector<received_frame> fFrames;
	std::vector<std::pair<int32, bigtime_t>> fStatuses;
};

class FrameSource : public BBufferProducer, public BMediaEventLooper {
public:
	FrameSource(uint32 width, uint32 height);
	~FrameSource() override;

	media_output Output();
	// Sends test frame `index` stamped `start` (from the node's thread);
	// `sizeUsed` 0 means the whole frame.
	void Send(int64 index, bigtime_t start, uint32 sizeUsed = 0);
	void SendStatus(int32 status, bigtime_t at);
	int32 Requests();
	bool UsesConsumerBuffers();

	void NodeRegistered() override;
	void HandleEvent(const media_timed_event*, bigtime_t, bool) override {}
	status_t HandleMessage(int32 code, const void* data, size_t size) override;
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

private:
	uint32 fWidth, fHeight;
	BBufferGroup* fOwnGroup;
	BBufferGroup* fGroup;  // the consumer's, once handed
	std::mutex fLock;
	media_output fOutput;
	int32 fRequests = 0;
};
