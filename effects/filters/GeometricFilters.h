// Filters that move or repeat pixels.
#pragma once

#include "effects/filters/FilterNode.h"

class HVMirroringFilter : public FilterNode {
public:
	explicit HVMirroringFilter(BMediaAddOn* addOn);
	~HVMirroringFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	int32 mirror_mode;
	filter_scratch scratch;
};

class OffsetFilter : public FilterNode {
public:
	explicit OffsetFilter(BMediaAddOn* addOn);
	~OffsetFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	int32 x_offset;
	int32 y_offset;
	filter_scratch scratch;
};

class MozaicFilter : public FilterNode {
public:
	explicit MozaicFilter(BMediaAddOn* addOn);
	~MozaicFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	int32 square_size;
};

class TrameFilter : public FilterNode {
public:
	explicit TrameFilter(BMediaAddOn* addOn);
	~TrameFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	uint32 background_red;
	uint32 background_green;
	uint32 background_blue;
	uint32 thickness;
};
