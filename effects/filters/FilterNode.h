// The node shared by all 23 filters: one raw video input "Video Input", one
// output "Mix Output", and every frame changed in place and passed on in the
// very buffer that came in. A kind adds its parameter members and table,
// its picture step (filterBuffer), and, for the guarded kinds, its own way
// of setting.
#pragma once

#include "effects/common/EffectNode.h"
#include "effects/filters/FilterPictures.h"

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
	explicit FilterNode(BMediaAddOn* addOn);

	// The kind's picture step on `frame` (W and H from `format`).
	virtual void filterPicture(const filter_frame& frame) = 0;

	// The guarded way of setting the one discrete parameter (id 0) held in
	// the 32-bit `member`: only a 4-byte value that differs from the stored
	// one is stored and announced.
	void setGuarded(int32 id, bigtime_t when, const void* value, size_t size, void* member);

	media_input& mainInput() override { return input; }
	bool isInputDestination(const media_destination& dest) override;
	bool anyInputConnected() override;

	media_input input;
};
