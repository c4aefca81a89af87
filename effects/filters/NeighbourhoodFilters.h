// Filters that compute each pixel from the pixels around it.
#pragma once

#include "effects/filters/FilterNode.h"

class BlurFilter : public FilterNode {
public:
	explicit BlurFilter(BMediaAddOn* addOn);
	~BlurFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	int32 range;
	filter_scratch scratch;
};

class EmbossFilter : public FilterNode {
public:
	explicit EmbossFilter(BMediaAddOn* addOn);
	~EmbossFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	int32 range;
	int32 intensity;
	int32 bias;
	filter_scratch scratch;
};
