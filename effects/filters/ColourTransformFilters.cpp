#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "effects/filters/ColourTransformFilters.h"
#include "effects/filters/FilterPictures.h"
#include "effects/common/Pixels.h"
#include "effects/common/PixelDispatch.h"

using namespace pixels;

namespace {

// The contrast step within the web's ranges, f * x with x limited to
// +-limit so that the product stays within 16 bits (beyond it the channel
// saturates anyway); the division truncating toward zero is a multiply on
// the magnitude, exact below 43690.
void contrast_plain(uint32* p, size_t count, int32 factor, int32 limit, int32 shift)
{
	auto channel = [=](uint32 v) {
		const int32 x = std::clamp(int32(v) + shift, -limit, limit);
		const int32 t = factor * x;
		const int32 magnitude = int32((uint32(t < 0 ? -t : t) * 5243u) >> 19);
		return uint32(std::clamp((t < 0 ? -magnitude : magnitude) + 128, 0, 255));
	};
	for (size_t i = 0; i < count; i++) {
		const uint32 v = p[i];
		p[i] = compose(channel(red_of(v)), channel(green_of(v)), channel(blue_of(v)));
	}
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same in 16-bit lanes, eight pixels at a time: |t| / 100 is
// (|t| * 41944) >> 22, exact below 43690. Returns the pixels done.
__attribute__((target("avx2"))) inline __m256i contrast_lanes(__m256i v, __m256i add,
	__m256i high, __m256i low, __m256i f)
{
	v = _mm256_add_epi16(v, add);
	v = _mm256_max_epi16(_mm256_min_epi16(v, high), low);
	const __m256i t = _mm256_mullo_epi16(v, f);
	const __m256i reciprocal = _mm256_set1_epi16(int16(uint16(41944)));
	__m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_abs_epi16(t), reciprocal), 6);
	q = _mm256_sign_epi16(q, t);
	return _mm256_add_epi16(q, _mm256_set1_epi16(128));
}

__attribute__((target("avx2"))) size_t contrast_avx2(uint32* p, size_t count, int16 factor,
	int16 limit, int16 shift)
{
	const __m256i add = _mm256_set1_epi16(shift);
	const __m256i high = _mm256_set1_epi16(limit);
	const __m256i low = _mm256_set1_epi16(int16(-limit));
	const __m256i f = _mm256_set1_epi16(factor);
	const __m256i zero = _mm256_setzero_si256();
	const __m256i colour = _mm256_set1_epi32(0x00ffffff);
	size_t i = 0;
	for (; i + 8 <= count; i += 8) {
		__m256i* at = reinterpret_cast<__m256i*>(p + i);
		const __m256i pixels = _mm256_loadu_si256(at);
		const __m256i lo = contrast_lanes(_mm256_unpacklo_epi8(pixels, zero), add, high, low, f);
		const __m256i hi = contrast_lanes(_mm256_unpackhi_epi8(pixels, zero), add, high, low, f);
		// Unpacking and packing both work within 128-bit halves, so the
		// bytes come back in place; packing limits them to 0..255.
		_mm256_storeu_si256(at, _mm256_and_si256(_mm256_packus_epi16(lo, hi), colour));
	}
	return i;
}

size_t contrast_fast(uint32* p, size_t count, int16 factor, int16 limit, int16 shift)
{
	return pixels_use(PIXELS_AVX2) ? contrast_avx2(p, count, factor, limit, shift) : 0;
}
#else
size_t contrast_fast(uint32*, size_t, int16, int16, int16) { return 0; }
#endif

}  // namespace

PIXEL_STEP(color_picture, (const filter_frame& frame, int32 mask),
	(frame, mask))
{
	const uint32 m = uint32(mask);
	for (size_t i = 0; i < frame.count; i++)
		frame.pixels[i] &= m;
}

PIXEL_STEP(gray_picture, (const filter_frame& frame),
	(frame))
{
	uint32* p = frame.pixels;
	for (size_t i = 0; i < frame.count; i++) {
		const uint32 v = p[i];
		const uint32 sum = 299 * red_of(v) + 587 * green_of(v) + 114 * blue_of(v);
		// sum / 1000 as (sum / 8) / 125, the second division as a multiply:
		// exact for sums up to 255000, and all in 32 bits.
		const uint32 y = ((sum >> 3) * 33555u) >> 22;
		p[i] = y * 0x010101u;
	}
}

PIXEL_STEP(invert_picture, (const filter_frame& frame),
	(frame))
{
	for (size_t i = 0; i < frame.count; i++)
		frame.pixels[i] = ~frame.pixels[i];
}

PIXEL_STEP(rgb_intensity_picture, (const filter_frame& frame, int32 red, int32 green, int32 blue),
	(frame, red, green, blue))
{
	// Offsets beyond -255..255 saturate every value the same as the ends.
	const int32 dr = int32(clamp64(red, -255, 255));
	const int32 dg = int32(clamp64(green, -255, 255));
	const int32 db = int32(clamp64(blue, -255, 255));
	uint32* p = frame.pixels;
	for (size_t i = 0; i < frame.count; i++) {
		const uint32 v = p[i];
		const int32 r = std::clamp(int32(red_of(v)) + dr, 0, 255);
		const int32 g = std::clamp(int32(green_of(v)) + dg, 0, 255);
		const int32 b = std::clamp(int32(blue_of(v)) + db, 0, 255);
		p[i] = compose(uint32(r), uint32(g), uint32(b));
	}
}

PIXEL_STEP(contrast_brightness_picture, (const filter_frame& frame, int32 contrast, int32 brightness),
	(frame, contrast, brightness))
{
	const int64 c = contrast;
	// Beyond 2^20 either factor saturates every channel that it does not
	// leave at 128, so limiting both keeps the results and the product small.
	constexpr int64 kLimit = int64(1) << 20;
	const int64 f = clamp64(c > 0 ? c * c / 10 + 100 : c + 100, -kLimit, kLimit);
	if (contrast < -100 || contrast > 100 || brightness < -255 || brightness > 255) {
		uint8 table[256];
		for (int64 v = 0; v < 256; v++) {
			const int64 x = clamp64(v + brightness - 128, -kLimit, kLimit);
			table[v] = uint8(clamp_channel(f * x / 100 + 128));
		}
		apply_channel_tables(frame.pixels, frame.count, table, table, table);
		return;
	}
	// Within the web's ranges: f is 0..1100 and x = v + brightness - 128 is
	// -383..382. Where f * x would pass 32767 the channel saturates, so x is
	// limited to keep the product small, and the division truncating toward
	// zero is a multiply on the magnitude: exact below 43690.
	const int32 factor = int32(f);
	const int32 limit = factor > 0 ? std::min(400, 32767 / factor) : 400;
	const size_t done = contrast_fast(frame.pixels, frame.count, int16(factor), int16(limit),
		int16(brightness - 128));
	contrast_plain(frame.pixels + done, frame.count - done, factor, limit, brightness - 128);
}

PIXEL_STEP(levels_picture, (const filter_frame& frame, uint32 level),
	(frame, level))
{
	if (level == 0)
		return;
	uint32* p = frame.pixels;
	if (level > 255) {
		// Every value is below the level: every channel becomes 0.
		for (size_t i = 0; i < frame.count; i++)
			p[i] = 0;
		return;
	}
	// v / level for v up to 255 as (v * m) >> 16, exact for levels up to 256.
	const uint32 m = 65536u / level + 1;
	for (size_t i = 0; i < frame.count; i++) {
		const uint32 v = p[i];
		p[i] = compose(level * ((red_of(v) * m) >> 16), level * ((green_of(v) * m) >> 16),
			level * ((blue_of(v) * m) >> 16));
	}
}

PIXEL_STEP(mix_picture, (const filter_frame& frame, int32 mix),
	(frame, mix))
{
	if (mix < 1 || mix > 6)
		return;
	uint32* p = frame.pixels;
	const size_t n = frame.count;
	// Each case is its own loop so that the compiler can keep it tight.
	switch (mix) {
		case 1:
			for (size_t i = 0; i < n; i++)
				p[i] &= 0x00ffffffu;
			break;
		case 2:  // R B G
			for (size_t i = 0; i < n; i++)
				p[i] = compose(red_of(p[i]), blue_of(p[i]), green_of(p[i]));
			break;
		case 3:  // G R B
			for (size_t i = 0; i < n; i++)
				p[i] = compose(green_of(p[i]), red_of(p[i]), blue_of(p[i]));
			break;
		case 4:  // G B R
			for (size_t i = 0; i < n; i++)
				p[i] = compose(green_of(p[i]), blue_of(p[i]), red_of(p[i]));
			break;
		case 5:  // B R G
			for (size_t i = 0; i < n; i++)
				p[i] = compose(blue_of(p[i]), red_of(p[i]), green_of(p[i]));
			break;
		case 6:  // B G R
			for (size_t i = 0; i < n; i++)
				p[i] = compose(blue_of(p[i]), green_of(p[i]), red_of(p[i]));
			break;
	}
}

// Descriptions

namespace {

const effect_parameter_item kColours[] = {{0xFF0000, "Red"}, {0x00FF00, "Green"}, {0x0000FF, "Blue"}};
// The parameters by id, which is also where a step finds each value.
enum color_id : int32 { COLOR = 0 };
const parameter_description kColorParameters[] = {
	discrete_description(COLOR, "Color", "Color", kColours, 0xFF0000),
};

const effect_parameter_item kSwitch[] = {{0, "Disabled"}, {1, "Enabled"}};
// Each offset is followed by its randomize switch; a channel's switch has
// the id of its offset + 3.
enum rgb_intensity_id : int32 {
	RED_OFFSET = 0, GREEN_OFFSET = 1, BLUE_OFFSET = 2,
	RANDOMIZE_RED = 3, RANDOMIZE_GREEN = 4, RANDOMIZE_BLUE = 5,
};
constexpr int32 kRandomizeOffset = RANDOMIZE_RED - RED_OFFSET;
const parameter_description kRGBIntensityParameters[] = {
	continuous_description(RED_OFFSET, "Red", "GBalance", -255, 255, 0),
	discrete_description(RANDOMIZE_RED, "Randomize Red", "Randomize", kSwitch, 0),
	continuous_description(GREEN_OFFSET, "Green", "GBalance", -255, 255, 0),
	discrete_description(RANDOMIZE_GREEN, "Randomize Green", "Randomize", kSwitch, 0),
	continuous_description(BLUE_OFFSET, "Blue", "GBalance", -255, 255, 0),
	discrete_description(RANDOMIZE_BLUE, "Randomize Blue", "Randomize", kSwitch, 0),
};

enum contrast_brightness_id : int32 { CONTRAST = 0, BRIGHTNESS = 1 };
const parameter_description kContrastBrightnessParameters[] = {
	continuous_description(CONTRAST, "Contrast", "FactorBalance", -100, 100, 0),
	continuous_description(BRIGHTNESS, "Brightness", "FactorBalance", -255, 255, 0),
};

const effect_parameter_item kLevels[] = {{1, "1"}, {3, "3"}, {5, "5"}, {15, "15"}, {17, "17"},
	{51, "51"}, {85, "85"}, {255, "255"}};
enum levels_id : int32 { LEVEL = 0 };
const parameter_description kLevelsParameters[] = {
	discrete_description(LEVEL, "Level", "Level", kLevels, 1),
};

const effect_parameter_item kMixes[] = {{1, "RGB -> RGB"}, {2, "RGB -> RBG"}, {3, "RGB -> GRB"},
	{4, "RGB -> GBR"}, {5, "RGB -> BRG"}, {6, "RGB -> BGR"}};
enum mix_id : int32 { MIX = 0 };
const parameter_description kMixParameters[] = {
	discrete_description(MIX, "Mix", "Mix", kMixes, 1),
};

void rgb_intensity_randomize(const filter_frame&, int32* v, filter_state& state)
{
	for (int32 offset : {RED_OFFSET, GREEN_OFFSET, BLUE_OFFSET}) {
		if (v[offset + kRandomizeOffset] != 0)
			v[offset] = int32(state.random() % 512) - 255;
	}
}

void rgb_intensity_step(const filter_frame& frame, int32* v, filter_state& state)
{
	rgb_intensity_randomize(frame, v, state);
	rgb_intensity_picture(frame, v[RED_OFFSET], v[GREEN_OFFSET], v[BLUE_OFFSET]);
}

// The offsets are drawn once per frame, before the bands.
void rgb_intensity_band(const filter_frame&, const filter_band& band, const int32* v, filter_state&)
{
	rgb_intensity_picture(band.frame, v[RED_OFFSET], v[GREEN_OFFSET], v[BLUE_OFFSET]);
}

}  // namespace

const filter_description color_filter = {
	describe_effect("ColorFilter", kColorParameters, GUARD_CHANGED_ONLY),
	[](const filter_frame& f, int32* v, filter_state&) { color_picture(f, v[COLOR]); }, REACH_PIXEL,
	{BANDS_PIXELS},
	true};

const filter_description gray_filter = {describe_parameterless_effect("GrayFilter"),
	[](const filter_frame& f, int32*, filter_state&) { gray_picture(f); }, REACH_PIXEL, {BANDS_PIXELS}};

const filter_description invert_filter = {describe_parameterless_effect("InvertFilter"),
	[](const filter_frame& f, int32*, filter_state&) { invert_picture(f); }, REACH_PIXEL, {BANDS_PIXELS},
	true};

const filter_description rgb_intensity_filter = {
	describe_effect("RGBIntensityFilter", kRGBIntensityParameters), rgb_intensity_step, REACH_PIXEL,
	{BANDS_CUSTOM, nullptr, nullptr, rgb_intensity_randomize, rgb_intensity_band}};

const filter_description contrast_brightness_filter = {
	describe_effect("ContrastBrightnessFilter", kContrastBrightnessParameters),
	[](const filter_frame& f, int32* v, filter_state&) {
		contrast_brightness_picture(f, v[CONTRAST], v[BRIGHTNESS]);
	}, REACH_PIXEL, {BANDS_PIXELS}};

const filter_description levels_filter = {
	describe_effect("LevelsFilter", kLevelsParameters, GUARD_CHANGED_ONLY),
	[](const filter_frame& f, int32* v, filter_state&) {
		levels_picture(f, uint32(v[LEVEL]));
	}, REACH_PIXEL, {BANDS_PIXELS}};

const filter_description mix_filter = {
	describe_effect("MixFilter", kMixParameters, GUARD_CHANGED_ONLY),
	[](const filter_frame& f, int32* v, filter_state&) { mix_picture(f, v[MIX]); }, REACH_PIXEL,
	{BANDS_PIXELS},
	true};

// The one kind with a node of its own.

RGBIntensityFilter::RGBIntensityFilter(BMediaAddOn* addOn)
	: BMediaNode(rgb_intensity_filter.effect.node_class), FilterNode(addOn, rgb_intensity_filter)
{
	registerEffect();
}

RGBIntensityFilter::~RGBIntensityFilter() { unregisterEffect(); }

void RGBIntensityFilter::SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size)
{
	EffectNode::SetParameterValue(id, when, value, size);
	if (value == nullptr || id < RANDOMIZE_RED || id > RANDOMIZE_BLUE)
		return;
	const effect_parameter* colour = find_effect_parameter(parameters.data(), parameters.size(),
		id - kRandomizeOffset);
	int32 bits;
	memcpy(&bits, colour->member, 4);
	announceValue(when, id - kRandomizeOffset, bits);
}
