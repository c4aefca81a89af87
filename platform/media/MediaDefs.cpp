/*
 * Compares, merges and prints media formats, and compares the handles that name nodes, sources and
 * destinations. A format is a type plus a union, and the type decides which block of the union may
 * be read, so the functions here look at the type before they touch a block. A field that is zero
 * counts as unset: SpecializeTo fills it, format_is_compatible lets it match anything, and
 * string_for_format prints most such fields as a star. In a negotiation, a caller can test two
 * formats for compatibility first and then specialize one from the other. operator== is stricter
 * and gives zero no special meaning.
 */
#include "platform/media/MediaDefs.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

// The empty braces zero every field, and zero is what fill and clash treat as unset. Assigning one
// of these therefore resets a whole block to "anything goes".
const media_video_display_info media_video_display_info::wildcard = {};
const media_raw_video_format media_raw_video_format::wildcard = {};
const media_encoded_video_format media_encoded_video_format::wildcard = {};
const media_raw_audio_format media_raw_audio_format::wildcard = {};
const media_encoded_audio_format media_encoded_audio_format::wildcard = {};

// The default constructors set ids and ports to -1, so 0 is not the null value for them.
const media_source media_source::null;
const media_destination media_destination::null;
const media_node media_node::null;

media_format::media_format()
{
	Clear();
}

void media_format::Clear()
{
	std::memset(static_cast<void*>(this), 0, sizeof(*this));
	// The memset leaves type at 0, which is B_MEDIA_UNKNOWN_TYPE, a real type. The wildcard type
	// is -1 and has to be stored afterwards.
	type = B_MEDIA_NO_TYPE;
}

// Encoded video answers from its output block. A result of 0 means either that the format is not
// video or that its width is still unset; IsVideo tells the two apart.
uint32 media_format::Width() const
{
	if (type == B_MEDIA_RAW_VIDEO)
		return u.raw_video.display.line_width;
	if (type == B_MEDIA_ENCODED_VIDEO)
		return u.encoded_video.output.display.line_width;
	return 0;
}

uint32 media_format::Height() const
{
	if (type == B_MEDIA_RAW_VIDEO)
		return u.raw_video.display.line_count;
	if (type == B_MEDIA_ENCODED_VIDEO)
		return u.encoded_video.output.display.line_count;
	return 0;
}

bool media_format::Matches(const media_format* other) const
{
	return other != nullptr && format_is_compatible(*this, *other);
}

namespace {

// Copies a value only into a field that still holds its type's zero, so a value already set wins.
// With 0 here and 640 in the other format the field becomes 640; with 320 here it stays 320. If
// both are zero it stays a wildcard.
template<typename T>
void fill(T& field, const T& from)
{
	if (field == T())
		field = from;
}

void specialize_display(media_video_display_info& d, const media_video_display_info& o)
{
	if (d.format == B_NO_COLOR_SPACE)
		d.format = o.format;
	fill(d.line_width, o.line_width);
	fill(d.line_count, o.line_count);
	fill(d.bytes_per_row, o.bytes_per_row);
	fill(d.pixel_offset, o.pixel_offset);
	fill(d.line_offset, o.line_offset);
	fill(d.flags, o.flags);
}

void specialize_raw_video(media_raw_video_format& v, const media_raw_video_format& o)
{
	fill(v.field_rate, o.field_rate);
	fill(v.interlace, o.interlace);
	fill(v.first_active, o.first_active);
	fill(v.last_active, o.last_active);
	fill(v.orientation, o.orientation);
	fill(v.pixel_width_aspect, o.pixel_width_aspect);
	fill(v.pixel_height_aspect, o.pixel_height_aspect);
	specialize_display(v.display, o.display);
}

void specialize_raw_audio(media_raw_audio_format& a, const media_raw_audio_format& o)
{
	fill(a.frame_rate, o.frame_rate);
	fill(a.channel_count, o.channel_count);
	fill(a.format, o.format);
	fill(a.byte_order, o.byte_order);
	fill(a.buffer_size, o.buffer_size);
}

// Both set and different.
template<typename T>
bool clash(const T& a, const T& b)
{
	// For line widths, 640 against 0 is no clash, 640 against 640 is none either, and 640 against
	// 320 is one.
	return a != T() && b != T() && a != b;
}

// The flags field is left out here, so displays that differ only in flags are still compatible,
// although operator== calls them different.
bool display_clash(const media_video_display_info& a, const media_video_display_info& b)
{
	return clash(uint32(a.format), uint32(b.format)) || clash(a.line_width, b.line_width)
		|| clash(a.line_count, b.line_count) || clash(a.bytes_per_row, b.bytes_per_row)
		|| clash(a.pixel_offset, b.pixel_offset) || clash(a.line_offset, b.line_offset);
}

bool raw_video_clash(const media_raw_video_format& a, const media_raw_video_format& b)
{
	return clash(a.field_rate, b.field_rate) || clash(a.interlace, b.interlace)
		|| clash(a.first_active, b.first_active) || clash(a.last_active, b.last_active)
		|| clash(a.orientation, b.orientation)
		|| clash(a.pixel_width_aspect, b.pixel_width_aspect)
		|| clash(a.pixel_height_aspect, b.pixel_height_aspect)
		|| display_clash(a.display, b.display);
}

bool raw_audio_clash(const media_raw_audio_format& a, const media_raw_audio_format& b)
{
	return clash(a.frame_rate, b.frame_rate) || clash(a.channel_count, b.channel_count)
		|| clash(a.format, b.format) || clash(a.byte_order, b.byte_order)
		|| clash(a.buffer_size, b.buffer_size);
}

}  // namespace

// Merges one way: this format changes and the other does not. Values set on both sides are kept as
// they are here even when they disagree, and nothing reports it, so call format_is_compatible
// first if a disagreement matters. A null argument or a different type leaves this format
// untouched.
void media_format::SpecializeTo(const media_format* other)
{
	if (other == nullptr)
		return;
	// The type has to be adopted before the comparison below, or an untyped format would return
	// unchanged. After Clear its union is all zero, so the fields handled for the new type are
	// then taken from the other format.
	if (type == B_MEDIA_NO_TYPE)
		type = other->type;
	if (type != other->type)
		return;
	switch (type) {
		case B_MEDIA_RAW_VIDEO:
			specialize_raw_video(u.raw_video, other->u.raw_video);
			break;
		case B_MEDIA_ENCODED_VIDEO:
			specialize_raw_video(u.encoded_video.output, other->u.encoded_video.output);
			fill(u.encoded_video.avg_bit_rate, other->u.encoded_video.avg_bit_rate);
			fill(u.encoded_video.max_bit_rate, other->u.encoded_video.max_bit_rate);
			if (u.encoded_video.encoding == media_encoded_video_format::B_ANY)
				u.encoded_video.encoding = other->u.encoded_video.encoding;
			fill(u.encoded_video.frame_size, other->u.encoded_video.frame_size);
			break;
		case B_MEDIA_RAW_AUDIO:
			specialize_raw_audio(u.raw_audio, other->u.raw_audio);
			break;
		case B_MEDIA_ENCODED_AUDIO:
			specialize_raw_audio(u.encoded_audio.output, other->u.encoded_audio.output);
			fill(u.encoded_audio.bit_rate, other->u.encoded_audio.bit_rate);
			fill(u.encoded_audio.frame_size, other->u.encoded_audio.frame_size);
			if (u.encoded_audio.encoding == media_encoded_audio_format::B_ANY)
				u.encoded_audio.encoding = other->u.encoded_audio.encoding;
			break;
		default:
			break;
	}
}

bool operator==(const media_video_display_info& a, const media_video_display_info& b)
{
	return a.format == b.format && a.line_width == b.line_width && a.line_count == b.line_count
		&& a.bytes_per_row == b.bytes_per_row && a.pixel_offset == b.pixel_offset
		&& a.line_offset == b.line_offset && a.flags == b.flags;
}

bool operator==(const media_raw_video_format& a, const media_raw_video_format& b)
{
	return a.field_rate == b.field_rate && a.interlace == b.interlace
		&& a.first_active == b.first_active && a.last_active == b.last_active
		&& a.orientation == b.orientation && a.pixel_width_aspect == b.pixel_width_aspect
		&& a.pixel_height_aspect == b.pixel_height_aspect && a.display == b.display;
}

// Exact comparison, in which a wildcard equals only another wildcard: widths 0 and 640 are
// compatible but not equal. Only the type and the union count; user data and the require and deny
// flags are not looked at.
bool operator==(const media_format& a, const media_format& b)
{
	if (a.type != b.type)
		return false;
	switch (a.type) {
		case B_MEDIA_RAW_VIDEO:
			return a.u.raw_video == b.u.raw_video;
		case B_MEDIA_ENCODED_VIDEO: {
			const media_encoded_video_format& x = a.u.encoded_video;
			const media_encoded_video_format& y = b.u.encoded_video;
			return x.output == y.output && x.avg_bit_rate == y.avg_bit_rate
				&& x.max_bit_rate == y.max_bit_rate && x.encoding == y.encoding
				&& x.frame_size == y.frame_size && x.forward_history == y.forward_history
				&& x.backward_history == y.backward_history;
		}
		case B_MEDIA_RAW_AUDIO: {
			const media_raw_audio_format& x = a.u.raw_audio;
			const media_raw_audio_format& y = b.u.raw_audio;
			return x.frame_rate == y.frame_rate && x.channel_count == y.channel_count
				&& x.format == y.format && x.byte_order == y.byte_order
				&& x.buffer_size == y.buffer_size;
		}
		default:
			// Types without a case above, encoded audio among them, are compared over all bytes of
			// the union, including bytes that no field of the type uses.
			return std::memcmp(&a.u, &b.u, sizeof(a.u)) == 0;
	}
}

// The test is symmetric but does not carry over from one pair to the next: a width of 0 is
// compatible with both 640 and 320, yet those two clash. After specializing a format, test it
// again before matching it with a third. For encoded formats the output block and the encoding
// decide; bit rates and frame sizes are not compared.
bool format_is_compatible(const media_format& a, const media_format& b)
{
	if (a.type != B_MEDIA_NO_TYPE && b.type != B_MEDIA_NO_TYPE && a.type != b.type)
		return false;
	media_type type = a.type != B_MEDIA_NO_TYPE ? a.type : b.type;
	if (a.type != b.type)
		return true;  // one side is a wildcard type: its blocks say nothing
	switch (type) {
		case B_MEDIA_RAW_VIDEO:
			return !raw_video_clash(a.u.raw_video, b.u.raw_video);
		case B_MEDIA_ENCODED_VIDEO:
			return !raw_video_clash(a.u.encoded_video.output, b.u.encoded_video.output)
				&& !clash(uint32(a.u.encoded_video.encoding), uint32(b.u.encoded_video.encoding));
		case B_MEDIA_RAW_AUDIO:
			return !raw_audio_clash(a.u.raw_audio, b.u.raw_audio);
		case B_MEDIA_ENCODED_AUDIO:
			return !raw_audio_clash(a.u.encoded_audio.output, b.u.encoded_audio.output)
				&& !clash(uint32(a.u.encoded_audio.encoding), uint32(b.u.encoded_audio.encoding));
		default:
			return true;
	}
}

namespace {

// Null stands for the wildcard, which describe_raw_video prints as a star.
const char* color_space_name(color_space space)
{
	switch (space) {
		case B_NO_COLOR_SPACE: return nullptr;
		case B_RGB32: return "RGB32";
		case B_RGBA32: return "RGBA32";
		case B_RGB24: return "RGB24";
		case B_RGB16: return "RGB16";
		case B_RGB15: return "RGB15";
		case B_RGBA15: return "RGBA15";
		case B_CMAP8: return "CMAP8";
		case B_GRAY8: return "GRAY8";
		case B_GRAY1: return "GRAY1";
		case B_RGB32_BIG: return "RGB32_BIG";
		case B_YCbCr422: return "YCbCr422";
		case B_YCbCr420: return "YCbCr420";
	}
	return "";
}

// Appends to a fixed buffer, always NUL-terminated, never past its end.
class TextOut {
public:
	// Writes the terminator at once, so size must be at least 1; string_for_format checks that
	// before it creates the object.
	TextOut(char* buf, size_t size) : fBuf(buf), fSize(size), fUsed(0) { fBuf[0] = '\0'; }

	void Add(const char* format, ...) __attribute__((format(printf, 2, 3)))
	{
		// Only the terminator's byte is left, so further text is dropped without notice.
		if (fUsed + 1 >= fSize)
			return;
		va_list args;
		va_start(args, format);
		int n = std::vsnprintf(fBuf + fUsed, fSize - fUsed, format, args);
		va_end(args);
		// vsnprintf returns the length the full text needs, not what it stored, so the count is
		// capped to keep fUsed on the terminator. With a size of 8, "raw video:" returns 10, fUsed
		// becomes 7, the buffer holds "raw vid", and later calls add nothing. A negative result is
		// an error and leaves fUsed alone.
		if (n > 0)
			fUsed = std::min(fSize - 1, fUsed + size_t(n));
	}

	// Prints a labelled value, with a star for 0, so a wildcard can't be mistaken for a real zero.
	void Number(const char* label, uint32 value)
	{
		if (value == 0)
			Add(" %s *", label);
		else
			Add(" %s %u", label, value);
	}

private:
	char* fBuf;
	size_t fSize;
	size_t fUsed;
};

// Each piece brings its own leading space, so it can follow any prefix. The result of
// raw_rgb32_format(640, 480, 30) reads " RGB32 640x480 30 fps bytes_per_row 2560 offsets 0,0
// interlace 1 active 0-479 orientation 1 aspect 1:1".
void describe_raw_video(TextOut& out, const media_raw_video_format& v)
{
	const char* space = color_space_name(v.display.format);
	if (space == nullptr)
		out.Add(" *");
	else if (*space == '\0')
		out.Add(" colorspace 0x%x", uint32(v.display.format));
	else
		out.Add(" %s", space);
	if (v.display.line_width == 0)
		out.Add(" *x");
	else
		out.Add(" %ux", v.display.line_width);
	if (v.display.line_count == 0)
		out.Add("*");
	else
		out.Add("%u", v.display.line_count);
	if (v.field_rate == 0)
		out.Add(" * fps");
	else
		out.Add(" %g fps", double(v.field_rate));
	out.Number("bytes_per_row", v.display.bytes_per_row);
	out.Add(" offsets %u,%u", v.display.pixel_offset, v.display.line_offset);
	out.Number("interlace", v.interlace);
	out.Add(" active %u-", v.first_active);
	if (v.last_active == 0)
		out.Add("*");
	else
		out.Add("%u", v.last_active);
	out.Number("orientation", v.orientation);
	// The star needs both halves unset; if just one is 0, the pair is printed with that 0 in it.
	if (v.pixel_width_aspect == 0 && v.pixel_height_aspect == 0)
		out.Add(" aspect *");
	else
		out.Add(" aspect %u:%u", v.pixel_width_aspect, v.pixel_height_aspect);
}

void describe_raw_audio(TextOut& out, const media_raw_audio_format& a)
{
	if (a.frame_rate == 0)
		out.Add(" * Hz");
	else
		out.Add(" %g Hz", double(a.frame_rate));
	out.Number("channels", a.channel_count);
	if (a.format == 0)
		out.Add(" format *");
	else
		out.Add(" format 0x%x", a.format);
	out.Number("buffer", uint32(a.buffer_size));
}

}  // namespace

// Returns false with the buffer untouched if there is no room at all. Text that was cut short
// still returns true, so the result tells whether the type was known, not whether the text is
// complete.
bool string_for_format(const media_format& format, char* buf, size_t size)
{
	if (buf == nullptr || size == 0)
		return false;
	TextOut out(buf, size);
	switch (format.type) {
		case B_MEDIA_NO_TYPE:
			out.Add("any media");
			return true;
		case B_MEDIA_RAW_VIDEO:
			out.Add("raw video:");
			describe_raw_video(out, format.u.raw_video);
			return true;
		case B_MEDIA_ENCODED_VIDEO:
			out.Add("encoded video:");
			if (format.u.encoded_video.encoding == media_encoded_video_format::B_ANY)
				out.Add(" encoding *");
			else
				out.Add(" encoding %u", uint32(format.u.encoded_video.encoding));
			describe_raw_video(out, format.u.encoded_video.output);
			return true;
		case B_MEDIA_RAW_AUDIO:
			out.Add("raw audio:");
			describe_raw_audio(out, format.u.raw_audio);
			return true;
		case B_MEDIA_ENCODED_AUDIO:
			out.Add("encoded audio:");
			describe_raw_audio(out, format.u.encoded_audio.output);
			return true;
		case B_MEDIA_UNKNOWN_TYPE: out.Add("unknown media"); return true;
		case B_MEDIA_VBL: out.Add("vbl"); return true;
		case B_MEDIA_TIMECODE: out.Add("timecode"); return true;
		case B_MEDIA_MIDI: out.Add("midi"); return true;
		case B_MEDIA_TEXT: out.Add("text"); return true;
		case B_MEDIA_HTML: out.Add("html"); return true;
		case B_MEDIA_MULTISTREAM: out.Add("multistream"); return true;
		case B_MEDIA_PARAMETERS: out.Add("parameters"); return true;
	}
	// Reached only by a type value without a case above; the number is still written for the
	// reader.
	out.Add("media type %d", int(format.type));
	return false;
}

bool operator==(const media_source& a, const media_source& b)
{
	return a.port == b.port && a.id == b.id;
}

bool operator!=(const media_source& a, const media_source& b)
{
	return !(a == b);
}

bool operator==(const media_destination& a, const media_destination& b)
{
	return a.port == b.port && a.id == b.id;
}

bool operator!=(const media_destination& a, const media_destination& b)
{
	return !(a == b);
}

// The kind bits count too, so two handles with the same node id and port differ if their kinds do.
bool operator==(const media_node& a, const media_node& b)
{
	return a.node == b.node && a.port == b.port && a.kind == b.kind;
}

bool operator!=(const media_node& a, const media_node& b)
{
	return !(a == b);
}

// For 640 x 480 this gives last_active 479, because lines are counted from 0, and bytes_per_row
// 2560, at 4 bytes a pixel with no padding. The fields left at 0, such as first_active and the
// offsets, still act as wildcards in fill and clash.
media_format raw_rgb32_format(uint32 width, uint32 height, float field_rate)
{
	media_format format;
	format.type = B_MEDIA_RAW_VIDEO;
	media_raw_video_format& video = format.u.raw_video;
	video = media_raw_video_format::wildcard;
	video.field_rate = field_rate;
	video.interlace = 1;
	video.first_active = 0;
	video.last_active = height - 1;
	video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
	video.pixel_width_aspect = 1;
	video.pixel_height_aspect = 1;
	video.display.format = B_RGB32;
	video.display.line_width = width;
	video.display.line_count = height;
	video.display.bytes_per_row = width * 4;
	return format;
}
