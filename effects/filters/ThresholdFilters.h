// Filters that compare pixel values with thresholds.
#pragma once

#include "effects/filters/FilterNode.h"

class BWThresholdFilter : public FilterNode {
public:
	explicit BWThresholdFilter(BMediaAddOn* addOn);
	~BWThresholdFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	uint32 threshold;
};

class RGBThresholdFilter : public FilterNode {
public:
	explicit RGBThresholdFilter(BMediaAddOn* addOn);
	~RGBThresholdFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	uint32 red_threshold;
	uint32 green_threshold;
	uint32 blue_threshold;
};

class SolarizeFilter : public FilterNode {
public:
	explicit SolarizeFilter(BMediaAddOn* addOn);
	~SolarizeFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	uint32 threshold;
	uint32 solar_mode;
};
