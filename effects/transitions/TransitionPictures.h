// The picture steps of the seven transitions: plain functions that fill one
// output frame from two input frames and the progress. They know nothing of
// nodes or buffers, so they can be tested and measured on bare pixel arrays.
#pragma once

#include <cstddef>

#include "platform/support/SupportDefs.h"

// The three frames of one picture step. `a` is the frame of the second input,
// `b` the frame of the first input; all three hold width * height B_RGB32
// pixels (0xAARRGGBB words, rows top to bottom, no gaps). `count` is the
// number of pixels the pixel-by-pixel kinds cover, at most width * height.
struct transition_frames {
	const uint32* a;
	const uint32* b;
	uint32* out;
	uint32 width;
	uint32 height;
	size_t count;
	// The rows of `out` to fill, first_row .. end_row - 1: the row kinds
	// fill those rows, the pixel-by-pixel kinds their pixels (the last
	// rows up to `count`), so calls with separate ranges may run at the
	// same time.
	uint32 first_row = 0;
	uint32 end_row = UINT32_MAX;
};

// Parameter ranges of the webs. The picture steps treat a value above its
// range as the top of the range, so no setting can make them read or write
// outside the frames.
constexpr uint32 kTransitionStateMax = 100;
constexpr uint32 kGradientFeatherMax = 100;
constexpr uint32 kStripesMin = 1;
constexpr uint32 kStripesMax = 20;
constexpr uint32 kFlipOffsetMax = 100;
constexpr uint32 kFlipColourMax = 255;

enum wipe_mode : uint32 {
	WIPE_RIGHT_TO_LEFT = 0,
	WIPE_LEFT_TO_RIGHT = 1,
	WIPE_TOP_TO_BOTTOM = 2,
	WIPE_BOTTOM_TO_TOP = 3,
};

enum stripes_mode : uint32 {
	STRIPES_HORIZONTAL = 0,
	STRIPES_VERTICAL = 1,
};

enum flip_mode : uint32 {
	FLIP_HORIZONTAL = 0,
	FLIP_VERTICAL = 1,
	FLIP_BOTH = 2,
};

struct flip_settings {
	uint32 mode;
	uint32 x_offset;
	uint32 y_offset;
	uint32 background_red;
	uint32 background_green;
	uint32 background_blue;
};

// Pixel by pixel: each channel (a * (100 - s) + b * s) / 100, alpha 0.
void cross_fader_picture(const transition_frames& frames, uint32 state);

// Pixel by pixel: a pixel shows b with a chance of 1 / (100 - s). `seed`
// picks the frame's random pattern; the caller gives a new one per frame.
void disolve_picture(const transition_frames& frames, uint32 state, uint32 seed);

// Pixel by pixel: a luminance wipe, darkest pixels of a first, with a soft
// edge of `feather` brightness steps.
void gradient_picture(const transition_frames& frames, uint32 state, uint32 feather);

// Rows: a slides out to the left while b slides in, then both slide back.
void swap_picture(const transition_frames& frames, uint32 state);

// Rows: both pictures move by state percent of the frame in the mode's direction.
void wipe_picture(const transition_frames& frames, uint32 state, uint32 mode);

// Rows: `stripes` bands that fill with b from their top or left edge.
void venetian_stripes_picture(const transition_frames& frames, uint32 state,
	uint32 mode, uint32 stripes);

// Rows: a shrinks to nothing and b grows from nothing on a plain background.
void flip_picture(const transition_frames& frames, uint32 state, const flip_settings& settings);

// Copies a frame of src_width x src_height pixels (of which only the first
// src_pixels exist) into a frame of width x height: the overlapping part
// from the top left corner, the rest black. Nothing past src_pixels is read.
void copy_frame_overlap(const uint32* src, size_t src_pixels, uint32 src_width,
	uint32 src_height, uint32* dst, uint32 width, uint32 height);
