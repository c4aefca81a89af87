// A small B_RGB32 drawing surface for the artwork: shapes are drawn with
// their edges smoothed (16 samples per pixel), colours are blended.
#pragma once

#include <functional>
#include <vector>

#include "platform/support/SupportDefs.h"

class BBitmap;

struct rgb {
	float r, g, b;
};

rgb mix(rgb a, rgb b, float t);

class Canvas {
public:
	Canvas(int32 width, int32 height, rgb fill = {0, 0, 0});

	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	rgb At(int32 x, int32 y) const { return fPixels[size_t(y) * fWidth + x]; }
	void Set(int32 x, int32 y, rgb color) { fPixels[size_t(y) * fWidth + x] = color; }

	// Paints every pixel with the colour the function gives for its centre.
	void Shade(const std::function<rgb(float x, float y)>& color);
	// Blends `color` (with `opacity`) over the part of each pixel inside the shape.
	void Fill(const std::function<bool(float x, float y)>& inside, rgb color, float opacity = 1);
	// The same with a colour that varies over the shape.
	void Fill(const std::function<bool(float x, float y)>& inside,
		const std::function<rgb(float x, float y)>& color, float opacity = 1);
	void Disc(float cx, float cy, float radius, rgb color, float opacity = 1);
	void Polygon(const std::vector<std::pair<float, float>>& points, rgb color, float opacity = 1);
	void RoundRect(float left, float top, float right, float bottom, float radius, rgb color,
		float opacity = 1);
	// Blends `color` where the mask (0 to 1 per pixel, same size) is set.
	void Mask(const std::vector<float>& mask, const std::function<rgb(float x, float y)>& color,
		float opacity = 1);

	BBitmap* ToBitmap() const;
	// Words 0xffRRGGBB, rows top to bottom.
	std::vector<uint32> Words() const;
	static Canvas FromWords(const std::vector<uint32>& words, int32 width, int32 height);

private:
	int32 fWidth;
	int32 fHeight;
	std::vector<rgb> fPixels;
};

bool inside_polygon(const std::vector<std::pair<float, float>>& points, float x, float y);
