// The node shared by all 23 filters: one raw video input "Video Input", one
// output "Mix Output", and every frame changed in place and passed on in the
// very buffer that came in. The kind's description gives the parameters,
// their defaults, the guard and the picture step.
#pragma once

#include <vector>

#include "effects/common/EffectNode.h"
#include "effects/filters/FilterDescription.h"

class BBuffer;

class FilterNode : public EffectNode {
public:
	~FilterNode() override;

	// BMediaNode
	void NodeRegistered() override;

	// BBufferConsumer
	status_t GetNextInput(int32* cookie, media_input* outInput) override;
	void BufferReceived(BBuffer* buffer) override;
	status_t Connected(const media_source& producer, const media_destination& where,
		const media_format& withFormat, media_input* outInput) override;
	void Disconnected(const media_source& producer, const media_destination& where) override;

	// The filter's steps.
	virtual void initParameterValues();
	bigtime_t calcProcessingLatency() override;
	// The frame step: the common part (null check, diagnostic lines), then
	// the kind's picture step on the buffer's frame.
	virtual void filterBuffer(BBuffer* buffer);

	const media_input& Input() const { return input; }

protected:
	FilterNode(BMediaAddOn* addOn, const filter_description& kind);

	// The kind's picture step on `frame` (W and H from `format`).
	void filterPicture(const filter_frame& frame);

	media_input& mainInput() override { return input; }
	bool isInputDestination(const media_destination& dest) override;
	bool anyInputConnected() override;

	media_input input;
	const filter_description& kind;
	std::vector<int32> values;  // by parameter id
	filter_state state;
};

// A filter kind: the shared node with the kind's description.
template <const filter_description& Kind>
class FilterKind : public FilterNode {
public:
	explicit FilterKind(BMediaAddOn* addOn)
		: BMediaNode(Kind.effect.node_class), FilterNode(addOn, Kind)
	{
		registerEffect();
	}
	~FilterKind() override { unregisterEffect(); }
};
