/*
 * Blends or compares a video frame in place with one kept from earlier frame steps, for seven
 * filter kinds. The pixel loops, named with the ending _words, pair each frame word with the kept
 * word at the same index; the two blurs keep their output, the others their input.
 * keep_first_frame must run before a loop, because the loops index the kept words without a size
 * check. The same loops serve the _picture functions, the whole-frame step of a description and
 * its bands, so a change to a loop reaches all three routes.
 */
#include <algorithm>
#include <cstring>

#include "effects/filters/MotionFilters.h"
#include "effects/filters/FilterPictures.h"
#include "effects/common/Pixels.h"
#include "effects/common/PixelDispatch.h"

using namespace pixels;

namespace {

// (g * p + (100 - g) * f) / 100 for each channel, fourth byte 0.
inline uint32 blend(uint32 p, uint32 f, uint32 g)
{
	// Needs g within 0..100, or the unsigned subtraction wraps; callers pass it through percent.
	// With g = 50, a kept 200 and a new 100 give (10000 + 5000) / 100 = 150.
	const uint32 h = 100 - g;
	return compose(div100(g * red_of(p) + h * red_of(f)),
		div100(g * green_of(p) + h * green_of(f)),
		div100(g * blue_of(p) + h * blue_of(f)));
}

// The int64 parameter takes int32 and uint32 latencies without changing their value: an int32 -1
// becomes 0, while a uint32 4294967295 becomes 100.
inline uint32 percent(int64 value) { return uint32(clamp64(value, 0, 100)); }

}  // namespace

void keep_first_frame(const filter_frame& frame, kept_frame& kept, bool copy_frame)
{
	// Words below old_size hold earlier picture data and must survive; only the words from there
	// on are filled below.
	const size_t old_size = kept.allocated ? kept.pixels.size() : 0;
	kept.allocated = true;
	// An equal or smaller frame ends here. The kept words past its count stay as they were and are
	// used again when a larger frame returns.
	if (frame.count <= old_size)
		return;
	// Growing can move the storage, so a pointer from kept.pixels.data() must be taken after this
	// call, as the callers do.
	kept.pixels.resize(frame.count);
	if (copy_frame)
		std::copy(frame.pixels + old_size, frame.pixels + frame.count, kept.pixels.begin() + old_size);
	else
		std::fill(kept.pixels.begin() + old_size, kept.pixels.end(), 0u);
}

// The output becomes the next kept word, so a past picture fades out step by step: at latency 50 a
// kept 200 followed by black frames gives 100, 50, 25. Latency 0 shows just the new frame, 100
// just the kept one.
PIXEL_STEP(motion_blur_words, (const filter_frame& frame, int32 latency, uint32* p),
	(frame, latency, p))
{
	const uint32 g = percent(latency);
	uint32* f = frame.pixels;
	for (size_t i = 0; i < frame.count; i++) {
		const uint32 v = blend(p[i], f[i], g);
		f[i] = v;
		p[i] = v;
	}
}

PIXEL_STEP(step_motion_blur_words, (const filter_frame& frame, uint32 latency,
	bool refresh, uint32* p),
	(frame, latency, refresh, p))
{
	const uint32 g = percent(latency);
	uint32* f = frame.pixels;
	// The choice is made once, outside the loops. A refresh stores the blended output; the frames
	// up to the next refresh blend with that same kept picture and leave it unchanged.
	if (refresh) {
		for (size_t i = 0; i < frame.count; i++) {
			const uint32 v = blend(p[i], f[i], g);
			f[i] = v;
			p[i] = v;
		}
	} else {
		for (size_t i = 0; i < frame.count; i++)
			f[i] = blend(p[i], f[i], g);
	}
}

PIXEL_STEP(motion_bw_threshold_words, (const filter_frame& frame, int32 threshold, uint32* p),
	(frame, threshold, p))
{
	uint32* f = frame.pixels;
	// The brightness differences lie in 0..255, so a threshold beyond
	// -1..255 gives the same results as the nearest end of that range.
	const int32 t = int32(clamp64(threshold, -1, 255));
	// s / 3 for a channel sum s up to 765, as one multiply.
	auto third = [](uint32 s) { return int32((s * 683) >> 11); };
	for (size_t i = 0; i < frame.count; i++) {
		const uint32 in = f[i];
		// Signed, because the new brightness may be the lower one. Channels of 100 now and 60
		// before give sums 300 and 180, thirds 100 and 60, and d = 40, which is above a threshold
		// of 32 and so turns white.
		const int32 d = third(red_of(in) + green_of(in) + blue_of(in))
			- third(red_of(p[i]) + green_of(p[i]) + blue_of(p[i]));
		// The comparison is strict: t = 255 makes every word black, and t = -1 makes every word
		// white, even an unchanged one.
		f[i] = (d < 0 ? -d : d) > t ? 0x00ffffffu : 0u;
		// The input saved in `in` is kept, not the black or white result, so the next frame is
		// compared with real picture data.
		p[i] = in;
	}
}

PIXEL_STEP(motion_rgb_threshold_words, (const filter_frame& frame, uint32 red, uint32 green,
	uint32 blue, uint32* p),
	(frame, red, green, blue, p))
{
	uint32* f = frame.pixels;
	// Changes lie in 0..255, so thresholds are taken within 0..255, which
	// lets the comparisons work on signed 32-bit values.
	const int32 tr = int32(std::min(red, 255u));
	const int32 tg = int32(std::min(green, 255u));
	const int32 tb = int32(std::min(blue, 255u));
	for (size_t i = 0; i < frame.count; i++) {
		const uint32 in = f[i];
		const uint32 old = p[i];
		// Each channel is decided alone and becomes full or 0. A change equal to the threshold
		// gives 0, so a threshold of 255 switches its channel off.
		f[i] = (int32(absdiff(red_of(in), red_of(old))) > tr ? 0xff0000u : 0u)
			| (int32(absdiff(green_of(in), green_of(old))) > tg ? 0x00ff00u : 0u)
			| (int32(absdiff(blue_of(in), blue_of(old))) > tb ? 0x0000ffu : 0u);
		p[i] = in;
	}
}

PIXEL_STEP(motion_mask_words, (const filter_frame& frame, int32 threshold, uint32* p),
	(frame, threshold, p))
{
	uint32* f = frame.pixels;
	// Handled first because t is a divisor further down. The input must still be kept here, or a
	// later positive threshold would compare with an outdated frame.
	if (threshold <= 0) {
		// Every change is at least the threshold: the frame passes as it is.
		std::copy(f, f + frame.count, p);
		return;
	}
	const uint32 t = uint32(threshold);
	if (t <= 256) {
		// c * m / t with c <= 255 and m < t as (c * m * f) >> 24, f rounded
		// up: exact because 255 * t * t < 2^24, and within 32 bits.
		const uint32 factor = uint32(((uint64(1) << 24) + t - 1) / t);
		for (size_t i = 0; i < frame.count; i++) {
			const uint32 in = f[i];
			const uint32 old = p[i];
			// The largest of the three channel changes scales all three channels, so a darkened
			// pixel keeps its hue apart from rounding.
			const uint32 m = std::max(absdiff(red_of(in), red_of(old)), std::max(
				absdiff(green_of(in), green_of(old)), absdiff(blue_of(in), blue_of(old))));
			// With t = 32 the factor is 524288; a channel of 200 with m = 16 gives 200 * 16 *
			// 524288 >> 24 = 100, half its value. For m >= t the products may wrap, which does no
			// harm since the input word is chosen below.
			const uint32 scale = m * factor;
			const uint32 dark = compose((red_of(in) * scale) >> 24, (green_of(in) * scale) >> 24,
				(blue_of(in) * scale) >> 24);
			f[i] = m < t ? dark : in;
			p[i] = in;
		}
		return;
	}
	// Above 256 every change is below the threshold; above 65025 every
	// channel becomes 0. The divider is exact for c * m * t < 2^32.
	const small_divider divide(t);
	// 65025 is 255 * 255, the largest c * m. Up to that t the product c * m * t is at most
	// 4228250625, still below 2^32, so the divider stays within its exact range.
	const bool black = t > 65025;
	for (size_t i = 0; i < frame.count; i++) {
		const uint32 in = f[i];
		const uint32 old = p[i];
		const uint32 m = std::max(absdiff(red_of(in), red_of(old)), std::max(
			absdiff(green_of(in), green_of(old)), absdiff(blue_of(in), blue_of(old))));
		f[i] = black ? 0u
					 : compose(divide(red_of(in) * m), divide(green_of(in) * m), divide(blue_of(in) * m));
		p[i] = in;
	}
}

PIXEL_STEP(diff_detection_words, (const filter_frame& frame, int32 bias, uint32* p),
	(frame, bias, p))
{
	uint32* f = frame.pixels;
	// Channel differences lie in -255..255, so a bias beyond -256..511 gives
	// the same limited results as the nearest end of that range.
	const int32 b = int32(clamp64(bias, -256, 511));
	for (size_t i = 0; i < frame.count; i++) {
		const uint32 in = f[i];
		const uint32 old = p[i];
		// An unchanged channel shows the bias itself. With bias 128, a rise from 100 to 200 gives
		// 228, and a fall from 200 to 0 gives -72, limited to 0.
		f[i] = compose(clamp_channel(b + int32(red_of(in)) - int32(red_of(old))),
			clamp_channel(b + int32(green_of(in)) - int32(green_of(old))),
			clamp_channel(b + int32(blue_of(in)) - int32(blue_of(old))));
		p[i] = in;
	}
}

PIXEL_STEP(frame_bin_op_words, (const filter_frame& frame, int32 bin_operator, uint32* p),
	(frame, bin_operator, p))
{
	uint32* f = frame.pixels;
	const size_t n = frame.count;
	// The operators work on whole words, the fourth byte included. Against the zero words of a
	// first frame, AND gives 0 while OR and XOR give the input back.
	switch (bin_operator) {
		case 0:
			for (size_t i = 0; i < n; i++) { const uint32 in = f[i]; f[i] = in & p[i]; p[i] = in; }
			break;
		case 1:
			for (size_t i = 0; i < n; i++) { const uint32 in = f[i]; f[i] = in | p[i]; p[i] = in; }
			break;
		case 2:
			for (size_t i = 0; i < n; i++) { const uint32 in = f[i]; f[i] = in ^ p[i]; p[i] = in; }
			break;
		default:
			// An unknown operator leaves the frame unchanged but still keeps it, so a later valid
			// one combines with the directly preceding frame.
			std::copy(f, f + n, p);
			break;
	}
}

void motion_blur_picture(const filter_frame& frame, int32 latency, kept_frame& kept)
{
	// Starting from a copy makes the first frame blend with itself, so it keeps its colours
	// instead of being darkened by zero words.
	keep_first_frame(frame, kept, true);
	motion_blur_words(frame, latency, kept.pixels.data());
}

// Every step_period-th frame (the first included) refreshes the kept frame.
static bool step_refresh(uint32 step_period, uint64 frame_count)
{
	// Taking 0 as 1 avoids a division by zero and refreshes on every frame. With a period of 5,
	// counts 0, 5 and 10 refresh.
	return frame_count % (step_period == 0 ? 1 : step_period) == 0;
}

void step_motion_blur_picture(const filter_frame& frame, uint32 latency, uint32 step_period,
	uint64& frame_count, kept_frame& kept)
{
	keep_first_frame(frame, kept, true);
	step_motion_blur_words(frame, latency, step_refresh(step_period, frame_count), kept.pixels.data());
	// Counted after the loop, so that the first frame is judged with count 0 and refreshes.
	frame_count++;
}

void motion_bw_threshold_picture(const filter_frame& frame, int32 threshold, kept_frame& kept)
{
	// Here the kept frame starts as zero words, so the first frame is compared with black.
	keep_first_frame(frame, kept, false);
	motion_bw_threshold_words(frame, threshold, kept.pixels.data());
}

void motion_rgb_threshold_picture(const filter_frame& frame, uint32 red, uint32 green,
	uint32 blue, kept_frame& kept)
{
	keep_first_frame(frame, kept, false);
	motion_rgb_threshold_words(frame, red, green, blue, kept.pixels.data());
}

void motion_mask_picture(const filter_frame& frame, int32 threshold, kept_frame& kept)
{
	keep_first_frame(frame, kept, false);
	motion_mask_words(frame, threshold, kept.pixels.data());
}

void diff_detection_picture(const filter_frame& frame, int32 bias, kept_frame& kept)
{
	keep_first_frame(frame, kept, false);
	diff_detection_words(frame, bias, kept.pixels.data());
}

void frame_bin_op_picture(const filter_frame& frame, int32 bin_operator, kept_frame& kept)
{
	keep_first_frame(frame, kept, false);
	frame_bin_op_words(frame, bin_operator, kept.pixels.data());
}

// Descriptions

namespace {

// The parameters by id, which is also where a step finds each value.
enum motion_blur_id : int32 { BLUR_LATENCY = 0 };
const parameter_description kMotionBlurParameters[] = {
	continuous_description(BLUR_LATENCY, "Blur latency (%)", "BiasBalance", 0, 100, 50),
};

enum step_motion_blur_id : int32 { STEP_LATENCY = 0, STEP_PERIOD = 1 };
// The ids must stay equal to the positions that step_motion_blur_call reads in the value array.
const parameter_description kStepMotionBlurParameters[] = {
	continuous_description(STEP_LATENCY, "Blur latency (%)", "MotionBalance", 0, 100, 50, UNSIGNED_VALUE),
	continuous_description(STEP_PERIOD, "Step period (frames)", "MotionBalance", 1, 30, 5, UNSIGNED_VALUE),
};

enum motion_bw_threshold_id : int32 { MOTION_THRESHOLD = 0 };
const parameter_description kMotionBWThresholdParameters[] = {
	continuous_description(MOTION_THRESHOLD, "Threshold", "ThresholdBalance", 0, 255, 32),
};

enum motion_rgb_threshold_id : int32 {
	MOTION_RED_THRESHOLD = 0, MOTION_GREEN_THRESHOLD = 1, MOTION_BLUE_THRESHOLD = 2 };
const parameter_description kMotionRGBThresholdParameters[] = {
	continuous_description(MOTION_RED_THRESHOLD, "Red Threshold", "RGBThreshold Balance", 0, 255, 32,
		UNSIGNED_VALUE),
	continuous_description(MOTION_GREEN_THRESHOLD, "Green Threshold", "RGBThreshold Balance", 0, 255,
		32, UNSIGNED_VALUE),
	continuous_description(MOTION_BLUE_THRESHOLD, "Blue Threshold", "RGBThreshold Balance", 0, 255, 32,
		UNSIGNED_VALUE),
};

enum motion_mask_id : int32 { MASK_THRESHOLD = 0 };
const parameter_description kMotionMaskParameters[] = {
	continuous_description(MASK_THRESHOLD, "Threshold", "ThresholdBalance", 0, 255, 32),
};

enum diff_detection_id : int32 { DIFF_BIAS = 0 };
// The default of 128 shows an unchanged picture as mid grey, leaving room for both rises and
// falls.
const parameter_description kDiffDetectionParameters[] = {
	continuous_description(DIFF_BIAS, "Bias", "BiasBalance", 0, 255, 128),
};

// The item values are the case labels in frame_bin_op_words, so a new operator needs an entry in
// both places.
const effect_parameter_item kBinOperators[] = {{0, "AND"}, {1, "OR"}, {2, "XOR"}};
enum frame_bin_op_id : int32 { BIN_OPERATOR = 0 };
const parameter_description kFrameBinOpParameters[] = {
	discrete_description(BIN_OPERATOR, "Bin operator", "Bin Operator", kBinOperators, 0),
};

}  // namespace

namespace {

// A motion kind's pixel loop on a frame and the kept words beside it.
using motion_words = void (*)(const filter_frame& frame, const int32* v, uint32* kept,
	const filter_state& state);

// The whole-frame route: `copy` picks the first filling of the kept frame, and its words are
// passed on only once they cover the frame.
template <motion_words words, bool copy>
void motion_step(const filter_frame& f, int32* v, filter_state& s)
{
	keep_first_frame(f, s.kept, copy);
	words(f, v, s.kept.pixels.data(), s);
}

template <bool copy>
void motion_before(const filter_frame& f, int32*, filter_state& s)
{
	// Any growth has to happen here, before the bands: a resize during a band could move the words
	// that another band is using.
	keep_first_frame(f, s.kept, copy);
}

template <motion_words words>
void motion_band(const filter_frame&, const filter_band& band, const int32* v, filter_state& s)
{
	// The band's frame counts its words from 0, so the kept pointer is moved by the same start:
	// with first_word 1280, word 0 of the band pairs with kept word 1280.
	words(band.frame, v, s.kept.pixels.data() + band.first_word, s);
}

// The kept frame is set up once before the bands; each band works on its
// own words of the frame and of the kept frame.
template <motion_words words, bool copy, filter_step step = motion_step<words, copy>>
constexpr filter_description motion_kind(const effect_description& effect,
	void (*after)(filter_state&) = nullptr)
{
	// The whole-frame step and the bands must give the same picture, so both are built from the
	// same `words` and `copy`. A kind that passes its own step has to keep to that too.
	return {effect, step, REACH_EARLIER_FRAMES,
		{BANDS_CUSTOM, nullptr, nullptr, motion_before<copy>, motion_band<words>, after}};
}

void motion_blur_call(const filter_frame& f, const int32* v, uint32* p, const filter_state&)
{
	motion_blur_words(f, v[BLUR_LATENCY], p);
}

void step_motion_blur_call(const filter_frame& f, const int32* v, uint32* p, const filter_state& s)
{
	// The count is only read here. All bands of a frame must see the same count, or some would
	// refresh their part of the kept frame and others not.
	step_motion_blur_words(f, uint32(v[STEP_LATENCY]), step_refresh(uint32(v[STEP_PERIOD]),
		s.frame_count), p);
}

void count_frame(filter_state& s) { s.frame_count++; }

template <motion_words words>
void counted_step(const filter_frame& f, int32* v, filter_state& s)
{
	// The count rises after the loop has used it, the same order as in step_motion_blur_picture.
	motion_step<words, true>(f, v, s);
	count_frame(s);
}

void motion_bw_threshold_call(const filter_frame& f, const int32* v, uint32* p, const filter_state&)
{
	motion_bw_threshold_words(f, v[MOTION_THRESHOLD], p);
}

void motion_rgb_threshold_call(const filter_frame& f, const int32* v, uint32* p, const filter_state&)
{
	// A negative stored value turns into a large unsigned one, which the loop limits to 255.
	motion_rgb_threshold_words(f, uint32(v[MOTION_RED_THRESHOLD]), uint32(v[MOTION_GREEN_THRESHOLD]),
		uint32(v[MOTION_BLUE_THRESHOLD]), p);
}

void motion_mask_call(const filter_frame& f, const int32* v, uint32* p, const filter_state&)
{
	motion_mask_words(f, v[MASK_THRESHOLD], p);
}

void diff_detection_call(const filter_frame& f, const int32* v, uint32* p, const filter_state&)
{
	diff_detection_words(f, v[DIFF_BIAS], p);
}

void frame_bin_op_call(const filter_frame& f, const int32* v, uint32* p, const filter_state&)
{
	frame_bin_op_words(f, v[BIN_OPERATOR], p);
}

}  // namespace

const filter_description motion_blur_filter = motion_kind<motion_blur_call, true>(
	describe_effect("MotionBlurFilter", kMotionBlurParameters));

// count_frame is given as the last step for the band route, while counted_step counts for the
// whole-frame route, so either way a frame is counted once.
const filter_description step_motion_blur_filter =
	motion_kind<step_motion_blur_call, true, counted_step<step_motion_blur_call>>(
		describe_effect("StepMotionBlurFilter", kStepMotionBlurParameters), count_frame);

const filter_description motion_bw_threshold_filter = motion_kind<motion_bw_threshold_call, false>(
	describe_effect("MotionBWThresholdFilter", kMotionBWThresholdParameters));

const filter_description motion_rgb_threshold_filter = motion_kind<motion_rgb_threshold_call, false>(
	describe_effect("MotionRGBThresholdFilter", kMotionRGBThresholdParameters));

const filter_description motion_mask_filter = motion_kind<motion_mask_call, false>(
	describe_effect("MotionMaskFilter", kMotionMaskParameters));

const filter_description diff_detection_filter = motion_kind<diff_detection_call, false>(
	describe_effect("DiffDetectionFilter", kDiffDetectionParameters));

const filter_description frame_bin_op_filter = motion_kind<frame_bin_op_call, false>(
	describe_effect("FrameBinOpFilter", kFrameBinOpParameters));
