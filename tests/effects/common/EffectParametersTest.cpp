/*
 * Checks how parameter values pass between a caller's floats or integers and the integer members
 * bound to a table, and how descriptions turn into webs, labels and default values. A parametrised
 * suite tries the conversion alone, a fixture stores and reads through a table of three bound
 * members, and the remaining tests build descriptions with describe_effect. Each table has ids
 * that differ from row positions, so looking up by position instead of id would fail here.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "effects/common/EffectDescription.h"
#include "effects/common/EffectParameters.h"
#include "platform/media/ParameterWeb.h"

namespace {

// The expected value is held as int32 for both kinds of member, so the unsigned maximum stands
// here as -1.
struct truncation {
	float value;
	bool is_signed;
	int32 expected;
};

// The fraction is dropped toward zero, so -3.7 gives -3 and not -4. Values beyond the member's
// range stop at its nearest limit, which is 0 for a negative one in an unsigned member, and NaN
// gives 0. A plain cast would be undefined for these.
const truncation kTruncations[] = {
	{2.9f, true, 2},
	{-3.7f, true, -3},
	{-0.5f, true, 0},
	{37.9f, false, 37},
	{-3.7f, false, 0},
	{1e20f, true, INT32_MAX},
	{-1e20f, true, INT32_MIN},
	{1e20f, false, int32(UINT32_MAX)},
	{std::numeric_limits<float>::quiet_NaN(), true, 0},
	{std::numeric_limits<float>::infinity(), false, int32(UINT32_MAX)},
};

class Truncations : public ::testing::TestWithParam<truncation> {};

TEST_P(Truncations, TowardZeroWithinTheMember)
{
	EXPECT_EQ(truncate_parameter_value(GetParam().value, GetParam().is_signed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Parameters, Truncations, ::testing::ValuesIn(kTruncations));

class ParameterTable : public ::testing::Test {
protected:
	int32 level = 5;
	uint32 threshold = 128;
	int32 mode = 1;
	static constexpr effect_parameter_item items[2] = {{1, "One"}, {2, "Two"}};
	static constexpr parameter_description rows[3] = {
		continuous_description(0, "Level", "LevelKind", -10, 10, 5),
		continuous_description(4, "Threshold", "ThresholdKind", 0, 255, 128, UNSIGNED_VALUE),
		discrete_description(2, "Mode", "ModeKind", items, 1),
	};
	// The rows point at this object's own members, so a store shows up in them directly. Every
	// test gets a new fixture and starts again from 5, 128 and 1.
	effect_parameter table[3] = {{&rows[0], &level}, {&rows[1], &threshold}, {&rows[2], &mode}};

	float read_float(int32 id)
	{
		float value = 0;
		// More room than needed: the check for 4 shows that the read replaces it with the size of
		// the value.
		size_t size = 99;
		EXPECT_EQ(read_parameter_value(table, 3, id, &value, &size), B_OK);
		EXPECT_EQ(size, 4u);
		return value;
	}
};

TEST_F(ParameterTable, ContinuousValuesAreTruncatedAndReadBackAsFloats)
{
	const float in = -3.7f;
	int32 stored = 0;
	// The last argument receives the value as kept, after truncation, not as passed.
	ASSERT_TRUE(store_parameter_value(table, 3, 0, &in, &stored));
	EXPECT_EQ(level, -3);
	EXPECT_EQ(stored, -3);
	EXPECT_EQ(read_float(0), -3.0f);
	// Out of range values are stored as they come.
	const float big = 3000.2f;
	ASSERT_TRUE(store_parameter_value(table, 3, 4, &big, &stored));
	EXPECT_EQ(threshold, 3000u);
	EXPECT_EQ(read_float(4), 3000.0f);
}

TEST_F(ParameterTable, DiscreteValuesAreIntegers)
{
	const int32 in = 77;  // not an item: stored all the same
	// Discrete values travel as int32 in both directions: the bits of 77 taken as a float would be
	// a tiny number and truncate to 0. The last argument may be null when the kept value is not
	// wanted.
	ASSERT_TRUE(store_parameter_value(table, 3, 2, &in, nullptr));
	EXPECT_EQ(mode, 77);
	int32 out = 0;
	size_t size = sizeof(out);
	EXPECT_EQ(read_parameter_value(table, 3, 2, &out, &size), B_OK);
	EXPECT_EQ(out, 77);
	EXPECT_EQ(size, 4u);
}

TEST_F(ParameterTable, UnknownIdsAndNullValues)
{
	const float in = 1.0f;
	// 1 is a row position but no id in this table, so nothing is found.
	EXPECT_FALSE(store_parameter_value(table, 3, 1, &in, nullptr));
	EXPECT_FALSE(store_parameter_value(table, 3, 0, nullptr, nullptr));
	EXPECT_EQ(level, 5);
	float out;
	size_t size = 4;
	EXPECT_EQ(read_parameter_value(table, 3, 1, &out, &size), B_BAD_VALUE);
}

// A read into less room than a value takes writes nothing.
TEST_F(ParameterTable, ReadsIntoASmallBufferAreRefusedUntouched)
{
	for (int32 id : {0, 2, 4}) {
		for (size_t room : {0u, 1u, 3u}) {
			SCOPED_TRACE(testing::Message() << "id " << id << ", room " << room);
			uint8 bytes[8];
			// A known pattern, so that even a partial write would show. A value takes 4 bytes,
			// hence 3 is the largest room refused.
			memset(bytes, 0xAB, sizeof(bytes));
			size_t size = room;
			EXPECT_EQ(read_parameter_value(table, 3, id, bytes, &size), B_BAD_VALUE);
			EXPECT_EQ(size, room);
			for (uint8 byte : bytes)
				EXPECT_EQ(byte, 0xAB);
		}
	}
}

TEST(EffectDescription, WebHasOneGroupInTableOrder)
{
	static const effect_parameter_item items[] = {{1, "One"}, {2, "Two"}};
	// The trailing 5 of Threshold is its step; Level gives none and gets 1.
	static const parameter_description parameters[] = {
		continuous_description(0, "Level", "LevelKind", -10, 10, 5),
		continuous_description(4, "Threshold", "ThresholdKind", 0, 255, 128, UNSIGNED_VALUE, 5),
		discrete_description(2, "Mode", "ModeKind", items, 1),
	};
	const effect_description description = describe_effect("SomeFilter", parameters);
	// The caller owns the web and deletes it at the end.
	BParameterWeb* web = make_description_web(description);
	ASSERT_EQ(web->CountGroups(), 1);
	BParameterGroup* group = web->GroupAt(0);
	EXPECT_STREQ(group->Name(), "SomeFilter");
	ASSERT_EQ(group->CountParameters(), 3);
	auto* first = dynamic_cast<BContinuousParameter*>(group->ParameterAt(0));
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->ID(), 0);
	EXPECT_STREQ(first->Name(), "Level");
	EXPECT_STREQ(first->Kind(), "LevelKind");
	EXPECT_STREQ(first->Unit(), "");
	EXPECT_EQ(first->MinValue(), -10.0f);
	EXPECT_EQ(first->MaxValue(), 10.0f);
	EXPECT_EQ(first->ValueStep(), 1.0f);
	EXPECT_EQ(first->MediaType(), B_MEDIA_RAW_VIDEO);
	EXPECT_EQ(group->ParameterAt(1)->ID(), 4);
	EXPECT_EQ(dynamic_cast<BContinuousParameter*>(group->ParameterAt(1))->ValueStep(), 5.0f);
	auto* third = dynamic_cast<BDiscreteParameter*>(group->ParameterAt(2));
	ASSERT_NE(third, nullptr);
	ASSERT_EQ(third->CountItems(), 2);
	EXPECT_EQ(third->ItemValueAt(1), 2);
	EXPECT_STREQ(third->ItemNameAt(1), "Two");
	delete web;
}

TEST(EffectDescription, FindsParametersAndItemLabels)
{
	static const effect_parameter_item items[] = {{3, "Three"}, {7, "Seven"}};
	static const parameter_description parameters[] = {
		continuous_description(5, "Gain", "", 0, 1, 0),
		discrete_description(9, "Mode", "", items, 3),
	};
	const effect_description description = describe_effect("SomeFilter", parameters);
	ASSERT_NE(description.Find(9), nullptr);
	EXPECT_STREQ(description.Find(9)->name, "Mode");
	EXPECT_EQ(description.Find(6), nullptr);
	EXPECT_STREQ(item_label(parameters[1], 7), "Seven");
	// Labels are found by item value, not position; a value without an item has none.
	EXPECT_EQ(item_label(parameters[1], 4), nullptr);
	// Without parameters there is no web at all, rather than an empty one.
	EXPECT_EQ(make_description_web(describe_parameterless_effect("Plain")), nullptr);
}

// Values are kept by id, however the rows stand: holes that no id names are 0.
TEST(EffectDescription, DefaultValuesStandAtTheirIds)
{
	static const effect_parameter_item items[] = {{3, "Three"}, {7, "Seven"}};
	static const parameter_description parameters[] = {
		discrete_description(4, "Mode", "", items, 7),
		continuous_description(1, "Gain", "", 0, 10, 6),
		continuous_description(0, "Level", "", -5, 5, -2),
	};
	const effect_description description = describe_effect("SomeFilter", parameters);
	// The count is the highest id plus one, here 4 + 1, although there are three rows. Ids 0, 1
	// and 4 take -2, 6 and 7, and the holes 2 and 3 stay 0.
	EXPECT_EQ(value_count(description), 5);
	EXPECT_EQ(default_values(description), (std::vector<int32>{-2, 6, 0, 0, 7}));
	EXPECT_EQ(value_count(describe_parameterless_effect("Plain")), 0);
	EXPECT_TRUE(default_values(describe_parameterless_effect("Plain")).empty());
}

}  // namespace
