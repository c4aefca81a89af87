// The output's picture size and frame rate, defined once: the writer, the
// node chain, the black frames, the frame grid and the encoder queries all
// take them from an output_format.
#pragma once

#include <string>

#include "platform/media/MediaDefs.h"
#include "platform/support/SupportDefs.h"

constexpr int32 kDefaultOutputWidth = 320;
constexpr int32 kDefaultOutputHeight = 240;
constexpr int32 kMaxOutputSide = 8192;
constexpr int32 kDefaultSampleRate = 48000;
constexpr int32 kDefaultChannels = 2;
constexpr int32 kMinSampleRate = 8000;
constexpr int32 kMaxSampleRate = 192000;
constexpr int32 kMaxChannels = 8;
constexpr int32 kMinOutputRate = 1;    // frames per second
constexpr int32 kMaxOutputRate = 240;

// Frames per second as num / den, both positive. The default is 29.97
// exactly, the grid renders have always used; 30000/1001 is a rate of its own.
struct frame_rate {
	int32 num = 2997;
	int32 den = 100;

	double PerSecond() const { return double(num) / double(den); }
	bool operator==(const frame_rate& other) const
	{
		return int64(num) * other.den == int64(other.num) * den;
	}
};

struct output_format {
	// 0 x 0 stands for the display size of the first clip in start order,
	// resolved when the render starts.
	int32 width = kDefaultOutputWidth;
	int32 height = kDefaultOutputHeight;
	frame_rate rate;

	bool SameAsFirstClip() const { return width == 0 && height == 0; }
	bool IsDefault() const
	{
		return width == kDefaultOutputWidth && height == kDefaultOutputHeight
			&& rate == frame_rate();
	}
};

// "30000/1001", "25", "25/1" or a decimal of up to six places ("29.97",
// taken as it is written: 2997/100), reduced. False for anything else or a
// rate outside kMinOutputRate..kMaxOutputRate.
bool parse_frame_rate(const std::string& text, frame_rate* rate);
// "25", "29.97" (up to three places), else "30000/1001": parse_frame_rate
// reads it back as the same rate.
std::string frame_rate_text(const frame_rate& rate);
// "29.97", "23.976", "25": the rate as a person reads it.
std::string frame_rate_label(const frame_rate& rate);

// The size encoders take: each side rounded down to an even number (at
// least 2), at most kMaxOutputSide. Odd sizes are rounded, not refused.
inline int32 encodable_side(int32 side)
{
	if (side > kMaxOutputSide)
		side = kMaxOutputSide;
	side &= ~1;
	return side < 2 ? 2 : side;
}

// The raw B_RGB32 frames the encoders are asked about for an output of
// `output`'s size (the default size while it is the first clip's, not
// known before the render) and rate.
inline media_format encoder_query_format(const output_format& output)
{
	bool known = !output.SameAsFirstClip();
	uint32 width = uint32(encodable_side(known ? output.width : kDefaultOutputWidth));
	uint32 height = uint32(encodable_side(known ? output.height : kDefaultOutputHeight));
	media_format format;
	format.type = B_MEDIA_RAW_VIDEO;
	format.u.raw_video = media_raw_video_format::wildcard;
	format.u.raw_video.field_rate = float(output.rate.PerSecond());
	format.u.raw_video.last_active = height - 1;
	format.u.raw_video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
	format.u.raw_video.display.format = B_RGB32;
	format.u.raw_video.display.line_width = width;
	format.u.raw_video.display.line_count = height;
	format.u.raw_video.display.bytes_per_row = width * 4;
	return format;
}

// "WxH" ("1280x720", also with "X" or "×"); false when either side is not a
// number from 1 to kMaxOutputSide.
bool parse_picture_size(const std::string& text, int32* width, int32* height);
