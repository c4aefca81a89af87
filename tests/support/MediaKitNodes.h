// Small nodes for the framework tests: a pass-through filter, a node that
// records its events, a node with parameters, and a looper that collects
// notices; the producer and the consumer are FrameSource and FrameSink.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/media/Buffer.h"
#include "platform/media/BufferConsumer.h"
#include "platform/media/BufferGroup.h"
#include "platform/media/BufferProducer.h"
#include "platform/media/Controllable.h"
#include "platform/media/MediaEventLooper.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/ParameterWeb.h"
#include "tests/support/FrameSink.h"
#include "tests/support/FrameSource.h"

namespace test_nodes {

// Waits (bounded) for a condition that other threads make true.
bool wait_for(const std::function<bool()>& condition, bigtime_t timeout = 20000000);

// Hook calls of several nodes, in the order they happened.
class CallLog {
public:
	void Add(const std::string& entry);
	std::vector<std::string> Entries();
	void Clear();

private:
	std::mutex fLock;
	std::vector<std::string> fEntries;
};

// Raw video, B_RGB32, w x h.
media_format video_format(uint32 width = 8, uint32 height = 4);

// Frame word 0: frame number; word 1: how many filters it went through
// (a counting FrameSource sends them, TestFilter counts itself in).
struct FrameWords {
	uint32 number;
	uint32 filtered;
};

// One input, one output; passes every frame on, counting it in `filtered`.
class TestFilter : public BBufferConsumer, public BBufferProducer, public BMediaEventLooper {
public:
	TestFilter();
	~TestFilter() override;

	status_t AcceptFormat(const media_destination& dest, media_format* format) override;
	status_t GetNextInput(int32* cookie, media_input* outInput) override;
	void BufferReceived(BBuffer* buffer) override;
	status_t GetLatencyFor(const media_destination& forWhom, bigtime_t* outLatency,
		media_node_id* outTimeSource) override;
	status_t Connected(const media_source& producer, const media_destination& where,
		const media_format& withFormat, media_input* outInput) override;
	void Disconnected(const media_source& producer, const media_destination& where) override;

	status_t FormatProposal(const media_source& output, media_format* format) override;
	status_t GetNextOutput(int32* cookie, media_output* outOutput) override;
	status_t SetBufferGroup(const media_source& source, BBufferGroup* group) override;
	status_t PrepareToConnect(const media_source& what, const media_destination& where,
		media_format* format, media_source* outSource, char* outName) override;
	void Connect(status_t error, const media_source& source, const media_destination& destination,
		const media_format& format, char* ioName) override;
	void Disconnect(const media_source& what, const media_destination& where) override;
	void AdditionalBufferRequested(const media_source& source, media_buffer_id previousBuffer,
		bigtime_t previousTime, const media_seek_tag* previousTag) override;
	void HandleEvent(const media_timed_event* event, bigtime_t lateness,
		bool realTimeEvent) override;

	media_input input;
	media_output output;
};

// Records the events it handles.
class EventNode : public BMediaEventLooper {
public:
	struct Seen {
		int32 type;
		bigtime_t time;
		int64 bigdata;
		bool onThread;
	};
	EventNode();
	~EventNode() override;

	void HandleEvent(const media_timed_event* event, bigtime_t lateness,
		bool realTimeEvent) override;
	status_t HandleMessage(int32 code, const void* data, size_t size) override;

	std::vector<Seen> Events();
	// Handled at the system time in `handledAt`.
	std::atomic<bigtime_t> handledAt{0};
	// A message with this code blocks the node until `release` is set.
	static constexpr int32 kBlock = 'blck';
	std::atomic<bool> release{false};
	std::atomic<int32> unknownMessages{0};

private:
	std::mutex fLock;
	std::vector<Seen> fEvents;
};

// Parameters: 0 "Gain" continuous (-10..10, step 0.5, "dB"); 1 "Mode"
// discrete (0 "Off", 1 "On").
class ParamNode : public BControllable, public BMediaEventLooper {
public:
	ParamNode();
	~ParamNode() override;

	status_t GetParameterValue(int32 id, bigtime_t* lastChange, void* value,
		size_t* ioSize) override;
	void SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size) override;
	void HandleEvent(const media_timed_event*, bigtime_t, bool) override {}

	std::atomic<bool> offThread{false};

private:
	float fGain = 0;
	int32 fMode = 0;
	bigtime_t fLastChange = 0;
};

// Collects the messages it receives.
class NoticeLooper : public BLooper {
public:
	NoticeLooper();
	void MessageReceived(BMessage* message) override;

	std::vector<BMessage> Messages();
	size_t CountOf(uint32 what);
	bool WaitForCount(uint32 what, size_t count, bigtime_t timeout = 20000000);
	// Quits and deletes the looper.
	void Close();

private:
	std::mutex fMessagesLock;
	std::condition_variable fArrived;
	std::vector<BMessage> fMessages;
};

}  // namespace test_nodes
