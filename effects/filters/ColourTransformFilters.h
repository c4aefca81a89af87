// Filters that change every pixel by a function of that pixel alone.
#pragma once

#include "effects/filters/FilterNode.h"

extern const filter_description color_filter;
extern const filter_description gray_filter;
extern const filter_description invert_filter;
extern const filter_description rgb_intensity_filter;
extern const filter_description contrast_brightness_filter;
extern const filter_description levels_filter;
extern const filter_description mix_filter;

using ColorFilter = FilterKind<color_filter>;
// Gray and Negatif have no parameters: every read succeeds without writing
// anything and every setting is ignored.
using GrayFilter = FilterKind<gray_filter>;
using InvertFilter = FilterKind<invert_filter>;
using ContrastBrightnessFilter = FilterKind<contrast_brightness_filter>;
using LevelsFilter = FilterKind<levels_filter>;
using MixFilter = FilterKind<mix_filter>;

class RGBIntensityFilter : public FilterNode {
public:
	explicit RGBIntensityFilter(BMediaAddOn* addOn);
	~RGBIntensityFilter() override;
	// The plain way; a randomize switch also announces its colour's value.
	void SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size) override;
};
