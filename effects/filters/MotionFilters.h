// Filters that keep an earlier frame and blend with it or compare with it.
// The kept frame takes the size of the first frame step (normally the
// latency trial's zero-filled frame) and grows with a larger frame.
#pragma once

#include "effects/filters/FilterNode.h"

extern const filter_description motion_blur_filter;
extern const filter_description step_motion_blur_filter;
extern const filter_description motion_bw_threshold_filter;
extern const filter_description motion_rgb_threshold_filter;
extern const filter_description motion_mask_filter;
extern const filter_description diff_detection_filter;
extern const filter_description frame_bin_op_filter;

using MotionBlurFilter = FilterKind<motion_blur_filter>;
using StepMotionBlurFilter = FilterKind<step_motion_blur_filter>;
using MotionBWThresholdFilter = FilterKind<motion_bw_threshold_filter>;
using MotionRGBThresholdFilter = FilterKind<motion_rgb_threshold_filter>;
using MotionMaskFilter = FilterKind<motion_mask_filter>;
using DiffDetectionFilter = FilterKind<diff_detection_filter>;
using FrameBinOpFilter = FilterKind<frame_bin_op_filter>;
