// Filters that keep an earlier frame and blend with it or compare with it.
// The kept frame takes the size of the first frame step (normally the
// latency trial's zero-filled frame) and grows with a larger frame.
#pragma once

#include "effects/filters/FilterNode.h"

class MotionBlurFilter : public FilterNode {
public:
	explicit MotionBlurFilter(BMediaAddOn* addOn);
	~MotionBlurFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	int32 latency;
	kept_frame previous_frame;
};

class StepMotionBlurFilter : public FilterNode {
public:
	explicit StepMotionBlurFilter(BMediaAddOn* addOn);
	~StepMotionBlurFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	uint32 latency;
	uint64 frame_count;
	uint32 step_period;
	kept_frame previous_frame;
};

class MotionBWThresholdFilter : public FilterNode {
public:
	explicit MotionBWThresholdFilter(BMediaAddOn* addOn);
	~MotionBWThresholdFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	int32 threshold;
	kept_frame previous_frame;
};

class MotionRGBThresholdFilter : public FilterNode {
public:
	explicit MotionRGBThresholdFilter(BMediaAddOn* addOn);
	~MotionRGBThresholdFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	uint32 red_threshold;
	uint32 green_threshold;
	uint32 blue_threshold;
	kept_frame previous_frame;
};

class MotionMaskFilter : public FilterNode {
public:
	explicit MotionMaskFilter(BMediaAddOn* addOn);
	~MotionMaskFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	int32 threshold;
	kept_frame previous_frame;
};

class DiffDetectionFilter : public FilterNode {
public:
	explicit DiffDetectionFilter(BMediaAddOn* addOn);
	~DiffDetectionFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	int32 bias;
	kept_frame previous_frame;
};

class FrameBinOpFilter : public FilterNode {
public:
	explicit FrameBinOpFilter(BMediaAddOn* addOn);
	~FrameBinOpFilter() override;

protected:
	void filterPicture(const filter_frame& frame) override;
	int32 bin_operator;
	kept_frame previous_frame;
};
