// A source of black frames for the parts of a render where no clip plays:
// a gap in the timeline, or a transition input whose clip has not started.
// It works like a clip reader in offline mode: one frame per request,
// stamped start + k frame durations after a start at `start`.
#pragma once

#include "model/OutputFormat.h"
#include "platform/media/BufferProducer.h"
#include "platform/media/MediaEventLooper.h"

class BBufferGroup;

class BlackSource : public BMediaEventLooper, public BBufferProducer {
public:
	// Frames of width x height pixels (the default output size when 0) at
	// `fieldRate` frames per second, the output's rate, whatever a connection
	// proposes (a proposal of another rate is refused).
	BlackSource(uint32 width = 0, uint32 height = 0,
		float fieldRate = float(frame_rate().PerSecond()));
	~BlackSource() override;

	BMediaAddOn* AddOn(int32* internalID) const override;
	void NodeRegistered() override;

	status_t FormatSuggestionRequested(media_type type, int32 quality,
		media_format* format) override;
	status_t FormatProposal(const media_source& output, media_format* format) override;
	status_t FormatChangeRequested(const media_source& source, const media_destination& destination,
		media_format* ioFormat, int32* _deprecated_) override;
	status_t GetNextOutput(int32* cookie, media_output* outOutput) override;
	status_t DisposeOutputCookie(int32 cookie) override;
	status_t SetBufferGroup(const media_source& forSource, BBufferGroup* group) override;
	status_t PrepareToConnect(const media_source& what, const media_destination& where,
		media_format* format, media_source* outSource, char* outName) override;
	void Connect(status_t error, const media_source& source, const media_destination& destination,
		const media_format& format, char* ioName) override;
	void Disconnect(const media_source& what, const media_destination& where) override;
	void EnableOutput(const media_source& what, bool enabled, int32* _deprecated_) override;
	status_t GetLatency(bigtime_t* outLatency) override;
	void AdditionalBufferRequested(const media_source& source, media_buffer_id previousBuffer,
		bigtime_t previousTime, const media_seek_tag* previousTag) override;

	void HandleEvent(const media_timed_event* event, bigtime_t lateness,
		bool realTimeEvent) override;

	int64 FramesSent() const { return fFramesSent; }

private:
	status_t SendFrame();
	media_format OutputFormat() const;

	uint32 fWidth, fHeight;
	float fFieldRate;
	media_output fOutput;
	media_format fConnected;
	BBufferGroup* fGroup;
	bool fEnabled;
	int64 fFrame;
	bigtime_t fBase;
	int64 fFramesSent;
};
