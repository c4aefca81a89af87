// The portable and the processor's own paths of every picture step give the
// same pixels: every kind from its description, on random frames and
// random values.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "effects/common/PixelDispatch.h"
#include "effects/filters/FilterDescription.h"
#include "effects/transitions/TransitionDescription.h"
#include "model/EffectCatalogue.h"
#include "tests/model/RandomEffectInputs.h"

namespace {

// Goes back to the processor's best path at the end of a test.
struct portable_switch {
	// Runs as well when an ASSERT leaves the test early, so a forced path does not carry over into
	// later tests.
	~portable_switch() { force_portable_pixels(false); }
	void Set(bool portable)
	{
		force_portable_pixels(portable);
		// Fails in both directions. If the request had no effect, the test would compare a path
		// with itself and pass without showing anything.
		ASSERT_EQ(pixel_isa_in_use() == PIXELS_PORTABLE, portable);
	}
};

struct frame_size {
	uint32 width;
	uint32 height;
	size_t count;  // words in the buffer
};

frame_size random_size(std::mt19937& random)
{
	frame_size s{uint32(1 + random() % 70), uint32(1 + random() % 24), 0};
	s.count = size_t(s.width) * s.height;
	// Takes off between 0 and count - 1 words, so at least one is left: 10 words become 1 to 10.
	// The width and height stay, so the step has to stop at count and not at the last row.
	if (random() % 5 == 0)
		s.count -= random() % s.count;  // a short buffer
	return s;
}

TEST(PixelPaths, FiltersGiveTheSamePixelsOnBothPaths)
{
	portable_switch paths;
	// A fixed seed gives the same frames and values on each run, so a failure can be repeated.
	std::mt19937 random(20261225);
	for (int32 value = 0; value < kFilterTypeCount; value++) {
		const effect_catalogue_entry* entry = filter_entry(value);
		const filter_description& kind = *entry->filter;
		SCOPED_TRACE(entry->name);
		for (int trial = 0; trial < 12; trial++) {
			const frame_size size = random_size(random);
			const std::vector<int32> values = random_values(random, kind.effect);
			std::vector<std::vector<uint32>> frames;
			for (int i = 0; i < 4; i++)
				frames.push_back(random_pixels(random, size.count));
			std::vector<uint32> results[2];
			for (int portable = 0; portable < 2; portable++) {
				paths.Set(portable == 1);
				// The step gets writable values and state, so each path starts with its own. The
				// four frames share one state, which lets a difference left behind by one frame
				// show in the next.
				filter_state state;
				std::vector<int32> v = values;
				// Copied by value because the step works in place; the second path needs the
				// untouched frames.
				for (std::vector<uint32> frame : frames) {
					kind.step({frame.data(), size.count, size.width, size.height}, v.data(), state);
					results[portable].insert(results[portable].end(), frame.begin(), frame.end());
				}
			}
			ASSERT_EQ(results[0], results[1]) << size.width << "x" << size.height << " trial " << trial;
		}
	}
}

TEST(PixelPaths, TransitionsGiveTheSamePixelsOnBothPaths)
{
	portable_switch paths;
	std::mt19937 random(1225);
	for (int32 value = 0; value < kTransitionTypeCount; value++) {
		const effect_catalogue_entry* entry = transition_entry(value);
		const transition_description& kind = *entry->transition;
		SCOPED_TRACE(entry->name);
		for (int trial = 0; trial < 40; trial++) {
			const uint32 width = 1 + random() % 70, height = 1 + random() % 24;
			const size_t count = size_t(width) * height;
			const std::vector<uint32> a = random_pixels(random, count), b = random_pixels(random, count);
			const std::vector<int32> values = random_values(random, kind.effect);
			// The first two trials take the ends, 0 and 100; the others draw 0 to 101, so one past
			// the end is tried too.
			const uint32 state = trial < 2 ? trial * 100 : random() % 102;
			std::vector<uint32> out[2];
			for (int portable = 0; portable < 2; portable++) {
				paths.Set(portable == 1);
				// A known fill for both paths, so a pixel written by one path and left alone by
				// the other shows as a difference.
				out[portable].assign(count, 0x12345678u);
				transition_state kept;
				kind.step({a.data(), b.data(), out[portable].data(), width, height, count}, state,
					values.data(), kept);
			}
			ASSERT_EQ(out[0], out[1]) << width << "x" << height << " state " << state;
		}
	}
}

TEST(PixelPaths, ChoiceFromTheEnvironmentAndTheProcessor)
{
	struct choice {
		const char* portable;
		bool sse2;
		bool avx2;
		pixel_isa expected;
	};
	// A "1" forces the portable path even with AVX2 at hand, while "0" and "yes" leave the choice
	// to the processor, where AVX2 goes before SSE2.
	const choice choices[] = {
		{nullptr, true, true, PIXELS_AVX2},
		{nullptr, true, false, PIXELS_SSE2},
		{nullptr, false, false, PIXELS_PORTABLE},
		{"1", true, true, PIXELS_PORTABLE},
		{"0", true, true, PIXELS_AVX2},
		{"", true, false, PIXELS_SSE2},
		{"yes", true, true, PIXELS_AVX2},
	};
	for (const choice& c : choices) {
		EXPECT_EQ(choose_pixel_isa(c.portable, c.sse2, c.avx2), c.expected)
			<< (c.portable ? c.portable : "unset") << " " << c.sse2 << c.avx2;
	}
}

}  // namespace
