// The motion kinds over sequences of frames: each case runs the kind on the
// frames in order (the first normally the zero-filled latency trial) and
// checks the output of the last one.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/filters/FilterPictures.h"

namespace {

// Packs alpha into bits 24 to 31, red into 16 to 23, green into 8 to 15 and blue into 0 to 7.
// Nothing is masked, so an argument above 255 would spill into the channel above it. For example,
// rgb(10, 200, 30, 255) gives 0xff0ac81e.
constexpr uint32 rgb(uint32 r, uint32 g, uint32 b, uint32 a = 0)
{
	return (a << 24) | (r << 16) | (g << 8) | b;
}
constexpr uint32 grey(uint32 v, uint32 a = 0) { return rgb(v, v, v, a); }

// One frame step of a kind with its own kept state.
using motion_step = std::function<void(const filter_frame&, kept_frame&)>;

struct motion_case {
	std::string name;
	motion_step step;
	std::vector<std::vector<uint32>> frames;  // one-row frames, in order
	std::vector<uint32> expected;             // output of the last frame
};

// Takes the frames by value because the steps write their output over their input. The result is
// whatever the last step left in the last frame, so the sequence must hold at least one frame. The
// kept frame starts empty in each call, which keeps the cases independent of each other.
std::vector<uint32> run_sequence(const motion_step& step, std::vector<std::vector<uint32>> frames)
{
	kept_frame kept;
	for (std::vector<uint32>& frame : frames)
		step(filter_frame{frame.data(), frame.size(), uint32(frame.size()), 1}, kept);
	return frames.back();
}

motion_step motion_blur(int32 latency)
{
	return [=](const filter_frame& f, kept_frame& k) { motion_blur_picture(f, latency, k); };
}
motion_step step_motion(uint32 latency, uint32 period)
{
	// The counter has to outlive a single call, and a lambda without `mutable` could not change a
	// plain captured copy. Copies of the returned function share this one counter, so use a fresh
	// step_motion() for each sequence.
	auto count = std::make_shared<uint64>(0);
	return [=](const filter_frame& f, kept_frame& k) {
		step_motion_blur_picture(f, latency, period, *count, k);
	};
}
motion_step motion_bw(int32 t)
{
	return [=](const filter_frame& f, kept_frame& k) { motion_bw_threshold_picture(f, t, k); };
}
motion_step motion_rgb(uint32 r, uint32 g, uint32 b)
{
	return [=](const filter_frame& f, kept_frame& k) { motion_rgb_threshold_picture(f, r, g, b, k); };
}
motion_step motion_mask(int32 t)
{
	return [=](const filter_frame& f, kept_frame& k) { motion_mask_picture(f, t, k); };
}
motion_step diff(int32 bias)
{
	return [=](const filter_frame& f, kept_frame& k) { diff_detection_picture(f, bias, k); };
}
motion_step bin_op(int32 op)
{
	return [=](const filter_frame& f, kept_frame& k) { frame_bin_op_picture(f, op, k); };
}

const std::vector<uint32> zeros(2, 0);
// Both colours have a non-zero alpha, so a row shows whether a kind clears it (the blur rows
// expect `& 0xffffff`) or passes it through (mask_threshold_0_passes).
const uint32 w1 = rgb(10, 200, 30, 255), w2 = rgb(99, 1, 250, 7);

// Gives times + 1 frames, so the last one is step number `times` counted from 0. With 4 the result
// checked is that of step 4, just before a refresh with period 5.
std::vector<std::vector<uint32>> repeat(std::vector<uint32> first, std::vector<uint32> then, int times)
{
	std::vector<std::vector<uint32>> frames{first};
	for (int i = 0; i < times; i++)
		frames.push_back(then);
	return frames;
}

std::vector<motion_case> motion_cases()
{
	// The rows pin rounding and limits. Blending 0 and 255 by half gives 127. A difference must
	// exceed the threshold: 100 to 132 is black at 32, 100 to 133 is white. The average of (0, 0,
	// 2) is 0, like that of (1, 1, 0), but (0, 0, 3) gives 1. A still pixel keeps a quarter: 200,
	// 100, 50 become 50, 25, 12. Differences are added to the bias and limited: 240 + 128 gives
	// 255, -100 + 128 gives 28.
	return {
		{"blur_latency_0_passes", motion_blur(0), {zeros, {w1, w2}}, {w1 & 0xffffff, w2 & 0xffffff}},
		{"blur_latency_100_holds_first", motion_blur(100), {{grey(40, 9), grey(80)}, {w1, w2}, {w2, w1}},
			{grey(40), grey(80)}},
		{"blur_half", motion_blur(50), {{grey(100), grey(0)}, {grey(200), grey(255)}},
			{grey(150), grey(127)}},
		{"blur_after_trial", motion_blur(50), {zeros, {grey(200), grey(10)}}, {grey(100), grey(5)}},
		{"blur_latency_beyond_range", motion_blur(1000), {{grey(40), grey(80)}, {w1, w2}}, {grey(40), grey(80)}},
		// Step 0 holds grey 100; steps 1 to 4 all blend with it.
		{"step_holds_between_refreshes", step_motion(50, 5), repeat({grey(100), grey(100)}, {grey(200), grey(200)}, 4),
			{grey(150), grey(150)}},
		// Step 5 refreshes with its own output (150), so step 6 gives 175.
		{"step_refreshes_every_period", step_motion(50, 5), repeat({grey(100), grey(100)}, {grey(200), grey(200)}, 6),
			{grey(175), grey(175)}},
		{"step_period_0_as_1", step_motion(50, 0), repeat({grey(100), grey(100)}, {grey(200), grey(200)}, 2),
			{grey(175), grey(175)}},
		{"bw_difference_32_black", motion_bw(32), {zeros, {grey(100), grey(100)}, {grey(132), grey(133)}},
			{0, 0x00ffffff}},
		{"bw_after_trial", motion_bw(32), {zeros, {grey(33), grey(32)}}, {0x00ffffff, 0}},
		{"bw_averages_each_frame_alone", motion_bw(0), {zeros, {rgb(1, 1, 0), rgb(1, 1, 0)}, {rgb(0, 0, 2), rgb(0, 0, 3)}},
			{0, 0x00ffffff}},
		{"rgb_per_channel", motion_rgb(32, 32, 32), {zeros, {grey(100), grey(0)}, {rgb(140, 110, 133), grey(0)}},
			{rgb(255, 0, 255), 0}},
		{"mask_darkens_still", motion_mask(32), {zeros, {rgb(192, 100, 50), grey(7)}, {rgb(200, 100, 50, 3), grey(7)}},
			{rgb(50, 25, 12), 0}},
		{"mask_moving_passes", motion_mask(32), {zeros, {grey(0), grey(7)}, {rgb(200, 100, 50, 3), grey(7)}},
			{rgb(200, 100, 50, 3), 0}},
		{"mask_threshold_0_passes", motion_mask(0), {zeros, {w1, w2}, {w1, w2}}, {w1, w2}},
		{"diff_still_is_bias", diff(128), {zeros, {w1, w2}, {w1, w2}}, {grey(128), grey(128)}},
		{"diff_limited", diff(128), {zeros, {rgb(10, 0, 0), grey(100)}, {rgb(250, 0, 0), grey(0)}},
			{rgb(255, 128, 128), grey(28)}},
		{"diff_bias_huge", diff(INT32_MIN), {zeros, {w1, w2}}, {0, 0}},
		{"binop_xor_same", bin_op(2), {zeros, {w1, w2}, {w1, w2}}, {0, 0}},
		{"binop_and_after_trial", bin_op(0), {zeros, {w1, w2}}, {0, 0}},
		{"binop_or", bin_op(1), {zeros, {w1, 0}, {w2, w2}}, {w1 | w2, w2}},
		{"binop_other_passes_and_keeps", bin_op(7), {zeros, {w1, w2}}, {w1, w2}},
		{"binop_xor_changed", bin_op(2), {zeros, {w1, w2}, {w1, w1}}, {0, w1 ^ w2}},
	};
}

class MotionCases : public ::testing::TestWithParam<motion_case> {};

TEST_P(MotionCases, LastFrameIsExpected)
{
	const motion_case& c = GetParam();
	EXPECT_EQ(run_sequence(c.step, c.frames), c.expected);
}

// The row's name becomes part of the test's name, so it must be unique and use just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Filters, MotionCases, ::testing::ValuesIn(motion_cases()),
	[](const ::testing::TestParamInfo<motion_case>& info) { return info.param.name; });

TEST(KeptFrame, FirstFrameSetsSizeAndLargerFrameGrowsIt)
{
	kept_frame kept;
	std::vector<uint32> small{grey(10), grey(20)};
	diff_detection_picture(filter_frame{small.data(), small.size(), 2, 1}, 128, kept);
	EXPECT_EQ(kept.pixels.size(), 2u);
	// A larger frame: the new part is compared against black.
	std::vector<uint32> large{grey(10), grey(20), grey(30), grey(40)};
	// The kept frame holds 10 and 20, so the first two pixels show no change and give the bias.
	// The two new ones are 30 - 0 + 128 = 158 and 40 - 0 + 128 = 168.
	diff_detection_picture(filter_frame{large.data(), large.size(), 4, 1}, 128, kept);
	ASSERT_EQ(kept.pixels.size(), 4u);
	EXPECT_EQ(large, (std::vector<uint32>{grey(128), grey(128), grey(158), grey(168)}));
	// A smaller frame leaves the kept frame as large as it is.
	std::vector<uint32> tiny{grey(10)};
	diff_detection_picture(filter_frame{tiny.data(), tiny.size(), 1, 1}, 128, kept);
	EXPECT_EQ(kept.pixels.size(), 4u);
	// The one-pixel frame must leave the pixels beyond it alone, so the last one is still that of
	// the four-pixel frame.
	EXPECT_EQ(kept.pixels[3], grey(40));
}

TEST(KeptFrame, BlurKindsGrowWithACopyOfTheNewPart)
{
	kept_frame kept;
	std::vector<uint32> small{grey(100)};
	motion_blur_picture(filter_frame{small.data(), 1, 1, 1}, 50, kept);
	std::vector<uint32> large{grey(200), grey(60)};
	// Pixel 0 blends with its history: (100 + 200) / 2 = 150. Pixel 1 has none and is blended with
	// itself, so it stays 60; growing with black, as the difference kind does, would give 30.
	motion_blur_picture(filter_frame{large.data(), 2, 2, 1}, 50, kept);
	EXPECT_EQ(large, (std::vector<uint32>{grey(150), grey(60)}));
}

}  // namespace
