// A kind's values are found by parameter id: the same settings give the same
// pixels whatever order the description's rows stand in. Every filter and
// transition of the catalogue runs twice, in nodes built from its own table
// and from the table reversed and rotated, with a value other than the
// default for every parameter, set through the node as the render sets it.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/filters/FilterNode.h"
#include "effects/transitions/TransitionNode.h"
#include "model/EffectCatalogue.h"
#include "tests/model/RandomEffectInputs.h"

namespace {

constexpr uint32 kWidth = 24;
constexpr uint32 kHeight = 16;
constexpr size_t kCount = size_t(kWidth) * kHeight;

// The kind's rows in another order, and a description that uses them.
struct reordered_rows {
	std::vector<parameter_description> rows;
	effect_description effect;

	reordered_rows(const effect_description& original, bool reverse)
		: rows(original.parameters, original.parameters + original.count), effect(original)
	{
		if (rows.size() > 1) {
			if (reverse)
				std::reverse(rows.begin(), rows.end());
			else
				std::rotate(rows.begin(), rows.begin() + 1, rows.end());
		}
		effect.parameters = rows.empty() ? nullptr : rows.data();
	}
};

// A value of the parameter other than its default, different for each id.
void set_other_value(BControllable* node, const parameter_description& p)
{
	if (p.discrete) {
		int32 value = p.items[p.item_count - 1].value;
		if (value == p.default_value)
			value = p.items[0].value;
		node->SetParameterValue(p.id, 0, &value, sizeof(value));
		return;
	}
	const float span = p.maximum - p.minimum;
	float value = p.minimum + span * float(p.id + 1) / float(p.id + 3);
	if (int32(value) == p.default_value)
		value += 1;
	node->SetParameterValue(p.id, 0, &value, sizeof(value));
}

void set_every_value(BControllable* node, const effect_description& d)
{
	for (int32 i = 0; i < d.count; i++)
		set_other_value(node, d.parameters[i]);
}

class TestFilter : public FilterNode {
public:
	explicit TestFilter(const filter_description& kind)
		: BMediaNode(kind.effect.node_class), FilterNode(nullptr, kind)
	{
		registerEffect();
	}
	~TestFilter() override { unregisterEffect(); }
	void Picture(std::vector<uint32>& frame) { filterPicture({frame.data(), kCount, kWidth, kHeight}); }
};

class TestTransition : public TransitionNode {
public:
	explicit TestTransition(const transition_description& kind)
		: BMediaNode(kind.effect.node_class), TransitionNode(nullptr, kind)
	{
		registerEffect();
	}
	~TestTransition() override { unregisterEffect(); }
	void Picture(const std::vector<uint32>& a, const std::vector<uint32>& b, std::vector<uint32>& out)
	{
		drawPicture({a.data(), b.data(), out.data(), kWidth, kHeight, kCount, 0, kHeight});
	}
};

// Two frames through a node of `kind`, each of its parameters set.
std::vector<uint32> filter_pixels(const filter_description& kind, std::vector<uint32> frame)
{
	TestFilter node(kind);
	set_every_value(&node, kind.effect);
	node.Picture(frame);
	node.Picture(frame);
	return frame;
}

std::vector<uint32> transition_pixels(const transition_description& kind,
	const std::vector<uint32>& a, const std::vector<uint32>& b)
{
	TestTransition node(kind);
	set_every_value(&node, kind.effect);
	std::vector<uint32> out(kCount);
	node.Picture(a, b, out);
	node.Picture(a, b, out);
	return out;
}

TEST(EffectRowOrder, MovingRowsChangesNoFilter)
{
	std::mt19937 random(20270103);
	const std::vector<uint32> frame = random_pixels(random, kCount);
	for (int32 value = 0; value < kFilterTypeCount; value++) {
		const filter_description& kind = *filter_entry(value)->filter;
		SCOPED_TRACE(kind.effect.node_class);
		const std::vector<uint32> expected = filter_pixels(kind, frame);
		for (bool reverse : {true, false}) {
			reordered_rows moved(kind.effect, reverse);
			filter_description other = kind;
			other.effect = moved.effect;
			EXPECT_EQ(filter_pixels(other, frame), expected) << (reverse ? "reversed" : "rotated");
		}
	}
}

TEST(EffectRowOrder, MovingRowsChangesNoTransition)
{
	std::mt19937 random(20270104);
	const std::vector<uint32> a = random_pixels(random, kCount);
	const std::vector<uint32> b = random_pixels(random, kCount);
	for (int32 value = 0; value < kTransitionTypeCount; value++) {
		const transition_description& kind = *transition_entry(value)->transition;
		SCOPED_TRACE(kind.effect.node_class);
		const std::vector<uint32> expected = transition_pixels(kind, a, b);
		for (bool reverse : {true, false}) {
			reordered_rows moved(kind.effect, reverse);
			transition_description other = kind;
			other.effect = moved.effect;
			EXPECT_EQ(transition_pixels(other, a, b), expected) << (reverse ? "reversed" : "rotated");
		}
	}
}

// Each value has a place of its own: ids are small, never negative, and
// no two rows share one.
TEST(EffectRowOrder, EveryKindKeepsOneValuePerId)
{
	auto check = [](const effect_description& d) {
		SCOPED_TRACE(d.node_class);
		ASSERT_LE(value_count(d), 64);
		std::vector<int> named(size_t(value_count(d)), 0);
		for (int32 i = 0; i < d.count; i++) {
			ASSERT_GE(d.parameters[i].id, 0);
			EXPECT_EQ(++named[size_t(d.parameters[i].id)], 1) << "id " << d.parameters[i].id;
		}
	};
	for (int32 value = 0; value < kFilterTypeCount; value++)
		check(*filter_entry(value)->description);
	for (int32 value = 0; value < kTransitionTypeCount; value++)
		check(*transition_entry(value)->description);
}

}  // namespace
