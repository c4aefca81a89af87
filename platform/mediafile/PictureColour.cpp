/*
 * Settles which YUV matrix and range a picture uses, for the scaler and the 4:2:0 conversions
 * alike. On the way in, source_colour weighs the tags of the frame and its stream. On the way out,
 * output_colour goes by size and pixel format alone, and tag_output_colour builds on it, so the
 * tags match pixels converted with that colour. exact_matrix then tells SlicedScale whether a
 * colour can bypass the scaler.
 */
#include "platform/mediafile/PictureColour.h"

#include <cstring>

namespace mediafile {

namespace {

bool is_rgb(AVPixelFormat format)
{
	// A format without a descriptor counts as not RGB.
	const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
	return desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_RGB) != 0;
}

// The JPEG formats are full range whatever the tags say.
bool is_jpeg_format(AVPixelFormat format)
{
	switch (format) {
		case AV_PIX_FMT_YUVJ420P:
		case AV_PIX_FMT_YUVJ422P:
		case AV_PIX_FMT_YUVJ444P:
		case AV_PIX_FMT_YUVJ440P:
		case AV_PIX_FMT_YUVJ411P:
			return true;
		default:
			return false;
	}
}

// A tag field as the number it holds: a damaged file can put any value in
// it, which is no value of the enum type.
template <typename Tag>
int tag_value(const Tag& field)
{
	static_assert(sizeof(Tag) == sizeof(int));
	int value;
	std::memcpy(&value, &field, sizeof value);
	return value;
}

// The scaler's coefficients for a tagged matrix; -1 when the tag says nothing.
int matrix_for_space(int space)
{
	switch (space) {
		case AVCOL_SPC_BT709: return SWS_CS_ITU709;
		case AVCOL_SPC_BT470BG:
		case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
		case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
		case AVCOL_SPC_FCC: return SWS_CS_FCC;
		case AVCOL_SPC_BT2020_NCL:
		case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
		default: return -1;
	}
}

}  // namespace

bool is_hd_size(int32 width, int32 height)
{
	// Either side is enough: 1280 x 534 and 960 x 720 are both HD, 1278 x 718 is not.
	return width >= 1280 || height >= 720;
}

// Either pointer may be null but not both: without a frame, the format and size come from `par`.
PictureColour source_colour(const AVFrame* frame, const AVCodecParameters* par)
{
	PictureColour colour;
	const AVPixelFormat format = AVPixelFormat(frame != nullptr ? frame->format : par->format);
	const int32 width = frame != nullptr ? frame->width : par->width;
	const int32 height = frame != nullptr ? frame->height : par->height;
	// Matrix and range fall back separately, so a frame tagged with a matrix alone still takes its
	// range from the stream.
	int matrix = frame != nullptr ? matrix_for_space(tag_value(frame->colorspace)) : -1;
	if (matrix < 0 && par != nullptr)
		matrix = matrix_for_space(tag_value(par->color_space));
	colour.matrix = matrix >= 0 ? matrix : is_hd_size(width, height) ? SWS_CS_ITU709 : SWS_CS_ITU601;
	int range = frame != nullptr ? tag_value(frame->color_range) : AVCOL_RANGE_UNSPECIFIED;
	if (range == AVCOL_RANGE_UNSPECIFIED && par != nullptr)
		range = tag_value(par->color_range);
	// The format outranks the tag: YUVJ420P tagged as limited still comes out full.
	colour.full = range == AVCOL_RANGE_JPEG || is_jpeg_format(format) || is_rgb(format);
	return colour;
}

PictureColour output_colour(int32 width, int32 height, AVPixelFormat format)
{
	PictureColour colour;
	colour.matrix = is_hd_size(width, height) ? SWS_CS_ITU709 : SWS_CS_ITU601;
	colour.full = is_jpeg_format(format) || is_rgb(format);
	return colour;
}

// The encoder's width, height and pix_fmt must be set before this call, since every tag derives
// from them.
void tag_output_colour(AVCodecContext* encoder)
{
	const bool hd = is_hd_size(encoder->width, encoder->height);
	const PictureColour colour = output_colour(encoder->width, encoder->height, encoder->pix_fmt);
	encoder->color_primaries = hd ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
	encoder->color_trc = hd ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
	encoder->colorspace = is_rgb(encoder->pix_fmt) ? AVCOL_SPC_RGB
		: hd ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
	encoder->color_range = colour.full ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
}

std::optional<YuvMatrix> exact_matrix(const PictureColour& colour)
{
	// Tested before the matrix, so full-range BT.709 gives none and goes through the scaler.
	if (colour.full)
		return std::nullopt;
	if (colour.matrix == SWS_CS_ITU601)
		return YuvMatrix::BT601;
	if (colour.matrix == SWS_CS_ITU709)
		return YuvMatrix::BT709;
	return std::nullopt;
}

}  // namespace mediafile
