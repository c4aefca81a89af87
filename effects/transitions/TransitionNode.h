// The node that all transitions share: two raw video inputs, one output.
// A frame from each input makes a pair; each pair becomes one output frame,
// drawn by the kind's picture step into a buffer of the node's own pool,
// while the progress `state` climbs by one percent per frame. The output,
// formats, latency, parameters and events are those of every effect node.
#pragma once

#include <deque>
#include <vector>

#include "effects/common/EffectNode.h"
#include "effects/transitions/FrameFitter.h"
#include "effects/transitions/TransitionDescription.h"

class BBuffer;
class BBufferGroup;

class TransitionNode : public EffectNode {
public:
	~TransitionNode() override;

	// BMediaNode
	void NodeRegistered() override;

	// BBufferConsumer
	status_t GetNextInput(int32* cookie, media_input* outInput) override;
	void BufferReceived(BBuffer* buffer) override;
	status_t Connected(const media_source& producer, const media_destination& where,
		const media_format& withFormat, media_input* outInput) override;
	void Disconnected(const media_source& producer, const media_destination& where) override;

	// BBufferProducer: both producers are asked for one more buffer.
	void AdditionalBufferRequested(const media_source& source, media_buffer_id previousBuffer,
		bigtime_t previousTime, const media_seek_tag* previousTag) override;

	// Spreads the progress over a transition of `frames` output frames: of
	// n frames, frame i is drawn at 100 * i / (n - 1) percent (a single
	// frame at 100). 0, the default, climbs one percent per frame. `drawn`
	// frames of the span count as drawn already.
	void setSpan(int64 frames, int64 drawn = 0);

	// Times one frame step on a trial pair of black frames.
	bigtime_t calcProcessingLatency() override;
	// The common frame step: one output frame into `output_buffer` from a
	// frame of the second input (`a`) and one of the first input (`b`).
	virtual void MakeTransition(BBuffer* a, BBuffer* b);

protected:
	TransitionNode(BMediaAddOn* addOn, const transition_description& kind);

	// The kind's picture step.
	void drawPicture(const transition_frames& frames);

	// EffectNode
	media_input& mainInput() override { return first_input; }
	bool isInputDestination(const media_destination& dest) override;
	// The first input fixes the format; the format is free again once it is.
	bool anyInputConnected() override;

	media_input first_input;
	media_input second_input;
	uint32 state;
	bool second_received;
	bool first_received;
	BBuffer* second_buffer;
	BBuffer* first_buffer;
	BBuffer* output_buffer;
	BBufferGroup* buffer_group;
	const transition_description& kind;
	std::vector<int32> values;  // by parameter id ("State (%)" is `state`)
	transition_state kept;

private:
	media_input* inputFor(const media_destination& destination);
	// Every frame waiting on the input goes back to its producer.
	void releaseWaiting(bool first);
	// The input's first waiting frame goes back; the next one moves up.
	void nextWaiting(bool first);

	// Frames received on each input behind first_buffer / second_buffer.
	std::deque<BBuffer*> fFirstLater;
	std::deque<BBuffer*> fSecondLater;
	FrameFitter fFirstFitter;
	FrameFitter fSecondFitter;
	int64 fSpanFrames = 0;
	int64 fSpanIndex = 0;  // frames drawn over the span
};

// A transition kind: the shared node with the kind's description.
template <const transition_description& Kind>
class TransitionKind : public TransitionNode {
public:
	static inline const char* const s_nodeName = Kind.effect.node_class;

	explicit TransitionKind(BMediaAddOn* addOn)
		: BMediaNode(Kind.effect.node_class), TransitionNode(addOn, Kind)
	{
		registerEffect();
	}
	~TransitionKind() override { unregisterEffect(); }
};
