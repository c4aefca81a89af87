// Every picture step run in bands on the slice pool gives the pixels (and
// the values and kept frames) of the same step run whole on one thread:
// every kind from its description, on random frames and values, at a
// small, a large and an odd size.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "effects/common/RowBands.h"
#include "effects/filters/FilterDescription.h"
#include "effects/transitions/TransitionDescription.h"
#include "model/EffectCatalogue.h"
#include "platform/kernel/SlicePool.h"
#include "tests/model/RandomEffectInputs.h"

namespace {

// Goes back to sliced steps and bands of the usual size at the end of a
// test.
struct single_slice_switch {
	~single_slice_switch()
	{
		SlicePool::ForceSingleSlice(false);
		set_band_pixels(0);
	}
	void Set(bool single) { SlicePool::ForceSingleSlice(single); }
};

// Small bands, so that even the small frames make many and every kind meets
// band edges at many rows.
constexpr uint64 kTestBandPixels = 4096;

struct picture_size {
	uint32 width;
	uint32 height;
};

const picture_size kSizes[] = {{320, 240}, {1280, 720}, {641, 359}};

// Value sets per kind and size: the defaults, then random ones.
constexpr int kValueSets = 4;
// Frames in a row through one state, for the kinds that keep one.
constexpr int kFrames = 3;

class SlicedSteps : public testing::Test {
protected:
	void SetUp() override
	{
		if (SlicePool::Shared().Threads() < 2)
			GTEST_SKIP() << "the slice pool has a single thread";
		set_band_pixels(kTestBandPixels);
		// The sizes make several bands, or the test compares nothing.
		ASSERT_GT(split_rows(240, 1, band_minimum_lines(320)).size(), 1u);
	}
	single_slice_switch slices;
};

TEST_F(SlicedSteps, FiltersGiveThePixelsOfTheWholeStep)
{
	std::mt19937 random(20261225);
	for (int32 value = 0; value < kFilterTypeCount; value++) {
		const effect_catalogue_entry* entry = filter_entry(value);
		// Memory-bound kinds run whole in a render; their bands are kept
		// exact all the same.
		filter_description kind = *entry->filter;
		kind.memory_bound = false;
		SCOPED_TRACE(entry->name);
		for (const picture_size& size : kSizes) {
			for (int set = 0; set < kValueSets; set++) {
				const std::vector<int32> values =
					set == 0 ? default_values(kind.effect) : random_values(random, kind.effect);
				// Now and then a buffer that ends inside a row.
				size_t count = size_t(size.width) * size.height;
				if (set == kValueSets - 1)
					count -= size.width / 2 + 1;
				std::vector<std::vector<uint32>> frames;
				for (int i = 0; i < kFrames; i++)
					frames.push_back(random_pixels(random, count));
				std::vector<uint32> results[2];
				std::vector<int32> final_values[2];
				for (int single = 0; single < 2; single++) {
					slices.Set(single == 1);
					filter_state state;
					std::vector<int32> v = values;
					for (std::vector<uint32> frame : frames) {
						run_filter_step(kind, {frame.data(), count, size.width, size.height}, v.data(), state);
						results[single].insert(results[single].end(), frame.begin(), frame.end());
					}
					results[single].insert(results[single].end(), state.kept.pixels.begin(),
						state.kept.pixels.end());
					final_values[single] = v;
				}
				ASSERT_EQ(results[0], results[1]) << size.width << "x" << size.height << " set " << set;
				ASSERT_EQ(final_values[0], final_values[1]);
			}
		}
	}
}

TEST_F(SlicedSteps, TransitionsGiveThePixelsOfTheWholeStep)
{
	std::mt19937 random(1225);
	for (int32 value = 0; value < kTransitionTypeCount; value++) {
		const effect_catalogue_entry* entry = transition_entry(value);
		const transition_description& kind = *entry->transition;
		SCOPED_TRACE(entry->name);
		for (const picture_size& size : kSizes) {
			const size_t pixels = size_t(size.width) * size.height;
			const std::vector<uint32> a = random_pixels(random, pixels), b = random_pixels(random, pixels);
			for (int set = 0; set < kValueSets; set++) {
				const std::vector<int32> values =
					set == 0 ? default_values(kind.effect) : random_values(random, kind.effect);
				const uint32 state = set == 0 ? 0 : set == 1 ? 100 : random() % 102;
				// The last set covers part of the frames only.
				const size_t count = set == kValueSets - 1 ? pixels - size.width - 3 : pixels;
				std::vector<uint32> out[2];
				uint32 kept_after[2];
				for (int single = 0; single < 2; single++) {
					slices.Set(single == 1);
					out[single].assign(pixels, 0x12345678u);
					transition_state kept;
					run_transition_step(kind, {a.data(), b.data(), out[single].data(), size.width,
						size.height, count}, state, values.data(), kept);
					kept_after[single] = kept.random_state;
				}
				ASSERT_EQ(out[0], out[1]) << size.width << "x" << size.height << " state " << state;
				ASSERT_EQ(kept_after[0], kept_after[1]);
			}
		}
	}
}

// The bands cover the lines once, in order, start at the alignment and
// hold the minimum; too few lines give one band.
TEST(RowBands, SplitTheLinesAtTheAlignment)
{
	if (SlicePool::Shared().Threads() < 2)
		GTEST_SKIP() << "the slice pool has a single thread";
	struct split_case {
		uint32 lines;
		uint32 alignment;
		uint64 minimum;
		bool several;
	} const cases[] = {
		{240, 1, 52, true}, {359, 1, 26, true}, {1080, 100, 9, true}, {240, 7, 1, true},
		{240, 1, 240, false}, {10, 1, 6, false}, {240, 240, 1, false}, {0, 1, 1, false},
		{1, 1, 1, false},
	};
	for (const split_case& c : cases) {
		const std::vector<row_band> bands = split_rows(c.lines, c.alignment, c.minimum);
		SCOPED_TRACE(testing::Message() << c.lines << " lines, alignment " << c.alignment);
		ASSERT_FALSE(bands.empty());
		EXPECT_EQ(bands.size() > 1, c.several);
		EXPECT_LE(bands.size(), size_t(SlicePool::Shared().Threads()));
		uint32 next = 0;
		for (const row_band& band : bands) {
			EXPECT_EQ(band.first, next);
			EXPECT_EQ(band.first % c.alignment, 0u);
			if (bands.size() > 1) {
				EXPECT_GT(band.end, band.first);
				EXPECT_GE(uint64(band.end - band.first), std::min<uint64>(c.minimum, c.lines));
			}
			next = band.end;
		}
		EXPECT_EQ(next, c.lines);
		SlicePool::ForceSingleSlice(true);
		EXPECT_EQ(split_rows(c.lines, c.alignment, c.minimum).size(), 1u);
		SlicePool::ForceSingleSlice(false);
	}
}

}  // namespace
