// The part of the media node that filters and transitions share: one raw
// video output named "Mix Output" fed from a main input, format
// negotiation pinned to B_RGB32 frames, latency bookkeeping (downstream
// plus one measured frame step), buffer groups handed upstream, the plain
// way of setting and reading parameters from a table, run events and
// message dispatch. A filter adds its one input and the in-place frame
// step; a transition its two inputs and the pairing of frames.
//
// The virtual base BMediaNode is constructed by the most derived class with
// the node's name. The kind's description gives the parameters: the node
// binds them to its values (bindParameters), then the most derived class
// calls registerEffect() at the end of its constructor and
// unregisterEffect() at the start of its destructor, so the node's thread
// only ever sees a whole object.
#pragma once

#include <vector>

#include "effects/common/EffectParameters.h"
#include "platform/media/BufferConsumer.h"
#include "platform/media/BufferProducer.h"
#include "platform/media/Controllable.h"
#include "platform/media/MediaEventLooper.h"

class BMediaAddOn;
class BMediaRoster;

class EffectNode : public BBufferConsumer,
				   public BBufferProducer,
				   public BControllable,
				   public BMediaEventLooper {
public:
	~EffectNode() override;

	// BMediaNode
	BMediaAddOn* AddOn(int32* internalID) const override;
	status_t HandleMessage(int32 code, const void* data, size_t size) override;
	void SetRunMode(run_mode mode) override;
	bigtime_t OfflineTime() override;

	// BBufferConsumer (the parts that do not depend on the number of inputs)
	status_t AcceptFormat(const media_destination& dest, media_format* format) override;
	void DisposeInputCookie(int32 cookie) override;
	void ProducerDataStatus(const media_destination& forWhom, int32 status,
		bigtime_t atPerformanceTime) override;
	status_t GetLatencyFor(const media_destination& forWhom, bigtime_t* outLatency,
		media_node_id* outTimeSource) override;
	status_t FormatChanged(const media_source& producer, const media_destination& consumer,
		int32 changeTag, const media_format& format) override;
	status_t SeekTagRequested(const media_destination& destination, bigtime_t targetTime,
		uint32 flags, media_seek_tag* outSeekTag, bigtime_t* outTaggedTime,
		uint32* outFlags) override;

	// BBufferProducer
	status_t FormatSuggestionRequested(media_type type, int32 quality, media_format* format) override;
	status_t FormatProposal(const media_source& output, media_format* format) override;
	status_t FormatChangeRequested(const media_source& source, const media_destination& destination,
		media_format* ioFormat, int32* _deprecated_) override;
	status_t GetNextOutput(int32* cookie, media_output* outOutput) override;
	status_t DisposeOutputCookie(int32 cookie) override;
	status_t SetBufferGroup(const media_source& forSource, BBufferGroup* group) override;
	status_t VideoClippingChanged(const media_source& forSource, int16 numShorts,
		int16* clipData, const media_video_display_info& display, int32* _deprecated_) override;
	status_t GetLatency(bigtime_t* outLatency) override;
	status_t PrepareToConnect(const media_source& what, const media_destination& where,
		media_format* format, media_source* outSource, char* outName) override;
	void Connect(status_t error, const media_source& source, const media_destination& destination,
		const media_format& format, char* ioName) override;
	void Disconnect(const media_source& what, const media_destination& where) override;
	void LateNoticeReceived(const media_source& what, bigtime_t howMuch,
		bigtime_t performanceTime) override;
	void EnableOutput(const media_source& what, bool enabled, int32* _deprecated_) override;
	status_t SetPlayRate(int32 numer, int32 denom) override;
	void AdditionalBufferRequested(const media_source& source, media_buffer_id previousBuffer,
		bigtime_t previousTime, const media_seek_tag* previousTag) override;
	void LatencyChanged(const media_source& source, const media_destination& destination,
		bigtime_t newLatency, uint32 flags) override;

	// BControllable: as the description's guard says, from the parameter
	// table.
	status_t GetParameterValue(int32 id, bigtime_t* lastChange, void* value,
		size_t* ioSize) override;
	void SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size) override;

	// BMediaEventLooper
	void HandleEvent(const media_timed_event* event, bigtime_t lateness,
		bool realTimeEvent = false) override;

	// The effect's own steps.
	virtual void initFilter();
	virtual void startFilter();
	virtual void stopFilter();
	// Measured duration of one frame step; 0 while the output is unconnected.
	virtual bigtime_t calcProcessingLatency() = 0;

	void handleStartEvent(const media_timed_event* event);
	void handleStopEvent(const media_timed_event* event);
	void ignoreEvent(const media_timed_event* event);

	// For tests and the frame steps' diagnostic lines: the time the frame
	// step reports as now (the offline time offline, else the time source's).
	bigtime_t frameStepNow();

	const media_format& Format() const { return format; }
	const media_output& Output() const { return output; }
	bool OutputEnabled() const { return output_enabled; }
	bigtime_t DownstreamLatency() const { return downstream_latency; }
	bigtime_t ProcessingLatency() const { return processing_latency; }
	bigtime_t LastChange() const { return last_change; }

protected:
	EffectNode(BMediaAddOn* addOn);

	// The input whose producer gets buffer groups, latency changes, late
	// notices and buffer requests, and whose destination answers
	// GetLatencyFor.
	virtual media_input& mainInput() = 0;
	// True for a destination of one of the node's inputs.
	virtual bool isInputDestination(const media_destination& dest) = 0;
	// False once every input is free.
	virtual bool anyInputConnected() = 0;

	// Sets up the format and the output; the derived NodeRegistered calls it
	// after Run(), then fills its inputs.
	void setUpFormatAndOutput();
	// Binds the description's parameters to `values` by id (value_count
	// 32-bit values, set to the defaults). `state`, when given, holds the
	// parameter with id `stateID` instead.
	void bindParameters(const effect_description& description, int32* values,
		uint32* state = nullptr, int32 stateID = -1);
	// Builds the web from the description, installs it, sets last_change and
	// registers the node.
	void registerEffect();
	// Stops the control thread and unregisters the node.
	void unregisterEffect();

	// The guarded way of setting: only a 4-byte value of a known id that
	// differs from the stored one is stored and announced.
	void setIfChanged(int32 id, bigtime_t when, const void* value, size_t size);

	// Announces a stored value: time `when`, the id, the 32 bits, size 4.
	void announceValue(bigtime_t when, int32 id, int32 bits);

	media_format preferred_format;
	media_format format;
	media_output output;
	bool output_enabled;
	bigtime_t downstream_latency;
	bigtime_t processing_latency;
	BMediaAddOn* add_on;
	bigtime_t last_change;
	BMediaRoster* roster;
	// The kind's description and its parameters bound to the node's values.
	const effect_description* description;
	std::vector<effect_parameter> parameters;

private:
	void sendLatencyUpstream();
	bool registered;
};
