// The picture steps on bare frames: the worked cases, then every kind at
// every state against the literal reference on random frames.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "effects/transitions/TransitionPictures.h"
#include "tests/effects/transitions/TransitionReference.h"

using namespace transition_reference;

namespace {

// Frames whose pixels name their own place: which frame, row and column.
uint32 coordA(uint32 x, uint32 y) { return 0xA0000000u | (y << 12) | x; }
// Differs from coordA only in the top nibble, so the two can't match at one place. The column has
// 12 bits, so x must stay below 4096 or it spills into the row; the widest frames used here are
// 3000.
uint32 coordB(uint32 x, uint32 y) { return 0xB0000000u | (y << 12) | x; }

// Calls fill once per pixel, row by row from the left. With a random fill that order decides the
// frame, so changing it changes the test data.
frame make_frame(uint32 w, uint32 h, const std::function<uint32(uint32, uint32)>& fill)
{
	frame f(w, h);
	for (uint32 y = 0; y < h; y++)
		for (uint32 x = 0; x < w; x++)
			f.pixels[size_t(y) * w + x] = fill(x, y);
	return f;
}

// Neither coordA nor coordB can produce this value, since their top nibble is A or B, so a pixel
// still holding it was not written from a coordinate frame.
constexpr uint32 kUntouched = 0x5a5a5a5au;

// The output takes its size from a, so b must be at least as large. count is passed apart from the
// size so that a test can cover part of a frame. The last argument is the same for every run;
// NewSeedNewPattern calls disolve_picture directly to vary the seed.
frame run(kind k, const params& p, const frame& a, const frame& b, size_t count)
{
	frame out(a.width, a.height, kUntouched);
	transition_frames f{a.pixels.data(), b.pixels.data(), out.pixels.data(), a.width, a.height, count};
	run_picture(k, p, f, 12345);
	return out;
}

// One hand-worked case: expect gives the wanted pixel for each place in a frame of a's size. The
// name becomes part of the gtest name, so it must be unique and made of letters and digits.
struct picture_case {
	const char* name;
	kind k;
	params p;
	frame a;
	frame b;
	std::function<uint32(uint32 x, uint32 y)> expect;
};

params with_state(uint32 s)
{
	params p;
	p.state = s;
	return p;
}

params wipe(uint32 s, uint32 mode)
{
	params p = with_state(s);
	p.mode = mode;
	return p;
}

params stripes(uint32 s, uint32 mode, uint32 n)
{
	// Stripes and wipe keep their direction in the same mode field, so the wipe helper fills it
	// for both.
	params p = wipe(s, mode);
	p.stripes = n;
	return p;
}

// Feather is a width in brightness levels below the threshold. With threshold 122 and feather 20,
// brightness 110 lies 12 levels below, so red is 110 * 8/20 + 10 * 12/20 = 50; brightness 100 lies
// 22 below and is wholly b.
params gradient(uint32 s, uint32 feather)
{
	params p = with_state(s);
	p.feather = feather;
	return p;
}

params flip(uint32 s, flip_settings settings)
{
	params p = with_state(s);
	p.flip = settings;
	return p;
}

constexpr uint32 kBg = 0x000a141e;  // red 10, green 20, blue 30
// The last three numbers are the channels of kBg in decimal, so change the two together.
constexpr flip_settings kFlipH{FLIP_HORIZONTAL, 50, 50, 10, 20, 30};

// The expected values are written out by hand and don't call the reference, so an error shared by
// the reference and the real code can still show up here.
std::vector<picture_case> worked_cases()
{
	std::vector<picture_case> cases;
	auto coords = [](uint32 w, uint32 h) { return std::make_pair(make_frame(w, h, coordA), make_frame(w, h, coordB)); };
	// For steps that move pixels: on coordinate frames the expected value says which source pixel
	// must land at x, y. Cases that depend on colour push their own frames instead.
	auto add = [&](const char* name, kind k, params p, uint32 w, uint32 h, std::function<uint32(uint32, uint32)> e) {
		auto [a, b] = coords(w, h);
		cases.push_back({name, k, p, a, b, e});
	};

	// Red is (200 * 70 + 10 * 30) / 100 = 143. All three channels divide evenly, so rounding plays
	// no part here.
	cases.push_back({"CrossFaderAt30", CROSS_FADER, with_state(30),
		make_frame(3, 1, [](uint32, uint32) { return 0xffc86432u; }),   // 200, 100, 50, alpha ff
		make_frame(3, 1, [](uint32, uint32) { return 0x770a141eu; }),   // 10, 20, 30, alpha 77
		[](uint32, uint32) { return 0x008f4c2cu; }});                   // 143, 76, 44, alpha 0
	// Even at state 0 the fader is no plain copy of a: the alpha byte comes out as 0.
	cases.push_back({"CrossFaderAt0KeepsNoAlpha", CROSS_FADER, with_state(0),
		make_frame(2, 1, [](uint32, uint32) { return 0xff102030u; }),
		make_frame(2, 1, [](uint32, uint32) { return 0xff405060u; }),
		[](uint32, uint32) { return 0x00102030u; }});
	cases.push_back({"DisolveAt0CopiesA", DISOLVE, with_state(0),
		make_frame(16, 4, coordA), make_frame(16, 4, coordB), coordA});
	// The chance of b is 1 / (100 - 99) = 1, so every pixel must be b.
	cases.push_back({"DisolveAt99ShowsB", DISOLVE, with_state(99),
		make_frame(16, 4, coordA), make_frame(16, 4, coordB), coordB});
	// From here the chance formula fails: 100 - s is 0, and above 100 it would wrap in unsigned
	// arithmetic. Both cases must give plain b.
	cases.push_back({"DisolveAt100CopiesB", DISOLVE, with_state(100),
		make_frame(16, 4, coordA), make_frame(16, 4, coordB), coordB});
	cases.push_back({"DisolveAbove100ShowsB", DISOLVE, with_state(250),
		make_frame(16, 4, coordA), make_frame(16, 4, coordB), coordB});

	// Brightness of a: 127 in column 0, 128 in column 1.
	auto grey = [](uint32 x, uint32) { return x == 0 ? 0xff7f7f7fu : 0xff808080u; };
	// Darker pixels turn to b first. Brightness 127 and 128 sit on either side of the hard edge at
	// state 50.
	cases.push_back({"GradientHardAt50", GRADIENT, gradient(50, 0), make_frame(2, 1, grey),
		make_frame(2, 1, coordB), [](uint32 x, uint32 y) { return x == 0 ? coordB(x, y) : 0xff808080u; }});
	// F 20, s 40: T 122; brightness 110 blends 8/20 a + 12/20 b, 100 is b.
	cases.push_back({"GradientFeatherAt40", GRADIENT, gradient(40, 20),
		make_frame(2, 1, [](uint32 x, uint32) { return x == 0 ? 0x006e6e6eu : 0x00646464u; }),
		make_frame(2, 1, [](uint32, uint32) { return 0xff0ac832u; }),   // 10, 200, 50
		[](uint32 x, uint32) { return x == 0 ? 0x0032a44au : 0xff0ac832u; }});
	// White is the last to turn, and with the widest regular feather it must still be wholly b at
	// the end.
	cases.push_back({"GradientFeatherAt100IsB", GRADIENT, gradient(100, 100),
		make_frame(4, 1, [](uint32, uint32) { return 0xffffffffu; }), make_frame(4, 1, coordB), coordB});
	cases.push_back({"GradientAt0IsA", GRADIENT, gradient(0, 60),
		make_frame(4, 1, coordA), make_frame(4, 1, coordB), coordA});

	// The shift is 320 * 25 / 100 = 80: a moves left and b right, with a in front. The last 80
	// columns show b's columns 160 to 239.
	add("SwapFirstHalfAt25", SWAP, with_state(25), 320, 3,
		[](uint32 x, uint32 y) { return x < 240 ? coordA(x + 80, y) : coordB(x - 80, y); });
	// The shift is back to 80, but b is now in front. a also sits one row lower and b one row
	// higher, each repeating its edge row where the source would run out.
	add("SwapSecondHalfAt75", SWAP, with_state(75), 320, 3, [](uint32 x, uint32 y) {
		return x < 80 ? coordA(x + 80, y == 0 ? 0 : y - 1) : coordB(x - 80, y == 2 ? 2 : y + 1);
	});
	// Odd width at 50: e 160; the column where b's column would be -1 takes column 0.
	add("SwapOddWidthAt50", SWAP, with_state(50), 321, 2, [](uint32 x, uint32 y) {
		return x < 160 ? coordA(x + 161, y) : coordB(x == 160 ? 0 : x - 161, y);
	});
	// The row shift remains at the end, so this is not a copy of b: rows 2 and 3 both show b's row
	// 3.
	add("SwapAt100IsBOneRowUp", SWAP, with_state(100), 8, 4,
		[](uint32 x, uint32 y) { return coordB(x, y == 3 ? 3 : y + 1); });
	add("SwapAt0IsA", SWAP, with_state(0), 8, 4, coordA);

	add("WipeRightToLeftAt25", WIPE, wipe(25, WIPE_RIGHT_TO_LEFT), 320, 2,
		[](uint32 x, uint32 y) { return x < 240 ? coordA(x + 80, y) : coordB(x - 240, y); });
	add("WipeLeftToRightAt25", WIPE, wipe(25, WIPE_LEFT_TO_RIGHT), 320, 2,
		[](uint32 x, uint32 y) { return x >= 80 ? coordA(x - 80, y) : coordB(x + 240, y); });
	// In this mode a moves up and b's top rows come in from below; the next case is the reverse.
	add("WipeTopToBottomAt50", WIPE, wipe(50, WIPE_TOP_TO_BOTTOM), 2, 240,
		[](uint32 x, uint32 y) { return y < 120 ? coordA(x, y + 120) : coordB(x, y - 120); });
	add("WipeBottomToTopAt50", WIPE, wipe(50, WIPE_BOTTOM_TO_TOP), 2, 240,
		[](uint32 x, uint32 y) { return y < 120 ? coordB(x, y + 120) : coordA(x, y - 120); });
	add("WipeAt100IsB", WIPE, wipe(100, WIPE_RIGHT_TO_LEFT), 7, 3, coordB);
	add("WipeUnknownModeIsA", WIPE, wipe(60, 4), 7, 3, coordA);

	add("StripesHorizontal10At50", VENETIAN_STRIPES, stripes(50, STRIPES_HORIZONTAL, 10), 2, 240,
		[](uint32 x, uint32 y) { return y % 24 < 12 ? coordB(x, y) : coordA(x, y); });
	// n 7: h 34; rows 238 and 239 form a band of their own.
	add("StripesHorizontal7At50", VENETIAN_STRIPES, stripes(50, STRIPES_HORIZONTAL, 7), 2, 240,
		[](uint32 x, uint32 y) { return y % 34 < 17 ? coordB(x, y) : coordA(x, y); });
	// A band is 42 / 4 = 10 columns and 10 * 25 / 100 gives 2 of them to b. Columns 40 and 41
	// start a fifth, cut-off band and are both b.
	add("StripesVertical4At25", VENETIAN_STRIPES, stripes(25, STRIPES_VERTICAL, 4), 42, 2,
		[](uint32 x, uint32 y) { return x % 10 < 2 ? coordB(x, y) : coordA(x, y); });
	// 8 / 20 would give bands of no rows. With one row per band, 99 / 100 still rounds down to no
	// b, so b appears only at 100.
	add("StripesMoreThanRowsAt99IsA", VENETIAN_STRIPES, stripes(99, STRIPES_HORIZONTAL, 20), 3, 8, coordA);
	add("StripesMoreThanRowsAt100IsB", VENETIAN_STRIPES, stripes(100, STRIPES_HORIZONTAL, 20), 3, 8, coordB);
	add("StripesZeroIsOneBand", VENETIAN_STRIPES, stripes(50, STRIPES_HORIZONTAL, 0), 2, 10,
		[](uint32 x, uint32 y) { return y < 5 ? coordB(x, y) : coordA(x, y); });
	add("StripesUnknownModeIsA", VENETIAN_STRIPES, stripes(50, 2, 10), 4, 4, coordA);

	// The scaled width is 160, centred at columns 80 to 239. Multiplying by 319 / 159 maps the
	// first column to 0 and the last to 319. A scaled width of 1 would make that divisor 0, which
	// FlipWidthOfOne covers.
	add("FlipHorizontalAt25", FLIP, flip(25, kFlipH), 320, 2, [](uint32 x, uint32 y) {
		return x >= 80 && x < 240 ? coordA(((x - 80) * 319) / 159, y) : kBg;
	});
	add("FlipAt50IsBackground", FLIP, flip(50, kFlipH), 320, 2, [](uint32, uint32) { return kBg; });
	add("FlipAt0IsA", FLIP, flip(0, {FLIP_BOTH, 50, 50, 1, 2, 3}), 9, 5, coordA);
	add("FlipAt100IsB", FLIP, flip(100, {FLIP_VERTICAL, 0, 100, 1, 2, 3}), 9, 5, coordB);
	// W 40: at 48 the scaled width is 1; that column shows a's first column.
	add("FlipWidthOfOne", FLIP, flip(48, kFlipH), 40, 2,
		[](uint32 x, uint32 y) { return x == 19 ? coordA(0, y) : kBg; });
	// Offsets above 100 act as 100, so the 10 by 5 picture rests against the right and bottom
	// edges.
	add("FlipOffsetsAboveRange", FLIP, flip(75, {FLIP_BOTH, 400, 900, 10, 20, 30}), 20, 10,
		[](uint32 x, uint32 y) {
			return x >= 10 && y >= 5 ? coordB(((x - 10) * 19) / 9, ((y - 5) * 9) / 4) : kBg;
		});
	// Each channel is held at 255; keeping only the low byte would give 44, 0 and 232 instead.
	add("FlipBackgroundAboveRange", FLIP, flip(50, {FLIP_HORIZONTAL, 50, 50, 300, 256, 1000}), 4, 2,
		[](uint32, uint32) { return 0x00ffffffu; });
	add("FlipUnknownModeIsBackground", FLIP, flip(10, {7, 50, 50, 10, 20, 30}), 4, 2,
		[](uint32, uint32) { return kBg; });
	return cases;
}

class WorkedCases : public testing::TestWithParam<picture_case> {};

TEST_P(WorkedCases, OutputMatches)
{
	const picture_case& c = GetParam();
	frame out = run(c.k, c.p, c.a, c.b, c.a.pixels.size());
	for (uint32 y = 0; y < c.a.height; y++)
		for (uint32 x = 0; x < c.a.width; x++)
			ASSERT_EQ(out.pixels[size_t(y) * c.a.width + x], c.expect(x, y)) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Transitions, WorkedCases, testing::ValuesIn(worked_cases()),
	[](const testing::TestParamInfo<picture_case>& info) { return std::string(info.param.name); });

// The pixel-by-pixel kinds cover the first `count` pixels and no more.
TEST(PixelKinds, WriteOnlyTheCoveredPixels)
{
	frame a = make_frame(10, 3, coordA), b = make_frame(10, 3, coordB);
	for (kind k : {CROSS_FADER, DISOLVE, GRADIENT}) {
		params p = gradient(60, 30);
		frame out = run(k, p, a, b, 17);
		for (size_t i = 0; i < out.pixels.size(); i++) {
			// 17 pixels end inside the second row of ten, so code that rounds up to whole rows
			// fails here.
			if (i >= 17)
				EXPECT_EQ(out.pixels[i], kUntouched) << "kind " << k << " pixel " << i;
			else
				EXPECT_NE(out.pixels[i], kUntouched) << "kind " << k << " pixel " << i;
		}
	}
}

// Disolve shows b with a chance of 1 / (100 - s), each pixel wholly a or b.
TEST(Disolve, ShareOfBFollowsTheState)
{
	const uint32 w = 400, h = 250;
	frame a = make_frame(w, h, coordA), b = make_frame(w, h, coordB);
	for (uint32 s : {1u, 50u, 90u, 98u}) {
		frame out = run(DISOLVE, with_state(s), a, b, a.pixels.size());
		size_t fromB = 0;
		for (uint32 y = 0; y < h; y++)
			for (uint32 x = 0; x < w; x++) {
				uint32 v = out.pixels[size_t(y) * w + x];
				ASSERT_TRUE(v == coordA(x, y) || v == coordB(x, y));
				fromB += v == coordB(x, y);
			}
		const double share = double(fromB) / (w * h);
		const double want = 1.0 / (100 - s);
		// The fixed 0.001 matters for small shares: at state 1 the wanted share is about 0.0101,
		// and a tenth of that alone would be a narrow margin for 100000 pixels.
		EXPECT_NEAR(share, want, 0.1 * want + 0.001) << "state " << s;
	}
}

TEST(Disolve, NewSeedNewPattern)
{
	frame a = make_frame(64, 64, coordA), b = make_frame(64, 64, coordB);
	frame one(64, 64), two(64, 64);
	transition_frames f1{a.pixels.data(), b.pixels.data(), one.pixels.data(), 64, 64, 64 * 64};
	transition_frames f2{a.pixels.data(), b.pixels.data(), two.pixels.data(), 64, 64, 64 * 64};
	// At state 90 about 410 of the 4096 pixels are b, so two different seeds giving the same
	// pattern by chance is practically ruled out.
	disolve_picture(f1, 90, 1);
	disolve_picture(f2, 90, 2);
	EXPECT_NE(one.pixels, two.pixels);
}

// Every kind, every state 0..100 and a few beyond, random parameters and
// sizes, against the literal reference. Frames are exactly W*H pixels, so
// the sanitizer build catches any access outside them.
TEST(AllKinds, MatchReferenceAtEveryState)
{
	// The fixed seed makes a failure repeatable with the same standard library. Adding, removing
	// or reordering a pick changes all the data after it.
	std::mt19937 rng(20261222);
	auto pick = [&](uint32 lo, uint32 hi) { return std::uniform_int_distribution<uint32>(lo, hi)(rng); };
	for (int k = 0; k < KIND_COUNT; k++) {
		// Its pixels are drawn at random, so this test has no single expected value for them; the
		// Disolve tests cover it.
		if (kind(k) == DISOLVE)
			continue;
		for (uint32 s = 0; s <= 103; s++) {
			const uint32 w = pick(1, 67), h = pick(1, 53);
			frame a = make_frame(w, h, [&](uint32, uint32) { return uint32(rng()); });
			frame b = make_frame(w, h, [&](uint32, uint32) { return uint32(rng()); });
			params p;
			// The three steps past 100 stand for random states up to 100000.
			p.state = s > 100 ? pick(101, 100000) : s;
			p.mode = pick(0, 5);
			// About one draw in ten goes beyond the regular range, as with stripes below, so
			// out-of-range values get tested without crowding out ordinary ones.
			p.feather = pick(0, 9) == 0 ? pick(101, 5000) : pick(0, 100);
			p.stripes = pick(0, 9) == 0 ? pick(21, 5000) : pick(0, 20);
			p.flip = {pick(0, 3), pick(0, 120), pick(0, 120), pick(0, 300), pick(0, 300), pick(0, 300)};
			frame out = run(kind(k), p, a, b, a.pixels.size());
			for (uint32 y = 0; y < h; y++)
				for (uint32 x = 0; x < w; x++)
					ASSERT_EQ(out.pixels[size_t(y) * w + x], expected(kind(k), p, a, b, x, y, kUntouched))
						<< "kind " << k << " state " << p.state << " mode " << p.mode << " size " << w << "x"
						<< h << " at " << x << "," << y;
		}
	}
}

// Wide and tall frames, where the row and column steps take long strides.
TEST(AllKinds, MatchReferenceOnWideAndTallFrames)
{
	std::mt19937 rng(7);
	auto pick = [&](uint32 lo, uint32 hi) { return std::uniform_int_distribution<uint32>(lo, hi)(rng); };
	for (int k = 0; k < KIND_COUNT; k++) {
		if (kind(k) == DISOLVE)
			continue;
		for (uint32 s = 0; s <= 100; s += 3) {
			// s rises by 3, so its parity alternates and wide and tall frames take turns.
			const bool wide = s % 2 == 0;
			const uint32 w = wide ? pick(1000, 3000) : pick(1, 3), h = wide ? pick(1, 3) : pick(1000, 3000);
			frame a = make_frame(w, h, coordA), b = make_frame(w, h, coordB);
			params p;
			p.state = s;
			p.mode = pick(0, 3);
			p.stripes = pick(1, 20);
			p.flip = {pick(0, 2), pick(0, 100), pick(0, 100), 1, 2, 3};
			frame out = run(kind(k), p, a, b, a.pixels.size());
			for (uint32 y = 0; y < h; y++)
				for (uint32 x = 0; x < w; x++)
					ASSERT_EQ(out.pixels[size_t(y) * w + x], expected(kind(k), p, a, b, x, y, kUntouched))
						<< "kind " << k << " state " << s << " mode " << p.mode << " size " << w << "x" << h
						<< " at " << x << "," << y;
		}
	}
}

// Every pair of channel values at every state, for the arithmetic shortcuts.
TEST(AllKinds, ChannelArithmeticIsExact)
{
	frame a(256, 256), b(256, 256);
	for (uint32 i = 0; i < 256; i++)
		for (uint32 j = 0; j < 256; j++) {
			// a varies by row and b by column, so the 65536 pixels hold every pair once.
			// Multiplying by 0x010101 puts the value in all three colour channels.
			a.pixels[i * 256 + j] = i * 0x010101u;
			b.pixels[i * 256 + j] = j * 0x010101u;
		}
	for (uint32 s = 0; s <= 100; s++) {
		// 101 is prime, so each state gets a different feather and all of 0 to 100 are used once;
		// state 15 gets 105 % 101 = 4.
		params p = gradient(s, (s * 7) % 101);
		for (kind k : {CROSS_FADER, GRADIENT}) {
			frame out = run(k, p, a, b, a.pixels.size());
			for (uint32 i = 0; i < 65536; i++)
				ASSERT_EQ(out.pixels[i], expected(k, p, a, b, i % 256, i / 256, 0)) << "kind " << k << " state " << s;
		}
	}
}

TEST(FrameOverlap, CopiesTheCommonPartAndBlacksTheRest)
{
	frame src = make_frame(5, 4, coordA);
	// Only 2 rows and 3 pixels of the source exist.
	frame dst(4, 5, kUntouched);
	// 13 pixels are two full rows of five plus three more. The target is narrower and taller than
	// the source, so both sizes limit the copy.
	copy_frame_overlap(src.pixels.data(), 13, 5, 4, dst.pixels.data(), 4, 5);
	for (uint32 y = 0; y < 5; y++)
		for (uint32 x = 0; x < 4; x++) {
			// Pixels keep their row and column despite the different widths. Places with no source
			// pixel, such as column 3 of row 2, must become 0 and not keep kUntouched.
			uint32 want = (y < 2 || (y == 2 && x < 3)) ? coordA(x, y) : 0;
			EXPECT_EQ(dst.pixels[y * 4 + x], want) << x << "," << y;
		}
}

}  // namespace
