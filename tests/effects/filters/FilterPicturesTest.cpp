// The picture steps on small frames: each case gives the kind, its
// parameter values, the input pixels and the expected pixels.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/filters/FilterPictures.h"
#include "effects/common/Pixels.h"

namespace {

// Calls the picture steps directly on pixel arrays, without nodes. Factories bind a step's
// settings into a picture, the table pairs it with input and expected pixels, and run() applies it
// to a copy, because the steps work in place. The later tests compare the arithmetic with plain
// formulas over wide ranges of values and settings. A pixel is a word with the fourth byte on top,
// then red, green and blue; inputs often set that byte to show whether a step clears, keeps or
// moves it. Motion steps take a kept_frame, and a new one stands for black.
constexpr uint32 rgb(uint32 r, uint32 g, uint32 b, uint32 a = 0)
{
	return (a << 24) | (r << 16) | (g << 8) | b;
}
constexpr uint32 grey(uint32 v, uint32 a = 0) { return rgb(v, v, v, a); }

using picture = std::function<void(const filter_frame&)>;

struct picture_case {
	// Becomes part of the test name, so it must be unique and use only letters, digits and
	// underscores.
	std::string name;
	picture step;
	uint32 width;
	uint32 height;
	std::vector<uint32> input;
	std::vector<uint32> expected;
};

// Lets googletest print a case by name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const picture_case& c) { return out << c.name; }

std::vector<uint32> run(const picture& step, uint32 width, uint32 height, std::vector<uint32> pixels)
{
	step(filter_frame{pixels.data(), pixels.size(), width, height});
	return pixels;
}

// Shared by cases of different sizes, so a step must cope with what an earlier one left behind.
// The lambdas refer to this object itself, as [=] does not copy namespace-scope variables.
filter_scratch scratch;

picture color(int32 mask) { return [=](const filter_frame& f) { color_picture(f, mask); }; }
picture rgb_intensity(int32 r, int32 g, int32 b)
{
	return [=](const filter_frame& f) { rgb_intensity_picture(f, r, g, b); };
}
picture contrast(int32 c, int32 b)
{
	return [=](const filter_frame& f) { contrast_brightness_picture(f, c, b); };
}
picture levels(uint32 l) { return [=](const filter_frame& f) { levels_picture(f, l); }; }
picture mix(int32 m) { return [=](const filter_frame& f) { mix_picture(f, m); }; }
picture bw(uint32 t) { return [=](const filter_frame& f) { bw_threshold_picture(f, t); }; }
picture rgb_threshold(uint32 r, uint32 g, uint32 b)
{
	return [=](const filter_frame& f) { rgb_threshold_picture(f, r, g, b); };
}
picture solar(uint32 t, uint32 mode) { return [=](const filter_frame& f) { solarize_picture(f, t, mode); }; }
picture blur(int32 r) { return [=](const filter_frame& f) { blur_picture(f, r, scratch); }; }
picture emboss(int32 r, int32 k, int32 b)
{
	return [=](const filter_frame& f) { emboss_picture(f, r, k, b, scratch); };
}
picture mirror(int32 m) { return [=](const filter_frame& f) { mirror_picture(f, m, scratch); }; }
picture offset(int32 x, int32 y) { return [=](const filter_frame& f) { offset_picture(f, x, y, scratch); }; }
picture mozaic(int32 s) { return [=](const filter_frame& f) { mozaic_picture(f, s); }; }
picture trame(uint32 r, uint32 g, uint32 b, uint32 t)
{
	return [=](const filter_frame& f) { trame_picture(f, r, g, b, t); };
}

// A frame of `width` x `height` filled with `value`, with `spot` at (x, y).
std::vector<uint32> frame_with(uint32 width, uint32 height, uint32 value, uint32 x = ~0u,
	uint32 y = ~0u, uint32 spot = 0)
{
	std::vector<uint32> pixels(size_t(width) * height, value);
	// The default x and y lie outside any frame, so no spot is set.
	if (x < width && y < height)
		pixels[size_t(y) * width + x] = spot;
	return pixels;
}

// A 3 x 3 block of `value` centred on (x, y), `background` elsewhere.
std::vector<uint32> square_at(uint32 width, uint32 height, uint32 x, uint32 y, uint32 value,
	uint32 background)
{
	std::vector<uint32> pixels(size_t(width) * height, background);
	// Needs a centre at least one pixel from each border. With y 0 the start wraps to 0xffffffff
	// and no row is written; at the right border the block would spill into the next row.
	for (uint32 j = y - 1; j <= y + 1; j++)
		for (uint32 i = x - 1; i <= x + 1; i++)
			pixels[size_t(j) * width + i] = value;
	return pixels;
}

// Top and bottom bytes both differ, so a geometric step passes only if it moves whole words.
const uint32 p1 = 0x11000001, p2 = 0x22000002, p3 = 0x33000003, p4 = 0x44000004;

// Settings outside a step's choices, such as mix 0 and 7, solarize mode 3 or mozaic 0, must return
// the frame untouched, fourth byte included. Neutral settings differ: mix 1, levels 1 and blur 0
// keep the colours but clear the fourth byte.
std::vector<picture_case> pixel_cases()
{
	// Levels 51 turns 200 into 3 * 51 = 153. Contrast 100 multiplies the distance from 128 by 11,
	// so 129 becomes 139. Blur 1 repeats the border pixel, so 30, 60, 90 starts with (30 + 30 +
	// 60) / 3 = 40. Emboss with factor 10 and base 128 gives 10 * (13 - 12) + 128 = 138 in the
	// middle of 13, 0, 12. Offsets are thousandths of the frame size: -250 moves 4 columns by one
	// to the right.
	return {
		// Colour transforms
		{"color_green", color(0x00FF00), 1, 1, {rgb(18, 52, 86, 255)}, {rgb(0, 52, 0)}},
		{"color_red_default", color(0xFF0000), 1, 1, {rgb(18, 52, 86, 255)}, {rgb(18, 0, 0)}},
		{"gray", [](const filter_frame& f) { gray_picture(f); }, 3, 1,
			{rgb(255, 0, 0, 9), grey(255, 255), rgb(0, 0, 255)}, {grey(76), grey(255), grey(29)}},
		{"invert", [](const filter_frame& f) { invert_picture(f); }, 1, 1, {rgb(18, 52, 86, 0)},
			{rgb(237, 203, 169, 255)}},
		{"intensity_red", rgb_intensity(100, 0, 0), 2, 1, {rgb(200, 1, 2), rgb(100, 1, 2)},
			{rgb(255, 1, 2), rgb(200, 1, 2)}},
		{"intensity_blue_off", rgb_intensity(0, 0, -255), 2, 1, {rgb(1, 2, 255, 7), rgb(1, 2, 3)},
			{rgb(1, 2, 0), rgb(1, 2, 0)}},
		{"contrast_neutral", contrast(0, 0), 1, 1, {rgb(10, 128, 250, 99)}, {rgb(10, 128, 250)}},
		{"contrast_min", contrast(-100, 0), 2, 1, {rgb(0, 77, 255), rgb(3, 4, 5)}, {grey(128), grey(128)}},
		{"contrast_10", contrast(10, 0), 1, 1, {rgb(0, 255, 127)}, {rgb(0, 255, 127)}},
		{"contrast_100", contrast(100, 0), 1, 1, {rgb(129, 127, 128)}, {rgb(139, 117, 128)}},
		{"contrast_minus_50", contrast(-50, 0), 1, 1, {rgb(0, 0, 0)}, {grey(64)}},
		{"brightness_50", contrast(0, 50), 1, 1, {grey(100)}, {grey(150)}},
		{"contrast_huge", contrast(INT32_MAX, INT32_MIN), 1, 1, {grey(100)}, {grey(0)}},
		{"levels_51", levels(51), 1, 1, {rgb(200, 255, 50)}, {rgb(153, 255, 0)}},
		{"levels_17", levels(17), 1, 1, {grey(200)}, {grey(187)}},
		{"levels_1", levels(1), 1, 1, {rgb(200, 7, 1, 3)}, {rgb(200, 7, 1)}},
		{"levels_0_unchanged", levels(0), 1, 1, {rgb(200, 7, 1, 3)}, {rgb(200, 7, 1, 3)}},
		{"mix_bgr", mix(6), 1, 1, {rgb(10, 20, 30)}, {rgb(30, 20, 10)}},
		{"mix_gbr", mix(4), 1, 1, {rgb(10, 20, 30)}, {rgb(20, 30, 10)}},
		{"mix_rbg", mix(2), 1, 1, {rgb(10, 20, 30)}, {rgb(10, 30, 20)}},
		{"mix_grb", mix(3), 1, 1, {rgb(10, 20, 30)}, {rgb(20, 10, 30)}},
		{"mix_brg", mix(5), 1, 1, {rgb(10, 20, 30)}, {rgb(30, 10, 20)}},
		{"mix_rgb_clears_fourth", mix(1), 1, 1, {rgb(10, 20, 30, 40)}, {rgb(10, 20, 30)}},
		{"mix_7_unchanged", mix(7), 1, 1, {rgb(10, 20, 30, 40)}, {rgb(10, 20, 30, 40)}},
		{"mix_0_unchanged", mix(0), 1, 1, {rgb(10, 20, 30, 40)}, {rgb(10, 20, 30, 40)}},
		// Thresholds
		{"bw_128", bw(128), 3, 1, {rgb(100, 150, 160, 5), rgb(10, 20, 30), grey(128)},
			{0x00ffffff, 0, 0x00ffffff}},
		{"bw_0", bw(0), 1, 1, {rgb(0, 0, 0, 255)}, {0x00ffffff}},
		{"bw_255", bw(255), 2, 1, {grey(255), rgb(255, 255, 254)}, {0x00ffffff, 0}},
		{"rgb_threshold_defaults", rgb_threshold(128, 128, 128), 1, 1, {rgb(128, 127, 255)},
			{rgb(255, 0, 255)}},
		{"rgb_threshold_256_0", rgb_threshold(256, 0, 128), 1, 1, {rgb(255, 0, 0)}, {rgb(0, 255, 0)}},
		{"solar_mode1", solar(128, 1), 2, 1, {grey(200, 0), grey(128, 3)}, {grey(55, 255), grey(128, 3)}},
		{"solar_mode2", solar(128, 2), 2, 1, {rgb(200, 100, 129), rgb(128, 255, 0)},
			{rgb(55, 100, 126), rgb(128, 0, 0)}},
		{"solar_mode3_unchanged", solar(128, 3), 1, 1, {grey(200, 4)}, {grey(200, 4)}},
		// Geometry
		{"mirror_horizontal", mirror(0), 4, 1, {p1, p2, p3, p4}, {p4, p3, p2, p1}},
		{"mirror_vertical", mirror(1), 1, 3, {p1, p2, p3}, {p3, p2, p1}},
		{"mirror_both", mirror(2), 2, 2, {p1, p2, p3, p4}, {p4, p3, p2, p1}},
		{"mirror_3_unchanged", mirror(3), 2, 2, {p1, p2, p3, p4}, {p1, p2, p3, p4}},
		{"offset_0_0", offset(0, 0), 2, 2, {p1, p2, p3, p4}, {p1, p2, p3, p4}},
		{"offset_1000_1000", offset(1000, 1000), 2, 2, {p1, p2, p3, p4}, {p1, p2, p3, p4}},
		{"offset_half_both", offset(500, 500), 2, 2, {p1, p2, p3, p4}, {p4, p3, p2, p1}},
		{"offset_negative", offset(-250, 0), 4, 1, {p1, p2, p3, p4}, {p4, p1, p2, p3}},
		{"mozaic_1", mozaic(1), 2, 2, {p1, p2, p3, p4}, {p1, p2, p3, p4}},
		{"mozaic_2", mozaic(2), 3, 3, {p1, p2, p3, p4, p1, p2, p3, p4, p1},
			{p1, p1, p3, p1, p1, p3, p3, p3, p1}},
		{"mozaic_0_unchanged", mozaic(0), 2, 1, {p1, p2}, {p1, p2}},
		{"mozaic_negative_unchanged", mozaic(-5), 2, 1, {p1, p2}, {p1, p2}},
		{"trame_default", trame(0, 0, 0, 1), 1, 4, {p1, p2, p3, p4}, {0, p2, 0, p4}},
		{"trame_3", trame(0, 0, 0, 3), 1, 8, {p1, p2, p3, p4, p1, p2, p3, p4},
			{0, 0, 0, p4, p1, p2, 0, 0}},
		{"trame_red", trame(255, 0, 0, 1), 2, 2, {p1, p2, p3, p4}, {0x00ff0000, 0x00ff0000, p3, p4}},
		{"trame_0_unchanged", trame(255, 0, 0, 0), 1, 2, {p1, p2}, {p1, p2}},
		// Neighbourhoods
		{"blur_flat", blur(3), 4, 3, frame_with(4, 3, rgb(9, 99, 199, 77)), frame_with(4, 3, rgb(9, 99, 199))},
		{"blur_one_white", blur(1), 5, 5, frame_with(5, 5, 0, 2, 2, grey(255)),
			square_at(5, 5, 2, 2, grey(28), 0)},
		{"blur_edge_weights", blur(1), 3, 1, {grey(30), grey(60), grey(90)},
			{grey(40), grey(60), grey(80)}},
		{"blur_range_beyond_frame", blur(100), 3, 1, {grey(0), grey(0), grey(201)},
			{grey(99), grey(100), grey(101)}},
		{"blur_0_clears_fourth", blur(0), 2, 1, {rgb(1, 2, 3, 4), rgb(5, 6, 7, 8)},
			{rgb(1, 2, 3), rgb(5, 6, 7)}},
		{"emboss_flat", emboss(1, 1, 128), 3, 3, frame_with(3, 3, grey(90, 5)), frame_with(3, 3, grey(128))},
		{"emboss_edge", emboss(1, 1, 128), 3, 3,
			{grey(150), grey(0), grey(0), grey(0), grey(0), grey(0), grey(0), grey(0), grey(100)},
			{grey(255), grey(255), grey(128), grey(255), grey(178), grey(28), grey(128), grey(28),
				grey(28)}},
		{"emboss_black", emboss(1, 1, -255), 2, 2, frame_with(2, 2, grey(200)), frame_with(2, 2, 0)},
		{"emboss_saturates", emboss(1, 10, 128), 3, 1, {grey(13), grey(0), grey(12)},
			{grey(255), grey(138), grey(8)}},
		{"emboss_origin_uses_itself", emboss(1, 1, 0), 2, 2, {grey(70), 0, 0, grey(20)},
			frame_with(2, 2, grey(50))},
		{"emboss_range_beyond_frame", emboss(1000, 1, 128), 2, 1, {grey(10), grey(30)},
			{grey(108), grey(108)}},
	};
}

class PictureCases : public ::testing::TestWithParam<picture_case> {};

TEST_P(PictureCases, GivesExpectedPixels)
{
	const picture_case& c = GetParam();
	ASSERT_EQ(c.input.size(), size_t(c.width) * c.height);
	const std::vector<uint32> result = run(c.step, c.width, c.height, c.input);
	ASSERT_EQ(result.size(), c.expected.size());
	for (size_t i = 0; i < result.size(); i++)
		EXPECT_EQ(result[i], c.expected[i]) << std::hex << "pixel " << i << " of " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Filters, PictureCases, ::testing::ValuesIn(pixel_cases()),
	[](const ::testing::TestParamInfo<picture_case>& info) { return info.param.name; });

TEST(PictureOffset, HalfWidthMovesLeftBy160Columns)
{
	std::vector<uint32> pixels(320 * 240);
	// Each pixel records its origin: the row in the red byte, the column in the low 16 bits, as
	// 319 needs more than 8.
	for (uint32 y = 0; y < 240; y++)
		for (uint32 x = 0; x < 320; x++)
			pixels[y * 320 + x] = (y << 16) | x;
	// 500 thousandths of 320 are 160, so column x takes column (x + 160) mod 320: 160 wraps to 0
	// and 319 takes 159.
	const std::vector<uint32> result = run(offset(500, 0), 320, 240, pixels);
	for (uint32 y = 0; y < 240; y += 37) {
		EXPECT_EQ(result[y * 320 + 0], (y << 16) | 160);
		EXPECT_EQ(result[y * 320 + 160], (y << 16) | 0);
		EXPECT_EQ(result[y * 320 + 319], (y << 16) | 159);
	}
}

TEST(PictureMozaic, EdgeBlocksAreNarrower)
{
	std::vector<uint32> pixels(320 * 240);
	// Pixels hold their own index, so a result names the pixel its block was filled from.
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = uint32(i);
	const std::vector<uint32> result = run(mozaic(100), 320, 240, pixels);
	// The last column of blocks starts at x 300 (20 wide), the last row at y 200 (40 high).
	EXPECT_EQ(result[239 * 320 + 319], 200u * 320 + 300);
	EXPECT_EQ(result[239 * 320 + 299], 200u * 320 + 200);
	EXPECT_EQ(result[199 * 320 + 319], 100u * 320 + 300);
	EXPECT_EQ(result[0], 0u);
}

// Exhaustive checks of the divisions that the steps do by multiplying.
TEST(PictureArithmetic, GrayAndBrightnessDivisionsAreExact)
{
	std::vector<uint32> pixels;
	for (uint32 r = 0; r < 256; r += 3)
		for (uint32 g = 0; g < 256; g += 5)
			for (uint32 b = 0; b < 256; b++)
				pixels.push_back(rgb(r, g, b));
	std::vector<uint32> gray = pixels;
	gray_picture(filter_frame{gray.data(), gray.size(), uint32(gray.size()), 1});
	std::vector<uint32> bw = pixels;
	bw_threshold_picture(filter_frame{bw.data(), bw.size(), uint32(bw.size()), 1}, 0);
	for (size_t i = 0; i < pixels.size(); i++) {
		const uint32 r = (pixels[i] >> 16) & 255, g = (pixels[i] >> 8) & 255, b = pixels[i] & 255;
		// The weights add up to 1000, so y never exceeds 255. Pure red gives 76245 / 1000 = 76.
		const uint32 y = (299 * r + 587 * g + 114 * b) / 1000;
		ASSERT_EQ(gray[i], grey(y)) << i;
	}
	// Brightness (R + G + B) / 3 against every threshold at its boundary.
	for (uint32 sum = 0; sum <= 765; sum++) {
		// Fills red, then green, then blue: a sum of 600 becomes 255, 255, 90.
		uint32 pixel = rgb(std::min(sum, 255u), std::min(sum > 255 ? sum - 255 : 0, 255u),
			sum > 510 ? sum - 510 : 0);
		const uint32 y = sum / 3;
		uint32 at = pixel, above = pixel;
		// Equality counts as reached. The sum 600 has brightness 200, so it is white at threshold
		// 200 and black at 201.
		bw_threshold_picture(filter_frame{&at, 1, 1, 1}, y);
		bw_threshold_picture(filter_frame{&above, 1, 1, 1}, y + 1);
		ASSERT_EQ(at, 0x00ffffffu) << sum;
		ASSERT_EQ(above, 0u) << sum;
	}
}

// Against clamp-to-edge window sums, one pass after the other, on frame
// sizes around the 8-pixel groups and 16-row strips of the step (narrower
// and shorter than one, between whole ones, whole ones) and on ranges up to
// beyond the frame. The fourth bytes are set, and must come out 0.
TEST(PictureBlur, MatchesTwoPassBoxAverage)
{
	const struct {
		uint32 width, height;
	} sizes[] = {{1, 1}, {13, 7}, {5, 3}, {8, 16}, {17, 33}, {40, 19}, {3, 40}, {24, 32}};
	for (const auto& size : sizes) {
		const uint32 width = size.width, height = size.height;
		std::vector<uint32> pixels(width * height);
		for (uint32 i = 0; i < pixels.size(); i++)
			pixels[i] = rgb((i * 37) & 255, (i * 11) & 255, (i * 101) & 255, (i * 7) & 255);
		for (int32 r : {0, 1, 2, 5, 20, 100}) {
			auto at = [&](const std::vector<uint32>& p, int32 x, int32 y) {
				x = std::clamp(x, 0, int32(width) - 1);
				y = std::clamp(y, 0, int32(height) - 1);
				return p[y * width + x];
			};
			std::vector<uint32> rows(pixels.size()), expected(pixels.size());
			const uint32 n = 2 * r + 1;
			// Averages are rounded down before the columns are summed, which shows in the result.
			// For n 3, row sums 5, 5 and 2 become 1, 1 and 0 and then 0, while 12 / 9 in one go
			// would give 1.
			for (int32 y = 0; y < int32(height); y++)
				for (int32 x = 0; x < int32(width); x++) {
					uint32 s[3] = {};
					for (int32 k = -r; k <= r; k++)
						for (int c = 0; c < 3; c++)
							s[c] += (at(pixels, x + k, y) >> (16 - 8 * c)) & 255;
					rows[y * width + x] = rgb(s[0] / n, s[1] / n, s[2] / n);
				}
			// Works on the averaged rows, not on the input.
			for (int32 y = 0; y < int32(height); y++)
				for (int32 x = 0; x < int32(width); x++) {
					uint32 s[3] = {};
					for (int32 k = -r; k <= r; k++)
						for (int c = 0; c < 3; c++)
							s[c] += (at(rows, x, y + k) >> (16 - 8 * c)) & 255;
					expected[y * width + x] = rgb(s[0] / n, s[1] / n, s[2] / n);
				}
			EXPECT_EQ(run(blur(r), width, height, pixels), expected)
				<< width << "x" << height << " range " << r;
		}
	}
}

// The blur's divider against plain division for every window of every
// range and every sum that window can give.
TEST(PictureArithmetic, BlurDividerIsExactForEveryWindow)
{
	// Windows are odd, from 1 to 201. A window full of 255 gives the largest sum, 255 * n, at most
	// 51255.
	for (uint32 r = 0; r <= 100; r++) {
		const uint32 n = 2 * r + 1;
		const pixels::box_divider divide(n);
		for (uint32 v = 0; v <= 255 * n; v++)
			ASSERT_EQ(divide(v), v / n) << "n " << n << " v " << v;
	}
}


}  // namespace

namespace {

// Every channel value 0..255 once, as grey pixels.
std::vector<uint32> all_greys()
{
	// The index is the channel value, so results can be checked by formula. The 0x5a shows whether
	// a step clears the fourth byte.
	std::vector<uint32> pixels(256);
	for (uint32 v = 0; v < 256; v++)
		pixels[v] = grey(v, 0x5a);
	return pixels;
}

TEST(PictureArithmetic, ContrastMatchesTheFormulaForEverySetting)
{
	const std::vector<uint32> greys = all_greys();
	for (int32 c = -101; c <= 101; c++) {
		// Goes one by one from -260 to -249, in sevens up to 255 and one by one again to 260, so
		// the ends are covered closely.
		for (int32 b = -260; b <= 260; b += (b > -250 && b < 250) ? 7 : 1) {
			std::vector<uint32> pixels = greys;
			contrast_brightness_picture(filter_frame{pixels.data(), 256, 256, 1}, c, b);
			// Positive contrast acts through its square: 10 gives 110 and 100 gives 1100, but 1 to
			// 3 still give 100, as c * c / 10 is 0. At -100 the factor is 0 and each value becomes
			// 128.
			const int64 f = c > 0 ? int64(c) * c / 10 + 100 : c + 100;
			for (int64 v = 0; v < 256; v++) {
				// Division cuts towards zero: at factor 50 and brightness 0, 127 gives -50 / 100 =
				// 0 and so 128, where rounding down would give 127.
				const int64 y = std::clamp<int64>(f * (v + b - 128) / 100 + 128, 0, 255);
				ASSERT_EQ(pixels[v], grey(uint32(y))) << "contrast " << c << " brightness " << b << " v " << v;
			}
		}
	}
}

// The motion thresholds against their formulas: every brightness sum for
// the black-and-white kind, every change of a channel for the RGB kind, each
// against thresholds at and beyond the ends of the web's range. The kept
// frame is black (the zero-filled first frame).
TEST(PictureArithmetic, MotionThresholdsMatchTheFormulas)
{
	std::vector<uint32> sums(766);
	for (uint32 sum = 0; sum <= 765; sum++)
		sums[sum] = rgb(std::min(sum, 255u), std::min(sum > 255 ? sum - 255 : 0, 255u),
			sum > 510 ? sum - 510 : 0, 0x77);
	for (int32 t : {INT32_MIN, -1, 0, 31, 32, 100, 254, 255, 256, INT32_MAX}) {
		std::vector<uint32> pixels = sums;
		// Renewed for each threshold, because the step stores the frame it sees and would next
		// compare the same picture with itself.
		kept_frame kept;
		motion_bw_threshold_picture(filter_frame{pixels.data(), pixels.size(), 766, 1}, t, kept);
		// Strictly above, unlike the plain threshold: at 100, sum 302 stays black and 303 turns
		// white. Without int64, -1 would be compared as a huge unsigned number.
		for (uint32 sum = 0; sum <= 765; sum++)
			ASSERT_EQ(pixels[sum], int64(sum / 3) > t ? 0x00ffffffu : 0u) << "threshold " << t << " sum " << sum;
	}
	const std::vector<uint32> greys = all_greys();
	// Unsigned, so 0x80000000 is a large threshold that no change passes. Green gets 0 instead of
	// t, which shows that the channels have separate thresholds.
	for (uint32 t : {0u, 1u, 32u, 254u, 255u, 256u, 0x80000000u, 0xffffffffu}) {
		std::vector<uint32> pixels = greys;
		kept_frame kept;
		motion_rgb_threshold_picture(filter_frame{pixels.data(), 256, 256, 1}, t, 0, t, kept);
		for (uint32 v = 0; v < 256; v++)
			ASSERT_EQ(pixels[v], rgb(v > t ? 255 : 0, v > 0 ? 255 : 0, v > t ? 255 : 0))
				<< "threshold " << t << " change " << v;
	}
}

TEST(PictureArithmetic, LevelsMatchTheFormulaForEveryLevel)
{
	const std::vector<uint32> greys = all_greys();
	// Level 17 turns 200 into 11 * 17 = 187. Above 255 the quotient is 0 and everything goes
	// black.
	for (uint32 level = 1; level <= 300; level++) {
		std::vector<uint32> pixels = greys;
		levels_picture(filter_frame{pixels.data(), 256, 256, 1}, level);
		for (uint32 v = 0; v < 256; v++)
			ASSERT_EQ(pixels[v], grey(level * (v / level))) << level << " " << v;
	}
}

TEST(PictureArithmetic, MotionMaskMatchesTheFormulaForEveryThreshold)
{
	// 65025 is 255 * 255, the largest product of value and change. It still leaves 1 at v 255,
	// while 65026 leaves 0.
	for (int32 t : {1, 2, 3, 7, 32, 100, 255, 256, 257, 1000, 65025, 65026, INT32_MAX}) {
		for (uint32 change = 0; change < 256; change += 3) {
			kept_frame kept;
			std::vector<uint32> before(256, grey(0));
			// Prepares the changes for the second run: red none, green the smaller of change and
			// v, blue v.
			for (uint32 v = 0; v < 256; v++)
				before[v] = rgb(v, v > change ? v - change : 0, 0);
			motion_mask_picture(filter_frame{before.data(), 256, 256, 1}, t, kept);
			std::vector<uint32> after = all_greys();
			motion_mask_picture(filter_frame{after.data(), 256, 256, 1}, t, kept);
			for (uint32 v = 0; v < 256; v++) {
				const uint32 m = std::max(std::min(change, v), v);  // green and blue changes
				// A change that reaches t passes the pixel whole, with its 0x5a. Otherwise it is
				// scaled by m / t and the fourth byte cleared: at t 1000, v and m of 200 give 40.
				const uint32 expected = int64(m) >= t ? grey(v, 0x5a)
					: grey(uint32(uint64(v) * m / uint32(t)));
				ASSERT_EQ(after[v], expected) << t << " " << change << " " << v;
			}
		}
	}
}

TEST(PictureArithmetic, EmbossInteriorMatchesTheEdges)
{
	// The same differences at the clamped border and in the interior give
	// the same levels, for settings inside and outside the web's ranges.
	for (int32 k : {-300, -10, 1, 3, 10, 257, INT32_MAX}) {
		for (int32 b : {INT32_MIN, -255, 0, 128, 255, 70000}) {
			// With a single row, the difference is simply the left neighbour minus the right one.
			std::vector<uint32> pixels(64);
			for (uint32 x = 0; x < 64; x++)
				pixels[x] = grey((x * 37) & 255);
			filter_scratch scratch;
			std::vector<uint32> result = pixels;
			emboss_picture(filter_frame{result.data(), 64, 64, 1}, 1, k, b, scratch);
			for (uint32 x = 0; x < 64; x++) {
				// A border pixel stands in for its missing neighbour. The row starts 0, 37, 74, so
				// with k 1 and b 128 pixel 0 gives 128 - 37 = 91 and pixel 1 gives 128 - 74 = 54.
				const int64 d = int64(pixels[x == 0 ? 0 : x - 1] & 255) - int64(pixels[x == 63 ? 63 : x + 1] & 255);
				// INT32_MAX times a difference needs 64 bits, and clamping comes last.
				const uint32 v = uint32(std::clamp<int64>(int64(b) + int64(k) * d, 0, 255));
				ASSERT_EQ(result[x], grey(v)) << k << " " << b << " " << x;
			}
		}
	}
}

}  // namespace
