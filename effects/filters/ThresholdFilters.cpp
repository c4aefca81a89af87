#include "effects/filters/ThresholdFilters.h"
#include "effects/filters/FilterPictures.h"
#include "effects/filters/FilterPixels.h"

using namespace filter_pixels;

namespace {

// (R + G + B) / 3 for sums up to 765, exact.
inline uint32 brightness_of(uint32 p)
{
	return ((red_of(p) + green_of(p) + blue_of(p)) * 43691u) >> 17;
}

}  // namespace

FILTER_HOT void bw_threshold_picture(const filter_frame& frame, uint32 threshold)
{
	for (size_t i = 0; i < frame.count; i++)
		frame.pixels[i] = brightness_of(frame.pixels[i]) >= threshold ? 0x00ffffffu : 0u;
}

FILTER_HOT void rgb_threshold_picture(const filter_frame& frame, uint32 red, uint32 green, uint32 blue)
{
	for (size_t i = 0; i < frame.count; i++) {
		const uint32 v = frame.pixels[i];
		frame.pixels[i] = (red_of(v) >= red ? 0xff0000u : 0u)
			| (green_of(v) >= green ? 0x00ff00u : 0u)
			| (blue_of(v) >= blue ? 0x0000ffu : 0u);
	}
}

FILTER_HOT void solarize_picture(const filter_frame& frame, uint32 threshold, uint32 mode)
{
	if (mode == 1) {
		for (size_t i = 0; i < frame.count; i++) {
			const uint32 v = frame.pixels[i];
			frame.pixels[i] = brightness_of(v) > threshold ? ~v : v;
		}
	} else if (mode == 2) {
		auto channel = [=](uint32 v) { return v > threshold ? 255 - v : v; };
		for (size_t i = 0; i < frame.count; i++) {
			const uint32 v = frame.pixels[i];
			frame.pixels[i] = compose(channel(red_of(v)), channel(green_of(v)), channel(blue_of(v)));
		}
	}
}

BWThresholdFilter::BWThresholdFilter(BMediaAddOn* addOn)
	: BMediaNode("BWThresholdFilter"), FilterNode(addOn), threshold(128)
{
	parameters = {continuous_parameter(0, "Threshold", "ThresholdBalance", 0, 255, &threshold)};
	registerEffect();
}

BWThresholdFilter::~BWThresholdFilter() { unregisterEffect(); }

void BWThresholdFilter::filterPicture(const filter_frame& frame)
{
	bw_threshold_picture(frame, threshold);
}

RGBThresholdFilter::RGBThresholdFilter(BMediaAddOn* addOn)
	: BMediaNode("RGBThresholdFilter"), FilterNode(addOn),
	  red_threshold(128), green_threshold(128), blue_threshold(128)
{
	parameters = {
		continuous_parameter(0, "Red Threshold", "RGBThreshold Balance", 0, 256, &red_threshold),
		continuous_parameter(1, "Green Threshold", "RGBThreshold Balance", 0, 256, &green_threshold),
		continuous_parameter(2, "Blue Threshold", "RGBThreshold Balance", 0, 256, &blue_threshold),
	};
	registerEffect();
}

RGBThresholdFilter::~RGBThresholdFilter() { unregisterEffect(); }

void RGBThresholdFilter::filterPicture(const filter_frame& frame)
{
	rgb_threshold_picture(frame, red_threshold, green_threshold, blue_threshold);
}

SolarizeFilter::SolarizeFilter(BMediaAddOn* addOn)
	: BMediaNode("SolarizeFilter"), FilterNode(addOn), threshold(128), solar_mode(1)
{
	parameters = {
		continuous_parameter(0, "Threshold", "SolarBalance", 0, 255, &threshold),
		continuous_parameter(1, "Mode", "SolarBalance", 1, 2, &solar_mode),
	};
	registerEffect();
}

SolarizeFilter::~SolarizeFilter() { unregisterEffect(); }

void SolarizeFilter::filterPicture(const filter_frame& frame)
{
	solarize_picture(frame, threshold, solar_mode);
}
