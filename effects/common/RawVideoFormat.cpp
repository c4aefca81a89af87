/*
 * Builds, completes and measures the raw video formats that the effect nodes negotiate.
 * accept_raw_video_format fills the open fields of the caller's format one by one and stops at the
 * first value it cannot take. Some defaults are derived from fields completed earlier, so the
 * order of its steps matters.
 */
#include "effects/common/RawVideoFormat.h"

#include "platform/support/Diagnostics.h"

namespace {

constexpr size_t kFormatTextSize = 256;

void print_format_line(const char* pattern, const media_format& format)
{
	char text[kFormatTextSize];
	// Leaves an empty text to print should string_for_format write nothing.
	text[0] = '\0';
	string_for_format(format, text, sizeof(text));
	diag_printf(pattern, text);
}

// Wildcard fields are 0 (media_raw_video_format::wildcard and
// media_video_display_info::wildcard are all zero), so each rule is:
// a zero takes the default, then the value must equal the one rule allows.
template <typename T>
void complete_field(T& field, T wildcard, T fallback)
{
	// All three arguments share the type T, which is why callers cast literals, as in uint32(1).
	if (field == wildcard)
		field = fallback;
}

}  // namespace

status_t accept_raw_video_format(bool destination_ok, media_format* format)
{
	if (format == nullptr)
		return B_BAD_VALUE;
	print_format_line("ColorFilter::AcceptFormat(%s)\n", *format);
	if (!destination_ok)
		return B_MEDIA_BAD_DESTINATION;

	const media_raw_video_format& wild = media_raw_video_format::wildcard;
	const media_video_display_info& wild_display = media_video_display_info::wildcard;

	// A format without a type counts as open too. Fields are completed in place, so a refused
	// format may come back partly filled.
	if (format->type == B_MEDIA_NO_TYPE)
		format->type = B_MEDIA_RAW_VIDEO;
	if (format->type != B_MEDIA_RAW_VIDEO)
		return B_MEDIA_BAD_FORMAT;

	media_raw_video_format& video = format->u.raw_video;
	media_video_display_info& display = video.display;

	complete_field(display.format, wild_display.format, B_RGB32);
	if (display.format != B_RGB32)
		return B_MEDIA_BAD_FORMAT;

	// Any nonzero width and line count is kept; only a zero is replaced.
	complete_field(display.line_width, wild_display.line_width, kDefaultLineWidth);
	complete_field(display.line_count, wild_display.line_count, kDefaultLineCount);

	// 4 * width in 64 bits: a huge width never matches a 32-bit row size.
	const uint64 row_bytes = uint64(display.line_width) * 4;
	// For a width of 0x40000001 the row is 0x100000004 bytes, the 32-bit default becomes 4, and
	// the comparison refuses it.
	complete_field(display.bytes_per_row, wild_display.bytes_per_row, uint32(row_bytes));
	if (display.bytes_per_row != row_bytes)
		return B_MEDIA_BAD_FORMAT;

	complete_field(display.pixel_offset, wild_display.pixel_offset, uint32(0));
	if (display.pixel_offset != 0)
		return B_MEDIA_BAD_FORMAT;
	complete_field(display.line_offset, wild_display.line_offset, uint32(0));
	if (display.line_offset != 0)
		return B_MEDIA_BAD_FORMAT;

	complete_field(video.field_rate, wild.field_rate, kDefaultFieldRate);

	complete_field(video.interlace, wild.interlace, uint32(1));
	if (video.interlace != 1)
		return B_MEDIA_BAD_FORMAT;

	complete_field(video.first_active, wild.first_active, uint32(0));
	if (video.first_active != 0)
		return B_MEDIA_BAD_FORMAT;

	// Lines count from 0, so 480 lines end at 479; line_count must already be completed here.
	const uint32 last_line = display.line_count - 1;
	complete_field(video.last_active, wild.last_active, last_line);
	if (video.last_active != last_line) {
		diag_printf("last_active problem: %d %d\n", int(video.last_active), int(last_line));
		return B_MEDIA_BAD_FORMAT;
	}

	complete_field(video.orientation, wild.orientation, uint32(B_VIDEO_TOP_LEFT_RIGHT));
	if (video.orientation != B_VIDEO_TOP_LEFT_RIGHT)
		return B_MEDIA_BAD_FORMAT;

	complete_field(video.pixel_width_aspect, wild.pixel_width_aspect, uint16(1));
	if (video.pixel_width_aspect != 1)
		return B_MEDIA_BAD_FORMAT;
	complete_field(video.pixel_height_aspect, wild.pixel_height_aspect, uint16(1));
	if (video.pixel_height_aspect != 1)
		return B_MEDIA_BAD_FORMAT;

	print_format_line("AcceptFormat OK!: %s\n", *format);
	return B_OK;
}

media_format wildcard_raw_video_format()
{
	media_format format;
	format.type = B_MEDIA_RAW_VIDEO;
	format.u.raw_video = media_raw_video_format::wildcard;
	return format;
}

// Opens only the video fields and keeps the type; format must not be null.
void reset_raw_video_block(media_format* format)
{
	format->u.raw_video = media_raw_video_format::wildcard;
}

size_t raw_video_frame_size(const media_format& format)
{
	const media_video_display_info& display = format.u.raw_video.display;
	// The first factor is widened so that the product is formed in size_t: 640 by 480 gives
	// 1228800 bytes, and an open size gives 0.
	return size_t(display.line_width) * display.line_count * 4;
}
