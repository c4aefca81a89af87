// Every kind with random parameter values (out of range included) on random
// frames of random sizes, whose buffers hold more or fewer words than the
// format says. Built with AddressSanitizer this catches any read or write
// outside the buffer; everywhere it checks that nothing past the buffer's
// whole words changes and that steps are repeatable.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "effects/filters/FilterDescription.h"
#include "model/EffectCatalogue.h"

namespace {

std::mt19937 rng(20261222);

int32 random_value()
{
	static const int32 extremes[] = {INT32_MIN, INT32_MIN + 1, -1000, -256, -255, -101, -100, -1, 0,
		1, 2, 3, 29, 30, 31, 99, 100, 101, 255, 256, 257, 1000, 1001, 65535, 65536, INT32_MAX - 1,
		INT32_MAX};
	switch (rng() % 3) {
		case 0:
			return extremes[rng() % (sizeof(extremes) / sizeof(extremes[0]))];
		case 1:
			return int32(rng() % 600) - 300;
		default:
			return int32(rng());
	}
}

// A value for every parameter of a kind: for a discrete one, one of its
// items half of the time.
std::vector<int32> random_values(const effect_description& d)
{
	std::vector<int32> values = default_values(d);
	for (int32 i = 0; i < d.count; i++) {
		const parameter_description& p = d.parameters[i];
		if (p.discrete && rng() % 2)
			values[size_t(p.id)] = p.items[rng() % uint32(p.item_count)].value;
		else
			values[size_t(p.id)] = random_value();
	}
	return values;
}

TEST(FilterProperty, EveryKindStaysInsideItsFrame)
{
	for (int32 value = 0; value < kFilterTypeCount; value++) {
		const filter_description& kind = *filter_entry(value)->filter;
		SCOPED_TRACE(kind.effect.node_class);
		// Two copies of the kind's state, one per copy of each frame.
		filter_state guarded_state, exact_state;
		for (int round = 0; round < 60; round++) {
			const uint32 width = rng() % 24;
			const uint32 height = rng() % 24;
			const size_t full = size_t(width) * height;
			// Mostly whole frames, otherwise shorter or longer buffers.
			size_t count = full;
			if (rng() % 2)
				count = rng() % (2 * full + 5);
			const std::vector<int32> values = random_values(kind.effect);
			std::vector<int32> guarded_values = values, exact_values = values;
			// The same frame twice: once followed by two guard words that no
			// step may change, once in memory of exactly `count` words (the
			// sanitizer sees any access past it). Both must give the same
			// pixels, which they would not if a step read past `count`.
			std::vector<uint32> guarded(count + 2);
			for (uint32& word : guarded)
				word = rng();
			std::vector<uint32> exact(guarded.begin(), guarded.begin() + count);
			const uint32 guard0 = guarded[count], guard1 = guarded[count + 1];
			kind.step(filter_frame{guarded.data(), count, width, height}, guarded_values.data(),
				guarded_state);
			kind.step(filter_frame{exact.empty() ? nullptr : exact.data(), count, width, height},
				exact_values.data(), exact_state);
			EXPECT_EQ(guarded[count], guard0);
			EXPECT_EQ(guarded[count + 1], guard1);
			EXPECT_TRUE(std::equal(exact.begin(), exact.end(), guarded.begin()))
				<< width << "x" << height << " count " << count;
		}
	}
}

TEST(FilterProperty, HugeRangesOnTinyFrames)
{
	const int32 ranges[] = {INT32_MIN, -100000, -1, 0, 1, 100, 101, 5000, INT32_MAX};
	for (int32 range : ranges) {
		for (uint32 width : {1u, 2u, 7u}) {
			for (uint32 height : {1u, 3u}) {
				filter_scratch scratch;
				std::vector<uint32> pixels(size_t(width) * height, 0x00808080);
				const filter_frame frame{pixels.data(), pixels.size(), width, height};
				blur_picture(frame, range, scratch);
				// A flat frame stays flat whatever the window.
				for (uint32 p : pixels)
					EXPECT_EQ(p, 0x00808080u) << range;
				emboss_picture(frame, range, 10, 128, scratch);
				for (uint32 p : pixels)
					EXPECT_EQ(p, 0x00808080u) << range;
			}
		}
	}
}

}  // namespace
