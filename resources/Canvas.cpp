/*
 * Draws in software on float pixels. Disc, Polygon and RoundRect each reduce to a test of whether
 * a point is inside, and Fill turns that test into smoothed edges, blending over what is already
 * there, so later shapes cover earlier ones. Channels run from 0 to 255 and are rounded only in
 * Words, which ToBitmap copies into a platform bitmap.
 */
#include "resources/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/interface/Bitmap.h"

// t = 0 gives a and t = 1 gives b; t is not clamped, so callers keep it in range.
rgb mix(rgb a, rgb b, float t)
{
	return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Canvas::Canvas(int32 width, int32 height, rgb fill)
	: fWidth(width), fHeight(height), fPixels(size_t(width) * height, fill)
{
}

void Canvas::Shade(const std::function<rgb(float, float)>& color)
{
	for (int32 y = 0; y < fHeight; y++)
		for (int32 x = 0; x < fWidth; x++)
			Set(x, y, color(x + 0.5f, y + 0.5f));
}

void Canvas::Fill(const std::function<bool(float, float)>& inside, rgb color, float opacity)
{
	Fill(inside, [color](float, float) { return color; }, opacity);
}

void Canvas::Fill(const std::function<bool(float, float)>& inside,
	const std::function<rgb(float, float)>& color, float opacity)
{
	constexpr int kSamples = 4;
	for (int32 y = 0; y < fHeight; y++) {
		for (int32 x = 0; x < fWidth; x++) {
			int hits = 0;
			for (int sy = 0; sy < kSamples; sy++)
				for (int sx = 0; sx < kSamples; sx++)
					hits += inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
			if (hits == 0)
				continue;
			// With 8 of 16 samples inside and opacity 0.5, t is 0.25. The colour is taken at the
			// pixel's centre, which may lie just outside the shape.
			float t = opacity * float(hits) / (kSamples * kSamples);
			Set(x, y, mix(At(x, y), color(x + 0.5f, y + 0.5f), t));
		}
	}
}

void Canvas::Disc(float cx, float cy, float radius, rgb color, float opacity)
{
	Fill([=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; },
		color, opacity);
}

// Even-odd rule: each edge crossed to the right of the point flips the result. A horizontal edge
// fails the first test, so the division never sees zero.
bool inside_polygon(const std::vector<std::pair<float, float>>& p, float x, float y)
{
	bool inside = false;
	for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
		if ((p[i].second > y) != (p[j].second > y)
			&& x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second)
					+ p[i].first)
			inside = !inside;
	}
	return inside;
}

void Canvas::Polygon(const std::vector<std::pair<float, float>>& points, rgb color, float opacity)
{
	Fill([&](float x, float y) { return inside_polygon(points, x, y); }, color, opacity);
}

void Canvas::RoundRect(float l, float t, float r, float b, float radius, rgb color, float opacity)
{
	Fill(
		[=](float x, float y) {
			if (x < l || x > r || y < t || y > b)
				return false;
			// Distance beyond the inner rectangle, zero along straight sides. For a box from 0 to
			// 20 with radius 4, point (1, 1) gives 3 and 3: 18 > 16, so it is outside.
			float dx = std::max({l + radius - x, 0.0f, x - (r - radius)});
			float dy = std::max({t + radius - y, 0.0f, y - (b - radius)});
			return dx * dx + dy * dy <= radius * radius;
		},
		color, opacity);
}

void Canvas::Mask(const std::vector<float>& mask, const std::function<rgb(float, float)>& color,
	float opacity)
{
	for (int32 y = 0; y < fHeight; y++)
		for (int32 x = 0; x < fWidth; x++) {
			float m = mask[size_t(y) * fWidth + x] * opacity;
			if (m > 0)
				Set(x, y, mix(At(x, y), color(x + 0.5f, y + 0.5f), std::min(1.0f, m)));
		}
}

std::vector<uint32> Canvas::Words() const
{
	std::vector<uint32> words(fPixels.size());
	for (size_t i = 0; i < fPixels.size(); i++) {
		auto channel = [](float v) { return uint32(std::clamp(std::lround(v), 0L, 255L)); };
		words[i] = 0xff000000u | channel(fPixels[i].r) << 16 | channel(fPixels[i].g) << 8
			| channel(fPixels[i].b);
	}
	return words;
}

Canvas Canvas::FromWords(const std::vector<uint32>& words, int32 width, int32 height)
{
	// Missing words leave black pixels and surplus ones are ignored; alpha is dropped.
	Canvas canvas(width, height);
	for (size_t i = 0; i < words.size() && i < canvas.fPixels.size(); i++)
		canvas.fPixels[i] = {float((words[i] >> 16) & 0xff), float((words[i] >> 8) & 0xff),
			float(words[i] & 0xff)};
	return canvas;
}

BBitmap* Canvas::ToBitmap() const
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, fWidth - 1, fHeight - 1), B_RGB32);
	std::vector<uint32> words = Words();
	// Copied row by row, as the bitmap's rows may be padded.
	for (int32 y = 0; y < fHeight; y++)
		std::memcpy(static_cast<uint8*>(bitmap->Bits()) + size_t(y) * bitmap->BytesPerRow(),
			words.data() + size_t(y) * fWidth, size_t(fWidth) * 4);
	return bitmap;
}
