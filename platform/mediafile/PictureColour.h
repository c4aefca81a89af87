// The YUV matrix and range of pictures: what a stream's tags say (or the
// usual guess for its size when they say nothing), and what the writer
// encodes and tags, HD as BT.709 and SD as BT.601.
#pragma once

#include <optional>

#include "platform/mediafile/FFmpegSupport.h"
#include "platform/mediafile/YuvToRgb.h"

namespace mediafile {

struct PictureColour {
	int matrix = SWS_CS_ITU601;  // the scaler's SWS_CS_* coefficients
	bool full = false;           // YUV over 0..255 rather than 16..235

	bool operator==(const PictureColour& other) const
	{
		return matrix == other.matrix && full == other.full;
	}
};

// Pictures of this size are HD: 1280 wide or 720 high and more.
bool is_hd_size(int32 width, int32 height);

// The matrix and range of `frame`, a picture of a stream with parameters
// `par`: the frame's tags, else the stream's, else BT.709 for HD and BT.601
// for SD, limited range (full for the JPEG formats).
PictureColour source_colour(const AVFrame* frame, const AVCodecParameters* par);

// What the writer encodes a width x height picture of `format` in.
PictureColour output_colour(int32 width, int32 height, AVPixelFormat format);

// Tags the encoder's pictures: matrix, primaries, transfer and range of
// the output colour of its size and pixel format (RGB formats: no matrix).
void tag_output_colour(AVCodecContext* encoder);

// The matrix of our exact 4:2:0 conversions for `colour`, none when they
// do not cover it (full range, BT.2020).
std::optional<YuvMatrix> exact_matrix(const PictureColour& colour);

}  // namespace mediafile
