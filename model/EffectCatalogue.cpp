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

template <typename Node>
BMediaNode* make(BMediaAddOn* addOn)
{
	return new Node(addOn);
}

#define ENTRY(value, name, cls) {value, name, name, #cls, &make<cls>}

const effect_catalogue_entry kFilters[kFilterTypeCount] = {
	ENTRY(0, "Blur", BlurFilter),
	ENTRY(1, "Black and White", BWThresholdFilter),
	ENTRY(2, "Brightness / Contrast", ContrastBrightnessFilter),
	ENTRY(3, "Diff Detection", DiffDetectionFilter),
	ENTRY(4, "Emboss", EmbossFilter),
	ENTRY(5, "Binary Operator", FrameBinOpFilter),
	ENTRY(6, "Gray", GrayFilter),
	ENTRY(7, "Mirror", HVMirroringFilter),
	ENTRY(8, "Negatif", InvertFilter),
	ENTRY(9, "Level", LevelsFilter),
	ENTRY(10, "Mix", MixFilter),
	ENTRY(11, "Motion Blur", MotionBlurFilter),
	ENTRY(12, "Motion BW Threshold", MotionBWThresholdFilter),
	ENTRY(13, "Motion RGB Threshold", MotionRGBThresholdFilter),
	ENTRY(14, "Motion Mask Threshold", MotionMaskFilter),
	ENTRY(15, "Pixelisation", MozaicFilter),
	ENTRY(16, "Offset", OffsetFilter),
	ENTRY(17, "RGB Intensity", RGBIntensityFilter),
	ENTRY(18, "RGB Threshold", RGBThresholdFilter),
	ENTRY(19, "Solar", SolarizeFilter),
	ENTRY(20, "Step Motion", StepMotionBlurFilter),
	ENTRY(21, "Trame", TrameFilter),
	ENTRY(22, "Color", ColorFilter),
};

const effect_catalogue_entry kTransitions[kTransitionTypeCount] = {
	ENTRY(0, "Cross Fader", CrossFaderTransition),
	ENTRY(1, "Disolve", DisolveTransition),
	ENTRY(2, "Flip", FlipTransition),
	ENTRY(3, "Gradient", GradientTransition),
	ENTRY(4, "Swap", SwapTransition),
	ENTRY(5, "Venetian Stripes", VenetianStripesTransition),
	ENTRY(6, "Wipe", WipeTransition),
};

#undef ENTRY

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
