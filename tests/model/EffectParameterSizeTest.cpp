// Every effect node, reached through the roster as the inspector and the
// render reach it: a value shorter than 4 bytes is ignored, a read into
// fewer than 4 bytes is refused without writing (run under ASan in CI, where
// reading or writing 4 bytes regardless shows as an overflow).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "model/EffectCatalogue.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/ParameterWeb.h"

namespace {

struct EffectKind {
	bool transition;
	int32 type;
};

std::vector<EffectKind>
every_kind()
{
	std::vector<EffectKind> kinds;
	for (int32 t = 0; t < kFilterTypeCount; t++)
		kinds.push_back({false, t});
	for (int32 t = 0; t < kTransitionTypeCount; t++)
		kinds.push_back({true, t});
	return kinds;
}

status_t
read_value(const media_node& node, int32 id, void* value, size_t* size)
{
	bigtime_t when = 0;
	return BMediaRoster::Roster()->GetParameterValue(node, id, &when, value, size);
}

class ParameterSizes : public ::testing::TestWithParam<EffectKind> {};

TEST_P(ParameterSizes, ShortValuesAreIgnoredAndShortReadsRefused)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	media_node node;
	if (GetParam().transition)
		make_transition_node(GetParam().type, &node);
	else
		make_filter_node(GetParam().type, &node);
	ASSERT_NE(node, media_node::null);
	BParameterWeb* raw = nullptr;
	if (roster->GetParameterWebFor(node, &raw) != B_OK || raw == nullptr) {
		roster->ReleaseNode(node);  // a kind without parameters
		return;
	}
	std::unique_ptr<BParameterWeb> web(raw);
	EXPECT_GT(web->CountParameters(), 0);

	for (int32 i = 0; i < web->CountParameters(); i++) {
		BParameter* parameter = web->ParameterAt(i);
		SCOPED_TRACE(parameter->Name());
		uint8 before[4];
		size_t size = sizeof(before);
		ASSERT_EQ(read_value(node, parameter->ID(), before, &size), B_OK);
		ASSERT_EQ(size, 4u);

		// Two bytes of a value unlike the current one, straight to the node
		// and through the parameter.
		uint8 shortValue[2] = {uint8(before[0] ^ 0x5A), uint8(before[1] ^ 0xA5)};
		roster->SetParameterValue(node, parameter->ID(), 0, shortValue, sizeof(shortValue));
		EXPECT_EQ(parameter->SetValue(shortValue, sizeof(shortValue), 0), B_BAD_VALUE);

		uint8 after[4];
		size = sizeof(after);
		ASSERT_EQ(read_value(node, parameter->ID(), after, &size), B_OK);  // queued set done
		EXPECT_EQ(memcmp(before, after, 4), 0);

		for (size_t room : {1u, 3u}) {
			uint8 small[4];
			memset(small, 0xCD, sizeof(small));
			size = room;
			EXPECT_EQ(read_value(node, parameter->ID(), small, &size), B_BAD_VALUE);
			size = room;
			bigtime_t when = 0;
			EXPECT_EQ(parameter->GetValue(small, &size, &when), B_BAD_VALUE);
			for (uint8 byte : small)
				EXPECT_EQ(byte, 0xCD);
		}
	}
	roster->ReleaseNode(node);
}

INSTANTIATE_TEST_SUITE_P(EveryEffect, ParameterSizes, ::testing::ValuesIn(every_kind()),
	[](const ::testing::TestParamInfo<EffectKind>& info) {
		return std::string(info.param.transition ? "Transition" : "Filter")
			+ std::to_string(info.param.type);
	});

}  // namespace
