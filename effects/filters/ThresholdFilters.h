// Filters that compare pixel values with thresholds.
#pragma once

#include "effects/filters/FilterNode.h"

// Declares the descriptions of three threshold filters and makes a type of each by passing it to
// FilterKind as template argument.
extern const filter_description bw_threshold_filter;
extern const filter_description rgb_threshold_filter;
extern const filter_description solarize_filter;

using BWThresholdFilter = FilterKind<bw_threshold_filter>;
using RGBThresholdFilter = FilterKind<rgb_threshold_filter>;
using SolarizeFilter = FilterKind<solarize_filter>;
