// Every kind's live node against its description: the web it shows, the
// values it starts with, and each parameter bound to a value of its own.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/common/EffectDescription.h"
#include "model/EffectCatalogue.h"
#include "platform/media/MediaNode.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/ParameterWeb.h"
#include "platform/support/Diagnostics.h"

namespace {

// Keeps the matching maker beside the entry, since an entry's value alone does not tell a filter
// from a transition: both ranges start at 0.
struct kind_case {
	const effect_catalogue_entry* entry;
	BMediaNode* (*make)(int32, media_node*);
};

std::vector<kind_case> every_kind()
{
	std::vector<kind_case> kinds;
	for (int32 value = 0; value < kFilterTypeCount; value++)
		kinds.push_back({filter_entry(value), &make_filter_node});
	for (int32 value = 0; value < kTransitionTypeCount; value++)
		kinds.push_back({transition_entry(value), &make_transition_node});
	return kinds;
}

// The value a parameter starts with, as the roster reads it back.
int32 expected_bits(const parameter_description& p, int32 bits)
{
	// Discrete values come back as the same int32. The others are held as float, so the expected
	// bits are those of the converted number: 5 gives the bit pattern of 5.0f. The sign flag
	// matters for the top bit, as -1 taken as unsigned would become about 4.29 billion.
	if (p.discrete)
		return bits;
	const float number = p.sign == SIGNED_VALUE ? float(bits) : float(uint32(bits));
	int32 out;
	memcpy(&out, &number, 4);
	return out;
}

int32 read_bits(BMediaRoster* roster, const media_node& node, int32 id)
{
	// Starts at 0 so that a failed read which writes nothing still returns a defined value.
	int32 bits = 0;
	size_t size = 4;
	bigtime_t when;
	EXPECT_EQ(roster->GetParameterValue(node, id, &when, &bits, &size), B_OK) << id;
	return bits;
}

void check_web(const BParameterWeb* web, const effect_description& d)
{
	// A failed ASSERT leaves this function only, so the caller still goes on to delete the web.
	ASSERT_EQ(web->CountGroups(), 1);
	BParameterGroup* group = web->GroupAt(0);
	EXPECT_STREQ(group->Name(), d.node_class);
	ASSERT_EQ(group->CountParameters(), d.count);
	for (int32 i = 0; i < d.count; i++) {
		const parameter_description& want = d.parameters[i];
		BParameter* got = group->ParameterAt(i);
		SCOPED_TRACE(want.name);
		EXPECT_EQ(got->ID(), want.id);
		EXPECT_STREQ(got->Name(), want.name);
		EXPECT_STREQ(got->Kind(), want.kind);
		EXPECT_EQ(got->MediaType(), B_MEDIA_RAW_VIDEO);
		if (want.discrete) {
			// Checked with ASSERT because the cast below is valid only for this type.
			ASSERT_EQ(got->Type(), B_DISCRETE_PARAMETER);
			auto* discrete = static_cast<BDiscreteParameter*>(got);
			ASSERT_EQ(discrete->CountItems(), want.item_count);
			for (int32 j = 0; j < want.item_count; j++) {
				EXPECT_EQ(discrete->ItemValueAt(j), want.items[j].value);
				EXPECT_STREQ(discrete->ItemNameAt(j), want.items[j].label);
			}
			EXPECT_NE(item_label(want, want.default_value), nullptr) << "default is no item";
		} else {
			ASSERT_EQ(got->Type(), B_CONTINUOUS_PARAMETER);
			auto* continuous = static_cast<BContinuousParameter*>(got);
			EXPECT_EQ(continuous->MinValue(), want.minimum);
			EXPECT_EQ(continuous->MaxValue(), want.maximum);
			EXPECT_EQ(continuous->ValueStep(), want.step);
			EXPECT_STREQ(continuous->Unit(), "");
			EXPECT_GE(float(want.default_value), want.minimum);
			EXPECT_LE(float(want.default_value), want.maximum);
		}
	}
}

TEST(EffectWebs, EveryKindMatchesItsDescription)
{
	set_diagnostics_enabled(false);
	BMediaRoster* roster = BMediaRoster::Roster();
	for (const kind_case& k : every_kind()) {
		ASSERT_NE(k.entry->description, nullptr);
		const effect_description& d = *k.entry->description;
		SCOPED_TRACE(k.entry->name);
		EXPECT_STREQ(d.node_class, k.entry->node_class);
		media_node node;
		ASSERT_NE(k.make(k.entry->value, &node), nullptr);

		BParameterWeb* web = nullptr;
		// Such a kind has no web at all rather than an empty one, and with a count of 0 the loops
		// below do nothing.
		if (d.guard == GUARD_NO_PARAMETERS) {
			EXPECT_EQ(d.count, 0);
			EXPECT_NE(roster->GetParameterWebFor(node, &web), B_OK);
		} else {
			ASSERT_EQ(roster->GetParameterWebFor(node, &web), B_OK);
			check_web(web, d);
			delete web;
		}

		// The node starts at the defaults...
		for (int32 i = 0; i < d.count; i++) {
			const parameter_description& p = d.parameters[i];
			EXPECT_EQ(read_bits(roster, node, p.id), expected_bits(p, p.default_value)) << p.name;
		}
		// ...and each parameter has a value of its own: set all to values
		// other than their defaults, then read all back.
		std::vector<int32> set(size_t(d.count));
		for (int32 i = 0; i < d.count; i++) {
			const parameter_description& p = d.parameters[i];
			if (p.discrete) {
				// Takes the last item, or the first when the last is the default. With values 0, 1
				// and 2, a default of 0 gives 2 and a default of 2 gives 0.
				set[i] = p.items[p.item_count - 1].value == p.default_value ? p.items[0].value
					: p.items[p.item_count - 1].value;
				roster->SetParameterValue(node, p.id, 0, &set[i], 4);
			} else {
				const float number = p.maximum == float(p.default_value) ? p.minimum : p.maximum;
				// Kept as an integer for expected_bits, which turns it back into a float. That
				// works while the bounds are whole numbers: a bound of 0.5 would be sent as 0.5
				// but expected as 0.
				set[i] = int32(number);
				roster->SetParameterValue(node, p.id, 0, &number, 4);
			}
		}
		// Reading waits until the writes are done: if two parameters shared storage, the later
		// write would show up under the earlier one.
		for (int32 i = 0; i < d.count; i++) {
			const parameter_description& p = d.parameters[i];
			EXPECT_EQ(read_bits(roster, node, p.id), expected_bits(p, set[i])) << p.name;
		}
		EXPECT_EQ(roster->ReleaseNode(node), B_OK);
	}
	set_diagnostics_enabled(true);
}

}  // namespace
