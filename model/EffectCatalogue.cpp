/*
 * Maps effect values to constant table rows and makes nodes from them. A lookup by value checks
 * the range and indexes the table directly; a lookup by box position goes through kFilterBoxOrder
 * for filters, while transitions are listed in value order. The node makers look up the row and
 * call its make_node pointer, and a null row from a failed lookup passes through as a null result.
 * The pointers returned refer to static tables, so callers never free them.
 */
#include "model/EffectCatalogue.h"

#include "effects/filters/ColourTransformFilters.h"
#include "effects/filters/GeometricFilters.h"
#include "effects/filters/MotionFilters.h"
#include "effects/filters/NeighbourhoodFilters.h"
#include "effects/filters/ThresholdFilters.h"
#include "effects/transitions/CrossFaderTransition.h"
#include "effects/transitions/DisolveTransition.h"
#include "effects/transitions/FlipTransition.h"
#include "effects/transitions/GradientTransition.h"
#include "effects/transitions/SwapTransition.h"
#include "effects/transitions/VenetianStripesTransition.h"
#include "effects/transitions/WipeTransition.h"

namespace {

// Each class used in the tables gets its own instance of this function, giving constructors of
// different classes one common signature that a table row can point to.
template <typename Node>
BMediaNode* make(BMediaAddOn* addOn)
{
	return new Node(addOn);
}

// `name` fills both the display name and the icon name, so renaming an effect here also changes
// the bitmap it asks for. #cls turns the class name into the node_class string, which therefore
// follows the class given to make.
#define FILTER(value, name, cls, kind) {value, name, name, #cls, &kind.effect, &kind, nullptr, &make<cls>}
#define TRANSITION(value, name, cls, kind) \
	{value, name, name, #cls, &kind.effect, nullptr, &kind, &make<cls>}

// Rows must stand in value order, because filter_entry uses the value as the index and does not
// compare it with the row's own `value`. A row too many fails to compile, but a missing one leaves
// a zeroed entry at the end, with a null make_node.
const effect_catalogue_entry kFilters[kFilterTypeCount] = {
	FILTER(0, "Blur", BlurFilter, blur_filter),
	FILTER(1, "Black and White", BWThresholdFilter, bw_threshold_filter),
	FILTER(2, "Brightness / Contrast", ContrastBrightnessFilter, contrast_brightness_filter),
	FILTER(3, "Diff Detection", DiffDetectionFilter, diff_detection_filter),
	FILTER(4, "Emboss", EmbossFilter, emboss_filter),
	FILTER(5, "Binary Operator", FrameBinOpFilter, frame_bin_op_filter),
	FILTER(6, "Gray", GrayFilter, gray_filter),
	FILTER(7, "Mirror", HVMirroringFilter, mirror_filter),
	FILTER(8, "Negatif", InvertFilter, invert_filter),
	FILTER(9, "Level", LevelsFilter, levels_filter),
	FILTER(10, "Mix", MixFilter, mix_filter),
	FILTER(11, "Motion Blur", MotionBlurFilter, motion_blur_filter),
	FILTER(12, "Motion BW Threshold", MotionBWThresholdFilter, motion_bw_threshold_filter),
	FILTER(13, "Motion RGB Threshold", MotionRGBThresholdFilter, motion_rgb_threshold_filter),
	FILTER(14, "Motion Mask Threshold", MotionMaskFilter, motion_mask_filter),
	FILTER(15, "Pixelisation", MozaicFilter, mozaic_filter),
	FILTER(16, "Offset", OffsetFilter, offset_filter),
	FILTER(17, "RGB Intensity", RGBIntensityFilter, rgb_intensity_filter),
	FILTER(18, "RGB Threshold", RGBThresholdFilter, rgb_threshold_filter),
	FILTER(19, "Solar", SolarizeFilter, solarize_filter),
	FILTER(20, "Step Motion", StepMotionBlurFilter, step_motion_blur_filter),
	FILTER(21, "Trame", TrameFilter, trame_filter),
	FILTER(22, "Color", ColorFilter, color_filter),
};

// The same order rule holds here, and this order is also the one the transition box shows.
const effect_catalogue_entry kTransitions[kTransitionTypeCount] = {
	TRANSITION(0, "Cross Fader", CrossFaderTransition, cross_fader_transition),
	TRANSITION(1, "Disolve", DisolveTransition, disolve_transition),
	TRANSITION(2, "Flip", FlipTransition, flip_transition),
	TRANSITION(3, "Gradient", GradientTransition, gradient_transition),
	TRANSITION(4, "Swap", SwapTransition, swap_transition),
	TRANSITION(5, "Venetian Stripes", VenetianStripesTransition, venetian_stripes_transition),
	TRANSITION(6, "Wipe", WipeTransition, wipe_transition),
};

#undef FILTER
#undef TRANSITION

// The filter box lists the filters in this order of values.
const int32 kFilterBoxOrder[kFilterTypeCount] = {
	1,   // Black and White
	0,   // Blur
	2,   // Brightness / Contrast
	22,  // Color
	4,   // Emboss
	6,   // Gray
	9,   // Level
	10,  // Mix
	8,   // Negatif
	16,  // Offset
	15,  // Pixelisation
	19,  // Solar
	21,  // Trame
	5,   // Binary Operator
	7,   // Mirror
	17,  // RGB Intensity
	11,  // Motion Blur
	12,  // Motion BW Threshold
	13,  // Motion RGB Threshold
	14,  // Motion Mask Threshold
	20,  // Step Motion
	3,   // Diff Detection
	18,  // RGB Threshold
};

// Compared unsigned, so that a negative value is a large one.
bool in_range(int32 value, int32 count)
{
	// For example, -1 becomes 4294967295 and fails against 23, so one comparison covers both ends.
	return uint32(value) < uint32(count);
}

BMediaNode* make_entry_node(const effect_catalogue_entry* entry, media_node* outNode)
{
	if (entry == nullptr)
		return nullptr;
	BMediaNode* node = entry->make_node(nullptr);
	if (node != nullptr && outNode != nullptr)
		*outNode = node->Node();
	return node;
}

}  // namespace

const effect_catalogue_entry* filter_entry(int32 value)
{
	return in_range(value, kFilterTypeCount) ? &kFilters[value] : nullptr;
}

const effect_catalogue_entry* transition_entry(int32 value)
{
	return in_range(value, kTransitionTypeCount) ? &kTransitions[value] : nullptr;
}

const effect_catalogue_entry* filter_box_entry(int32 position)
{
	// Position 3 holds value 22, so it gives "Color". Only the position is checked: the order
	// table must hold each value from 0 to 22 once, or an effect is missing from the box or the
	// second index runs outside kFilters.
	return in_range(position, kFilterTypeCount) ? &kFilters[kFilterBoxOrder[position]] : nullptr;
}

const effect_catalogue_entry* transition_box_entry(int32 position)
{
	return transition_entry(position);
}

BMediaNode* make_filter_node(int32 value, media_node* outNode)
{
	return make_entry_node(filter_entry(value), outNode);
}

BMediaNode* make_transition_node(int32 value, media_node* outNode)
{
	return make_entry_node(transition_entry(value), outNode);
}
