// Input frames made whole frames of the node's size.
#include <gtest/gtest.h>

#include <vector>

#include "effects/transitions/FrameFitter.h"

namespace {

std::vector<uint32> solid(uint32 w, uint32 h, uint32 value) { return std::vector<uint32>(size_t(w) * h, value); }

TEST(FrameFitter, FrameOfTheNodeSizeIsUsedInPlace)
{
	FrameFitter fitter;
	std::vector<uint32> f = solid(8, 4, 7);
	EXPECT_EQ(fitter.Fit(f.data(), f.size() * 4, 8, 4, 8, 4), f.data());
	EXPECT_FALSE(fitter.LastWasCopied());
	// No size known for the input: taken as the node's.
	EXPECT_EQ(fitter.Fit(f.data(), f.size() * 4, 0, 0, 8, 4), f.data());
}

TEST(FrameFitter, ShortFrameIsCompletedWithBlack)
{
	FrameFitter fitter;
	std::vector<uint32> f = solid(8, 4, 0x00123456u);
	const uint32* out = fitter.Fit(f.data(), 8 * 4 + 8, 8, 4, 8, 4);
	ASSERT_TRUE(fitter.LastWasCopied());
	for (size_t i = 0; i < 32; i++)
		EXPECT_EQ(out[i], i < 10 ? 0x00123456u : 0u) << i;
}

TEST(FrameFitter, OtherSizeIsScaledWithAspectKept)
{
	FrameFitter fitter;
	fitter.Prepare(64, 48);
	// 128 x 48 is twice as wide: it fills the width and half the height, centred.
	std::vector<uint32> wide = solid(128, 48, 0x00ffffffu);
	const uint32* out = fitter.Fit(wide.data(), wide.size() * 4, 128, 48, 64, 48);
	ASSERT_TRUE(fitter.LastWasCopied());
	auto at = [&](uint32 x, uint32 y) { return out[y * 64 + x] & 0xffffff; };
	EXPECT_EQ(at(32, 0), 0u);
	EXPECT_EQ(at(32, 47), 0u);
	EXPECT_GT(at(0, 24) & 0xff, 240u);
	EXPECT_GT(at(63, 24) & 0xff, 240u);
	// A smaller frame of the same shape fills the whole frame.
	std::vector<uint32> small = solid(16, 12, 0x000000ffu);
	out = fitter.Fit(small.data(), small.size() * 4, 16, 12, 64, 48);
	EXPECT_GT(out[0] & 0xff, 240u);
	EXPECT_GT(out[64 * 48 - 1] & 0xff, 240u);
}

TEST(FrameFitter, ShortFrameOfOtherSizeReadsOnlyWhatExists)
{
	FrameFitter fitter;
	// Under the address sanitizer a read past these 10 pixels is caught.
	std::vector<uint32> f = solid(5, 2, 0x00abcdefu);
	const uint32* out = fitter.Fit(f.data(), f.size() * 4, 20, 20, 8, 4);
	ASSERT_TRUE(fitter.LastWasCopied());
	// Its first row exists in part: 8 of 10 pixels fit; the second row does not exist.
	EXPECT_EQ(out[0], 0x00abcdefu);
	EXPECT_EQ(out[7], 0x00abcdefu);
	EXPECT_EQ(out[8], 0u);
	EXPECT_EQ(out[31], 0u);
}

}  // namespace
