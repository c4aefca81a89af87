/*
 * Recolours pixels in place by comparing their brightness or single channels with thresholds. Each
 * filter pairs a picture step with a parameter table, and the description at the end ties them
 * together through a lambda that picks the values out by id. A step looks at one pixel at a time
 * and keeps nothing between pixels, so the result does not depend on the order or grouping of
 * pixels.
 */
#include "effects/filters/ThresholdFilters.h"
#include "effects/filters/FilterPictures.h"
#include "effects/common/Pixels.h"
#include "effects/common/PixelDispatch.h"

using namespace pixels;

namespace {

// (R + G + B) / 3 for sums up to 765, exact.
inline uint32 brightness_of(uint32 p)
{
	// The multiplier is just over 2^17 / 3, and the largest product, 765 * 43691 = 33423615, fits
	// in 32 bits. A sum of 383 gives 127, rounded down.
	return ((red_of(p) + green_of(p) + blue_of(p)) * 43691u) >> 17;
}

}  // namespace

PIXEL_STEP(bw_threshold_picture, (const filter_frame& frame, uint32 threshold),
	(frame, threshold))
{
	// The comparison includes the threshold: 0 turns every pixel white, 255 leaves only full white
	// ones white.
	for (size_t i = 0; i < frame.count; i++)
		frame.pixels[i] = brightness_of(frame.pixels[i]) >= threshold ? 0x00ffffffu : 0u;
}

PIXEL_STEP(rgb_threshold_picture, (const filter_frame& frame, uint32 red, uint32 green, uint32 blue),
	(frame, red, green, blue))
{
	for (size_t i = 0; i < frame.count; i++) {
		const uint32 v = frame.pixels[i];
		// The three masks share no bits, so OR joins them. With all thresholds at 128, channels
		// 200, 100, 128 become 255, 0, 255.
		frame.pixels[i] = (red_of(v) >= red ? 0xff0000u : 0u)
			| (green_of(v) >= green ? 0x00ff00u : 0u)
			| (blue_of(v) >= blue ? 0x0000ffu : 0u);
	}
}

PIXEL_STEP(solarize_picture, (const filter_frame& frame, uint32 threshold, uint32 mode),
	(frame, threshold, mode))
{
	// Any mode other than 1 or 2 leaves the frame as it was.
	if (mode == 1) {
		for (size_t i = 0; i < frame.count; i++) {
			const uint32 v = frame.pixels[i];
			// The whole pixel is inverted or kept: at threshold 128, channels 255, 128, 64 average
			// 149 and become 0, 127, 191.
			frame.pixels[i] = brightness_of(v) > threshold ? ~v : v;
		}
	} else if (mode == 2) {
		// Here each channel decides for itself, so the same 255, 128, 64 becomes 0, 128, 64.
		auto channel = [=](uint32 v) { return v > threshold ? 255 - v : v; };
		for (size_t i = 0; i < frame.count; i++) {
			const uint32 v = frame.pixels[i];
			frame.pixels[i] = compose(channel(red_of(v)), channel(green_of(v)), channel(blue_of(v)));
		}
	}
}

// Descriptions

namespace {

// The parameters by id, which is also where a step finds each value.
enum bw_threshold_id : int32 { BW_THRESHOLD = 0 };
const parameter_description kBWThresholdParameters[] = {
	continuous_description(BW_THRESHOLD, "Threshold", "ThresholdBalance", 0, 255, 128, UNSIGNED_VALUE),
};

enum rgb_threshold_id : int32 { RED_THRESHOLD = 0, GREEN_THRESHOLD = 1, BLUE_THRESHOLD = 2 };
// The range ends at 256, one above the largest channel value, so a channel can be switched off
// entirely.
const parameter_description kRGBThresholdParameters[] = {
	continuous_description(RED_THRESHOLD, "Red Threshold", "RGBThreshold Balance", 0, 256, 128,
		UNSIGNED_VALUE),
	continuous_description(GREEN_THRESHOLD, "Green Threshold", "RGBThreshold Balance", 0, 256, 128,
		UNSIGNED_VALUE),
	continuous_description(BLUE_THRESHOLD, "Blue Threshold", "RGBThreshold Balance", 0, 256, 128,
		UNSIGNED_VALUE),
};

enum solarize_id : int32 { SOLAR_THRESHOLD = 0, SOLAR_MODE = 1 };
const parameter_description kSolarizeParameters[] = {
	continuous_description(SOLAR_THRESHOLD, "Threshold", "SolarBalance", 0, 255, 128, UNSIGNED_VALUE),
	continuous_description(SOLAR_MODE, "Mode", "SolarBalance", 1, 2, 1, UNSIGNED_VALUE),
};

}  // namespace

const filter_description bw_threshold_filter = {
	describe_effect("BWThresholdFilter", kBWThresholdParameters),
	[](const filter_frame& f, int32* v, filter_state&) {
		bw_threshold_picture(f, uint32(v[BW_THRESHOLD]));
	}, REACH_PIXEL, {BANDS_PIXELS}};

const filter_description rgb_threshold_filter = {
	describe_effect("RGBThresholdFilter", kRGBThresholdParameters),
	[](const filter_frame& f, int32* v, filter_state&) {
		rgb_threshold_picture(f, uint32(v[RED_THRESHOLD]), uint32(v[GREEN_THRESHOLD]),
			uint32(v[BLUE_THRESHOLD]));
	}, REACH_PIXEL, {BANDS_PIXELS}};

const filter_description solarize_filter = {describe_effect("SolarizeFilter", kSolarizeParameters),
	[](const filter_frame& f, int32* v, filter_state&) {
		solarize_picture(f, uint32(v[SOLAR_THRESHOLD]), uint32(v[SOLAR_MODE]));
	}, REACH_PIXEL, {BANDS_PIXELS}};
