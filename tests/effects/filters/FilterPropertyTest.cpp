// Every kind with random parameter values (out of range included) on random
// frames of random sizes, whose buffers hold more or fewer words than the
// format says. Built with AddressSanitizer this catches any read or write
// outside the buffer; everywhere it checks that nothing past the buffer's
// whole words changes and that steps are repeatable.
#include <functional>
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "effects/filters/FilterPictures.h"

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

// A picture step with its own state between frames (unused by most kinds).
struct kind_state {
	filter_scratch scratch;
	kept_frame kept;
	uint64 frame_count = 0;
};

using kind_step = std::function<void(const filter_frame&, kind_state&, const int32* v)>;

const std::vector<std::pair<const char*, kind_step>>& kinds()
{
	static const std::vector<std::pair<const char*, kind_step>> all = {
		{"Blur", [](auto& f, auto& s, auto v) { blur_picture(f, v[0], s.scratch); }},
		{"BWThreshold", [](auto& f, auto&, auto v) { bw_threshold_picture(f, uint32(v[0])); }},
		{"ContrastBrightness", [](auto& f, auto&, auto v) { contrast_brightness_picture(f, v[0], v[1]); }},
		{"DiffDetection", [](auto& f, auto& s, auto v) { diff_detection_picture(f, v[0], s.kept); }},
		{"Emboss", [](auto& f, auto& s, auto v) { emboss_picture(f, v[0], v[1], v[2], s.scratch); }},
		{"FrameBinOp", [](auto& f, auto& s, auto v) { frame_bin_op_picture(f, v[0] & 3, s.kept); }},
		{"Gray", [](auto& f, auto&, auto) { gray_picture(f); }},
		{"HVMirroring", [](auto& f, auto& s, auto v) { mirror_picture(f, v[0] % 4, s.scratch); }},
		{"Invert", [](auto& f, auto&, auto) { invert_picture(f); }},
		{"Levels", [](auto& f, auto&, auto v) { levels_picture(f, uint32(v[0])); }},
		{"Mix", [](auto& f, auto&, auto v) { mix_picture(f, v[0] % 8); }},
		{"MotionBlur", [](auto& f, auto& s, auto v) { motion_blur_picture(f, v[0], s.kept); }},
		{"MotionBWThreshold", [](auto& f, auto& s, auto v) { motion_bw_threshold_picture(f, v[0], s.kept); }},
		{"MotionRGBThreshold", [](auto& f, auto& s, auto v) {
			 motion_rgb_threshold_picture(f, uint32(v[0]), uint32(v[1]), uint32(v[2]), s.kept);
		 }},
		{"MotionMask", [](auto& f, auto& s, auto v) { motion_mask_picture(f, v[0], s.kept); }},
		{"Mozaic", [](auto& f, auto&, auto v) { mozaic_picture(f, v[0]); }},
		{"Offset", [](auto& f, auto& s, auto v) { offset_picture(f, v[0], v[1], s.scratch); }},
		{"RGBIntensity", [](auto& f, auto&, auto v) { rgb_intensity_picture(f, v[0], v[1], v[2]); }},
		{"RGBThreshold", [](auto& f, auto&, auto v) {
			 rgb_threshold_picture(f, uint32(v[0]), uint32(v[1]), uint32(v[2]));
		 }},
		{"Solarize", [](auto& f, auto&, auto v) { solarize_picture(f, uint32(v[0]), uint32(v[1]) % 4); }},
		{"StepMotionBlur", [](auto& f, auto& s, auto v) {
			 step_motion_blur_picture(f, uint32(v[0]), uint32(v[1]), s.frame_count, s.kept);
		 }},
		{"Trame", [](auto& f, auto&, auto v) {
			 trame_picture(f, uint32(v[0]), uint32(v[1]), uint32(v[2]), uint32(v[3]));
		 }},
		{"Color", [](auto& f, auto&, auto v) { color_picture(f, v[0]); }},
	};
	return all;
}

TEST(FilterProperty, EveryKindStaysInsideItsFrame)
{
	ASSERT_EQ(kinds().size(), 23u);
	for (const auto& [name, step] : kinds()) {
		SCOPED_TRACE(name);
		// Two copies of the kind's state, one per copy of each frame.
		kind_state guarded_state, exact_state;
		for (int round = 0; round < 60; round++) {
			const uint32 width = rng() % 24;
			const uint32 height = rng() % 24;
			const size_t full = size_t(width) * height;
			// Mostly whole frames, otherwise shorter or longer buffers.
			size_t count = full;
			if (rng() % 2)
				count = rng() % (2 * full + 5);
			int32 values[4];
			for (int32& value : values)
				value = random_value();
			// The same frame twice: once followed by two guard words that no
			// step may change, once in memory of exactly `count` words (the
			// sanitizer sees any access past it). Both must give the same
			// pixels, which they would not if a step read past `count`.
			std::vector<uint32> guarded(count + 2);
			for (uint32& word : guarded)
				word = rng();
			std::vector<uint32> exact(guarded.begin(), guarded.begin() + count);
			const uint32 guard0 = guarded[count], guard1 = guarded[count + 1];
			step(filter_frame{guarded.data(), count, width, height}, guarded_state, values);
			step(filter_frame{exact.empty() ? nullptr : exact.data(), count, width, height},
				exact_state, values);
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
