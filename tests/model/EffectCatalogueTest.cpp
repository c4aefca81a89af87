/*
 * Pins the effect catalogue to literal tables: the entry for each filter and transition value, the
 * order in which the boxes list them, and the node each value makes. Lookups are tested by value
 * and by box position, then with values outside the ranges, and the last test makes live nodes and
 * asks the shared roster about them.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "model/EffectCatalogue.h"
#include "platform/media/MediaNode.h"
#include "platform/media/MediaRoster.h"
#include "platform/support/Diagnostics.h"

namespace {

TEST(EffectCatalogue, FilterNamesAndClassesByValue)
{
	struct row {
		int32 value;
		const char* name;
		const char* node_class;
	};
	const row rows[] = {{0, "Blur", "BlurFilter"}, {1, "Black and White", "BWThresholdFilter"},
		{2, "Brightness / Contrast", "ContrastBrightnessFilter"}, {3, "Diff Detection", "DiffDetectionFilter"},
		{4, "Emboss", "EmbossFilter"}, {5, "Binary Operator", "FrameBinOpFilter"}, {6, "Gray", "GrayFilter"},
		{7, "Mirror", "HVMirroringFilter"}, {8, "Negatif", "InvertFilter"}, {9, "Level", "LevelsFilter"},
		{10, "Mix", "MixFilter"}, {11, "Motion Blur", "MotionBlurFilter"},
		{12, "Motion BW Threshold", "MotionBWThresholdFilter"},
		{13, "Motion RGB Threshold", "MotionRGBThresholdFilter"},
		{14, "Motion Mask Threshold", "MotionMaskFilter"}, {15, "Pixelisation", "MozaicFilter"},
		{16, "Offset", "OffsetFilter"}, {17, "RGB Intensity", "RGBIntensityFilter"},
		{18, "RGB Threshold", "RGBThresholdFilter"}, {19, "Solar", "SolarizeFilter"},
		{20, "Step Motion", "StepMotionBlurFilter"}, {21, "Trame", "TrameFilter"}, {22, "Color", "ColorFilter"}};
	for (const row& r : rows) {
		const effect_catalogue_entry* entry = filter_entry(r.value);
		ASSERT_NE(entry, nullptr) << r.value;
		EXPECT_EQ(entry->value, r.value);
		EXPECT_STREQ(entry->name, r.name);
		EXPECT_STREQ(entry->icon_name, r.name);
		EXPECT_STREQ(entry->node_class, r.node_class);
	}
}

TEST(EffectCatalogue, FilterBoxOrderIsNotValueOrder)
{
	// The loop below runs to kFilterTypeCount and indexes this array, so a new filter needs a name
	// here as well as a row in the table by value.
	const char* expected[] = {"Black and White", "Blur", "Brightness / Contrast", "Color", "Emboss",
		"Gray", "Level", "Mix", "Negatif", "Offset", "Pixelisation", "Solar", "Trame",
		"Binary Operator", "Mirror", "RGB Intensity", "Motion Blur", "Motion BW Threshold",
		"Motion RGB Threshold", "Motion Mask Threshold", "Step Motion", "Diff Detection",
		"RGB Threshold"};
	std::set<int32> values;
	for (int32 i = 0; i < kFilterTypeCount; i++) {
		ASSERT_NE(filter_box_entry(i), nullptr);
		EXPECT_STREQ(filter_box_entry(i)->name, expected[i]);
		values.insert(filter_box_entry(i)->value);
	}
	// As many different values as positions means that no filter is listed twice.
	EXPECT_EQ(values.size(), size_t(kFilterTypeCount));
	// Position 3 holds Color, whose value is 22. Taking the position for the value would pick Diff
	// Detection, which has value 3.
	EXPECT_EQ(filter_box_entry(3)->value, 22);
	EXPECT_EQ(filter_box_entry(23), nullptr);
	EXPECT_EQ(filter_box_entry(-1), nullptr);
}

TEST(EffectCatalogue, TransitionsInValueOrder)
{
	const char* names[] = {"Cross Fader", "Disolve", "Flip", "Gradient", "Swap", "Venetian Stripes", "Wipe"};
	const char* classes[] = {"CrossFaderTransition", "DisolveTransition", "FlipTransition",
		"GradientTransition", "SwapTransition", "VenetianStripesTransition", "WipeTransition"};
	for (int32 i = 0; i < kTransitionTypeCount; i++) {
		ASSERT_NE(transition_entry(i), nullptr);
		EXPECT_STREQ(transition_entry(i)->name, names[i]);
		EXPECT_STREQ(transition_entry(i)->node_class, classes[i]);
		// The same pointer, not just equal text: for transitions the box position and the value
		// coincide.
		EXPECT_EQ(transition_box_entry(i), transition_entry(i));
	}
}

TEST(EffectCatalogue, ValuesOutsideTheEnumerationsMakeNothing)
{
	for (int32 value : {23, 24, 1000, -1, INT32_MIN}) {
		media_node node;
		// A handle number set beforehand shows that a refused value leaves the caller's handle as
		// it was.
		node.node = 4242;
		EXPECT_EQ(filter_entry(value), nullptr);
		EXPECT_EQ(make_filter_node(value, &node), nullptr);
		EXPECT_EQ(node.node, 4242);
	}
	for (int32 value : {7, 8, -1, INT32_MIN}) {
		media_node node;
		node.node = 4242;
		EXPECT_EQ(make_transition_node(value, &node), nullptr);
		EXPECT_EQ(node.node, 4242);
	}
}

// Every value makes a registered node of its class, named after it.
TEST(EffectCatalogue, NodesByValue)
{
	set_diagnostics_enabled(false);
	BMediaRoster* roster = BMediaRoster::Roster();
	// An ASSERT inside the lambda returns from the lambda alone, so after a failed kind the loops
	// go on and diagnostics are still switched back on at the end. The maker comes in as a pointer
	// because filter and transition values overlap: 0 is both Blur and Cross Fader.
	auto check = [&](const effect_catalogue_entry* entry, BMediaNode* (*make)(int32, media_node*)) {
		media_node handle;
		BMediaNode* node = make(entry->value, &handle);
		ASSERT_NE(node, nullptr) << entry->name;
		EXPECT_STREQ(node->Name(), entry->node_class);
		EXPECT_GE(handle.node, 0);
		EXPECT_EQ(handle, node->Node());
		live_node_info info;
		EXPECT_EQ(roster->GetLiveNodeInfo(handle, &info), B_OK);
		EXPECT_STREQ(info.name, entry->node_class);
		EXPECT_EQ(roster->ReleaseNode(handle), B_OK);
	};
	for (int32 value = 0; value < kFilterTypeCount; value++)
		check(filter_entry(value), &make_filter_node);
	for (int32 value = 0; value < kTransitionTypeCount; value++)
		check(transition_entry(value), &make_transition_node);
	set_diagnostics_enabled(true);
}

}  // namespace
