/*
 * Paints the program's artwork: the logo, the audio picture and an icon for each filter and
 * transition. The effect icons start from landscape, a small scene with a day and a night version,
 * run the effect's own picture function over it, and pass the result to icon_from_words for the
 * frame. The logo and the audio picture are drawn straight onto a Canvas, back to front. Each make
 * function returns a new bitmap that passes to the caller, and the two icon functions return null
 * for a type out of range.
 */
#include "resources/ResourceArt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/interface/Bitmap.h"
#include "platform/interface/View.h"
#include "resources/Canvas.h"

#include "effects/filters/FilterPictures.h"
#include "effects/transitions/TransitionPictures.h"

namespace {

// Two sine waves give an uneven ridge that stays within 1.4 amplitudes of the base: base 56 and
// amplitude 7 keep it between 46.2 and 65.8. As y grows downwards, the ground is where y is
// greater than this.
float hill(float x, float base, float amplitude, float period, float phase)
{
	return base + amplitude * std::sin(x / period + phase) + amplitude * 0.4f * std::sin(x / (period * 0.37f) + phase * 2.1f);
}

// The text as a coverage mask, drawn by the platform's font renderer.
std::vector<float> text_mask(int32 width, int32 height, const char* text, float size, bool bold,
	float x, float baseline, float spacing = 0)
{
	// White text on black makes each pixel's brightness the share of it that the glyph covers.
	BView view(BRect(0, 0, width - 1, height - 1), "text", 0, 0);
	view.SetViewColor(0, 0, 0);
	view.SetLowColor(0, 0, 0);
	view.FillRect(view.Bounds(), B_SOLID_LOW);
	BFont font;
	font.SetFamilyAndStyle("DejaVu Sans", bold ? "Bold" : "Book");
	font.SetSize(size);
	view.SetFont(&font);
	view.SetHighColor(255, 255, 255);
	// Without spacing the string is drawn in one call. With it, each byte is drawn alone and the
	// pen moves by its width plus the spacing, so such text must be plain ASCII.
	if (spacing == 0) {
		view.DrawString(text, BPoint(x, baseline));
	} else {
		float pen = x;
		for (const char* c = text; *c; c++) {
			view.DrawString(c, 1, BPoint(pen, baseline));
			pen += view.StringWidth(c, 1) + spacing;
		}
	}
	BBitmap* image = view.CopyBackingImage();
	std::vector<float> mask(size_t(width) * height, 0);
	for (int32 y = 0; y < height && y < image->PixelHeight(); y++) {
		const uint32* row = reinterpret_cast<const uint32*>(
			static_cast<const uint8*>(image->Bits()) + size_t(y) * image->BytesPerRow());
		// The mask has the requested size even if the image is smaller; pixels beyond it stay 0.
		// Grey has equal channels, so green alone will do: 128 becomes about 0.5.
		for (int32 xx = 0; xx < width && xx < image->PixelWidth(); xx++)
			mask[size_t(y) * width + xx] = float((row[xx] >> 8) & 0xff) / 255.0f;
	}
	delete image;
	return mask;
}

// A falcon seen from below, wings spread, in a box centred on (cx, cy).
std::vector<std::pair<float, float>> falcon(float cx, float cy, float s)
{
	// Points run around the outline in units of s, with the head at negative y. For centre (42,
	// 37) and s = 19, the wing tip {1.0, -0.3} lands at (61, 31.3).
	const float shape[][2] = {{0, -0.62f}, {0.09f, -0.5f}, {0.16f, -0.34f}, {0.55f, -0.42f},
		{1.0f, -0.3f}, {0.62f, -0.12f}, {0.3f, 0.0f}, {0.17f, 0.12f}, {0.2f, 0.7f},
		{0.0f, 0.6f}, {-0.2f, 0.7f}, {-0.17f, 0.12f}, {-0.3f, 0.0f}, {-0.62f, -0.12f},
		{-1.0f, -0.3f}, {-0.55f, -0.42f}, {-0.16f, -0.34f}, {-0.09f, -0.5f}};
	std::vector<std::pair<float, float>> points;
	for (const auto& p : shape)
		points.push_back({cx + p[0] * s, cy + p[1] * s});
	return points;
}

BBitmap* icon_from_words(const std::vector<uint32>& words, int32 width, int32 height)
{
	// A thin dark frame with softened corners sets the icon off the list.
	Canvas canvas = Canvas::FromWords(words, width, height);
	// This light grey stays visible only outside the rounded corners.
	Canvas framed(width, height, {216, 216, 216});
	framed.RoundRect(0, 0, float(width), float(height), 4, {40, 44, 52});
	framed.Fill(
		[&](float x, float y) {
			// One pixel inside the dark shape and with a radius one smaller, so the frame keeps an
			// even width around the corners.
			float l = 1, t = 1, r = float(width) - 1, b = float(height) - 1, radius = 3;
			if (x < l || x > r || y < t || y > b)
				return false;
			float dx = std::max({l + radius - x, 0.0f, x - (r - radius)});
			float dy = std::max({t + radius - y, 0.0f, y - (b - radius)});
			return dx * dx + dy * dy <= radius * radius;
		},
		[&](float x, float y) {
			// Fill passes pixel centres, so cutting off the fraction gives the pixel's own index:
			// 5.5 becomes 5.
			return canvas.At(std::min(int32(x), width - 1), std::min(int32(y), height - 1));
		});
	return framed.ToBitmap();
}

}  // namespace

// A larger pan moves the scene to the left while the sky gradient stays. The result is width *
// height words, rows top to bottom, as the picture functions and icon_from_words take them.
std::vector<uint32> landscape(int32 width, int32 height, bool night, float pan)
{
	Canvas canvas(width, height);
	float w = float(width), h = float(height);
	rgb skyTop = night ? rgb{8, 12, 40} : rgb{38, 92, 200};
	rgb skyLow = night ? rgb{48, 36, 96} : rgb{150, 206, 250};
	// The gradient is complete at 62% of the height; the clamp holds the lower colour from there
	// down.
	canvas.Shade([&](float, float y) { return mix(skyTop, skyLow, std::min(1.0f, y / (h * 0.62f))); });
	float sx = w * 0.7f - pan, sy = h * 0.3f;
	if (night) {
		const float stars[][2] = {{0.12f, 0.12f}, {0.3f, 0.22f}, {0.45f, 0.08f}, {0.2f, 0.38f},
			{0.88f, 0.18f}, {0.55f, 0.3f}, {0.08f, 0.28f}};
		for (const auto& s : stars)
			canvas.Disc(s[0] * w - pan, s[1] * h, 0.55f, {255, 255, 230}, 0.9f);
		canvas.Disc(sx, sy, w * 0.13f, {245, 240, 210});
		// A disc in the sky's colour, set off to the upper right, covers part of the moon and
		// leaves a crescent.
		canvas.Disc(sx + w * 0.05f, sy - h * 0.03f, w * 0.11f, skyTop, 0.85f);
	} else {
		canvas.Disc(sx, sy, w * 0.24f, {255, 230, 140}, 0.25f);
		canvas.Disc(sx, sy, w * 0.14f, {255, 214, 64});
	}
	rgb far = night ? rgb{34, 40, 78} : rgb{70, 150, 90};
	rgb nearTop = night ? rgb{20, 44, 50} : rgb{110, 190, 70};
	rgb nearLow = night ? rgb{8, 22, 26} : rgb{40, 120, 40};
	// The far ridge shifts at 0.6 of the pan and the near one at the full pan, which gives depth
	// when the view moves. It is painted first so that the near ridge covers it.
	canvas.Fill([&](float x, float y) { return y > hill(x + pan * 0.6f, h * 0.56f, h * 0.07f, w * 0.16f, 0.8f); }, far);
	// The ridge can rise to about 0.636 of the height, above the gradient's start at 0.66, so the
	// clamp is needed to keep the mix from going below 0.
	canvas.Fill([&](float x, float y) { return y > hill(x + pan, h * 0.72f, h * 0.06f, w * 0.22f, 2.4f); },
		[&](float, float y) { return mix(nearTop, nearLow, std::clamp((y - h * 0.66f) / (h * 0.34f), 0.0f, 1.0f)); });
	// A winding path of warm earth through the green.
	canvas.Fill(
		[&](float x, float y) {
			if (y < h * 0.74f)
				return false;
			// The path drifts right and sways on its way down, and widens towards the viewer: at
			// height 100 its half width grows from 0.5 at y = 74 to about 5.2 at the bottom edge.
			float centre = w * 0.35f - pan + (y - h * 0.74f) * 0.9f + std::sin(y / 3) * 1.2f;
			float half = 0.5f + (y - h * 0.74f) * 0.18f;
			return std::abs(x - centre) < half;
		},
		night ? rgb{60, 54, 50} : rgb{214, 176, 110});
	return canvas.Words();
}

BBitmap* make_logo()
{
	const int32 w = kLogoWidth, h = kLogoHeight;
	Canvas canvas(w, h);
	rgb left{10, 22, 46}, right{14, 84, 104};
	canvas.Shade([&](float x, float y) {
		rgb base = mix(left, right, x / w);
		// The glow is 1 at (70, 34) and falls off faster vertically than horizontally; at its peak
		// it replaces half of the base colour.
		float glow = std::exp(-((x - 70) * (x - 70) / 5000.0f + (y - 34) * (y - 34) / 900.0f));
		return mix(base, rgb{40, 120, 150}, glow * 0.5f);
	});
	// Film perforations along both edges.
	for (float x = 6; x < w; x += 14) {
		// Holes 7 wide in steps of 14, so the gaps are as wide as the holes.
		canvas.RoundRect(x, 3, x + 7, 7, 1.5f, {230, 240, 245}, 0.16f);
		canvas.RoundRect(x, h - 8, x + 7, h - 4, 1.5f, {230, 240, 245}, 0.16f);
	}
	// The emblem: a falcon on a warm disc.
	canvas.Disc(42, 35, 25, {255, 196, 90}, 0.18f);
	// The disc reaches from y = 13 to y = 57, so (y - 13) / 44 runs from 0 at its top to 1 at its
	// bottom.
	canvas.Fill([](float x, float y) { return (x - 42) * (x - 42) + (y - 35) * (y - 35) <= 22 * 22; },
		[](float, float y) { return mix(rgb{255, 186, 72}, rgb{214, 92, 34}, (y - 13) / 44); });
	canvas.Polygon(falcon(42, 37, 19), {16, 26, 48});
	canvas.Disc(42, 26.5f, 1.2f, {255, 214, 120});
	// The name and what the program is.
	std::vector<float> shadow = text_mask(w, h, "Kestrel", 40, true, 86, 46);
	canvas.Mask(shadow, [](float, float) { return rgb{0, 0, 0}; }, 0.0f);
	std::vector<float> offset(shadow.size(), 0);
	// Shifts the text mask 2 pixels right and down for the drop shadow. Starting at 2 keeps the
	// source index inside the mask.
	for (int32 y = 2; y < h; y++)
		for (int32 x = 2; x < w; x++)
			offset[size_t(y) * w + x] = shadow[size_t(y - 2) * w + (x - 2)];
	canvas.Mask(offset, [](float, float) { return rgb{0, 0, 0}; }, 0.45f);
	// Drawn after the shifted shadow, so the letters lie on top of it.
	canvas.Mask(shadow, [](float, float y) { return mix(rgb{255, 255, 255}, rgb{190, 232, 240}, (y - 14) / 34); });
	std::vector<float> tag = text_mask(w, h, "VIDEO EDITOR", 11, false, 90, 61, 2.2f);
	canvas.Mask(tag, [](float, float) { return rgb{255, 196, 110}; });
	// A thin warm rule between the name and the edge.
	canvas.Fill([](float x, float y) { return x >= 272 && x <= 388 && y >= 40 && y <= 41.2f; },
		[](float x, float) { return mix(rgb{255, 186, 72}, rgb{14, 84, 104}, (x - 272) / 116); });
	return canvas.ToBitmap();
}

BBitmap* make_audio_bitmap()
{
	const int32 w = kAudioWidth, h = kAudioHeight;
	Canvas canvas(w, h, {216, 216, 216});
	canvas.Fill(
		[&](float x, float y) {
			float r = 5;
			// The half-pixel inset leaves the edge pixels half covered, which blends the border
			// into the grey around it.
			if (x < 0.5f || x > w - 0.5f || y < 0.5f || y > h - 0.5f)
				return false;
			float dx = std::max({0.5f + r - x, 0.0f, x - (w - 0.5f - r)});
			float dy = std::max({0.5f + r - y, 0.0f, y - (h - 0.5f - r)});
			return dx * dx + dy * dy <= r * r;
		},
		[&](float x, float y) { return mix(rgb{96, 56, 168}, rgb{30, 110, 190}, (x + y) / (w + h)); });
	rgb white{248, 248, 255};
	canvas.RoundRect(9, 10, 14, 17, 1, white);
	canvas.Polygon({{13, 10}, {20, 5}, {20, 22}, {13, 17}}, white);
	for (int i = 0; i < 3; i++) {
		// Sound waves with radii 5.5, 9.7 and 13.9 and opacities 1, 0.78 and 0.56, so they fade
		// with distance.
		float radius = 5.5f + i * 4.2f;
		canvas.Fill(
			[=](float x, float y) {
				float dx = x - 20, dy = y - 13.5f;
				float d = std::sqrt(dx * dx + dy * dy);
				// Keeps a ring 2.2 wide, cut to a wedge of roughly 48 degrees above and below the
				// horizontal on the right side.
				return dx > 0 && std::abs(dy) < dx * 1.1f && std::abs(d - radius) < 1.1f;
			},
			white, 1.0f - i * 0.22f);
	}
	return canvas.ToBitmap();
}


BBitmap* make_filter_icon(int32 type)
{
	const int32 w = kFilterIconSize, h = kFilterIconSize;
	if (type < 0 || type > 22)
		return nullptr;
	std::vector<uint32> day = landscape(w, h, false);
	std::vector<uint32> pixels = day;
	// The frame points into `pixels`, so the effects work in place and the vector must not be
	// resized while the frame is in use.
	filter_frame frame{pixels.data(), pixels.size(), uint32(w), uint32(h)};
	filter_scratch scratch;
	// Carries state from one call to the next, which is why the order of the frames matters below.
	kept_frame kept;
	// The motion kinds see the view panning: earlier frames first.
	auto feed = [&](auto step, int frames) {
		// With frames = 4 the pans are 12, 9, 6 and 3, and then the unpanned scene goes in last.
		// Only that last one is drawn into the icon's pixels.
		for (int i = frames; i > 0; i--) {
			std::vector<uint32> earlier = landscape(w, h, false, float(i) * 3);
			filter_frame before{earlier.data(), earlier.size(), uint32(w), uint32(h)};
			step(before);
		}
		step(frame);
	};
	// Declared outside the lambda, so the five calls of case 20 use the same counter.
	uint64 count = 0;
	switch (type) {
		case 0: blur_picture(frame, 2, scratch); break;
		case 1: bw_threshold_picture(frame, 120); break;
		case 2: contrast_brightness_picture(frame, 40, 24); break;
		case 3: feed([&](const filter_frame& f) { diff_detection_picture(f, 0, kept); }, 1); break;
		case 4: emboss_picture(frame, 1, 2, 128, scratch); break;
		case 5: {
			// The night scene goes in first with the shared `kept`; the day scene follows in
			// `frame`, whose pixels become the icon.
			std::vector<uint32> night = landscape(w, h, true);
			filter_frame first{night.data(), night.size(), uint32(w), uint32(h)};
			frame_bin_op_picture(first, 2, kept);
			frame_bin_op_picture(frame, 2, kept);
			break;
		}
		case 6: gray_picture(frame); break;
		case 7: mirror_picture(frame, 1, scratch); break;
		case 8: invert_picture(frame); break;
		case 9: levels_picture(frame, 64); break;
		case 10: mix_picture(frame, 4); break;
		case 11: feed([&](const filter_frame& f) { motion_blur_picture(f, 70, kept); }, 4); break;
		case 12: feed([&](const filter_frame& f) { motion_bw_threshold_picture(f, 24, kept); }, 1); break;
		case 13: feed([&](const filter_frame& f) { motion_rgb_threshold_picture(f, 24, 24, 24, kept); }, 1); break;
		case 14: feed([&](const filter_frame& f) { motion_mask_picture(f, 24, kept); }, 1); break;
		case 15: mozaic_picture(frame, 4); break;
		case 16: offset_picture(frame, 40, 30, scratch); break;
		case 17: rgb_intensity_picture(frame, 90, -20, -70); break;
		case 18: rgb_threshold_picture(frame, 120, 140, 160); break;
		case 19: solarize_picture(frame, 128, 0); break;
		case 20: feed([&](const filter_frame& f) { step_motion_blur_picture(f, 70, 2, count, kept); }, 4); break;
		case 21: trame_picture(frame, 20, 20, 30, 1); break;
		case 22: color_picture(frame, int32(0xffff00ffu)); break;
	}
	for (uint32& p : pixels)
		p |= 0xff000000u;
	return icon_from_words(pixels, w, h);
}

BBitmap* make_transition_icon(int32 type)
{
	const int32 w = kTransitionIconWidth, h = kTransitionIconHeight;
	if (type < 0 || type > 6)
		return nullptr;
	std::vector<uint32> day = landscape(w, h, false), night = landscape(w, h, true);
	// The effect writes to a buffer of its own, as it reads both scenes; all three have the same
	// size.
	std::vector<uint32> out(day.size());
	// From the day scene (second input) towards the night scene (first input).
	transition_frames frames{day.data(), night.data(), out.data(), uint32(w), uint32(h), out.size()};
	switch (type) {
		case 0: cross_fader_picture(frames, 50); break;
		case 1: disolve_picture(frames, 98, 12345); break;
		case 2: flip_picture(frames, 30, flip_settings{FLIP_HORIZONTAL, 0, 0, 16, 16, 24}); break;
		case 3: gradient_picture(frames, 50, 24); break;
		case 4: swap_picture(frames, 30); break;
		case 5: venetian_stripes_picture(frames, 50, STRIPES_HORIZONTAL, 4); break;
		case 6: wipe_picture(frames, 50, WIPE_LEFT_TO_RIGHT); break;
	}
	for (uint32& p : out)
		p |= 0xff000000u;
	return icon_from_words(out, w, h);
}

