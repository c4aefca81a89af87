// The picture steps of the 23 filters: plain functions that change one frame
// in place, given the kind's parameter values. They know nothing of nodes or
// buffers, so they can be tested and measured on bare pixel arrays.
//
// A frame is B_RGB32: 32-bit words 0xAARRGGBB, rows top to bottom, 4 * width
// bytes per row, no gaps. `count` is the number of whole words in the buffer
// (size_used / 4), which may be more or fewer than width * height: the
// pixel-by-pixel kinds cover `count` words, the row-and-column kinds only the
// whole rows that the buffer holds, and no kind touches a word past `count`.
// Every parameter value a setting can store is safe: no value divides by
// zero or reaches outside the frame.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/support/SupportDefs.h"

struct filter_frame {
	uint32* pixels;
	size_t count;
	uint32 width;
	uint32 height;
};

// Rows of `width` words that lie wholly inside the buffer, at most `height`.
inline uint32 whole_rows(const filter_frame& frame)
{
	if (frame.width == 0)
		return 0;
	const size_t rows = frame.count / frame.width;
	return rows < frame.height ? uint32(rows) : frame.height;
}

// Scratch memory that a node keeps for the kinds that read an unchanged copy
// of the frame while they write it; reused from frame to frame.
struct filter_scratch {
	std::vector<uint32> pixels;
	std::vector<uint16> sums;  // the blur's window sums, one per channel

	// `words` words to copy a frame into. They start 256 bytes into the
	// block: a copy between two blocks that start at the same offset within
	// a page runs several times slower on some processors, and frame
	// buffers start at a page.
	uint32* copy_space(size_t words)
	{
		pixels.resize(words + kCopyOffset);
		return pixels.data() + kCopyOffset;
	}
	static constexpr size_t kCopyOffset = 64;
};

// The frame that the motion kinds keep between frame steps (the previous
// input or output). Empty until the first frame step.
struct kept_frame {
	std::vector<uint32> pixels;
	bool allocated = false;
};

// Colour transforms (per pixel).
void color_picture(const filter_frame& frame, int32 mask);
void gray_picture(const filter_frame& frame);
void invert_picture(const filter_frame& frame);
void rgb_intensity_picture(const filter_frame& frame, int32 red, int32 green, int32 blue);
void contrast_brightness_picture(const filter_frame& frame, int32 contrast, int32 brightness);
void levels_picture(const filter_frame& frame, uint32 level);  // level 0: unchanged
void mix_picture(const filter_frame& frame, int32 mix);        // outside 1..6: unchanged

// Thresholds (per pixel).
void bw_threshold_picture(const filter_frame& frame, uint32 threshold);
void rgb_threshold_picture(const filter_frame& frame, uint32 red, uint32 green, uint32 blue);
void solarize_picture(const filter_frame& frame, uint32 threshold, uint32 mode);

// Neighbourhoods (rows and columns). Blur's range is taken within 0..100.
void blur_picture(const filter_frame& frame, int32 range, filter_scratch& scratch);
void emboss_picture(const filter_frame& frame, int32 range, int32 intensity, int32 bias,
	filter_scratch& scratch);

// Geometry.
void mirror_picture(const filter_frame& frame, int32 mode, filter_scratch& scratch);
void offset_picture(const filter_frame& frame, int32 x_offset, int32 y_offset,
	filter_scratch& scratch);
void mozaic_picture(const filter_frame& frame, int32 square_size);  // below 1: unchanged
void trame_picture(const filter_frame& frame, uint32 red, uint32 green, uint32 blue,
	uint32 thickness);                                               // 0: unchanged

// Motion kinds. Each first sets up `kept` for the frame (see
// keep_first_frame), then changes the frame and updates `kept`.
// Latencies are taken within 0..100; a step period of 0 counts as 1.
void motion_blur_picture(const filter_frame& frame, int32 latency, kept_frame& kept);
void step_motion_blur_picture(const filter_frame& frame, uint32 latency, uint32 step_period,
	uint64& frame_count, kept_frame& kept);
void motion_bw_threshold_picture(const filter_frame& frame, int32 threshold, kept_frame& kept);
void motion_rgb_threshold_picture(const filter_frame& frame, uint32 red, uint32 green,
	uint32 blue, kept_frame& kept);
void motion_mask_picture(const filter_frame& frame, int32 threshold, kept_frame& kept);
void diff_detection_picture(const filter_frame& frame, int32 bias, kept_frame& kept);
void frame_bin_op_picture(const filter_frame& frame, int32 bin_operator, kept_frame& kept);

// The same pixel loops on the frame's words and the kept words `p` beside
// them (at least frame.count), which the caller has set up.
void motion_blur_words(const filter_frame& frame, int32 latency, uint32* p);
void step_motion_blur_words(const filter_frame& frame, uint32 latency, bool refresh, uint32* p);
void motion_bw_threshold_words(const filter_frame& frame, int32 threshold, uint32* p);
void motion_rgb_threshold_words(const filter_frame& frame, uint32 red, uint32 green,
	uint32 blue, uint32* p);
void motion_mask_words(const filter_frame& frame, int32 threshold, uint32* p);
void diff_detection_words(const filter_frame& frame, int32 bias, uint32* p);
void frame_bin_op_words(const filter_frame& frame, int32 bin_operator, uint32* p);

// Makes `kept` cover the frame. The first frame allocates it with the
// frame's size, filled with a copy of the frame (`copy_frame`) or with zero
// words; a later, larger frame grows it, the new part filled the same way;
// a smaller frame leaves it as it is.
void keep_first_frame(const filter_frame& frame, kept_frame& kept, bool copy_frame);
