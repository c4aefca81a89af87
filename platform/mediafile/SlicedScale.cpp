#include "platform/mediafile/SlicedScale.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/SlicePool.h"
#include "platform/mediafile/RgbToYuv.h"
#include "platform/mediafile/YuvToRgb.h"

namespace mediafile {

namespace {

// Output pixels a band should hold at least.
constexpr int64 kBandPixels = 65536;

void free_nothing(void*, uint8_t*) {}

// The scaler's flags for a conversion. YUV to RGB takes the accurate path:
// the fast one rounds coarsely, noise that costs an encoder a third more
// bits and time when the pictures go back to YUV.
int flags_for(AVPixelFormat src, AVPixelFormat dst)
{
	const AVPixFmtDescriptor* from = av_pix_fmt_desc_get(src);
	const AVPixFmtDescriptor* to = av_pix_fmt_desc_get(dst);
	if (from != nullptr && to != nullptr && !(from->flags & AV_PIX_FMT_FLAG_RGB)
		&& (to->flags & AV_PIX_FMT_FLAG_RGB))
		return SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;
	return SWS_BICUBIC;
}

}  // namespace

AVFrame* wrap_packed_frame(uint8* data, int stride, int32 width, int32 height, AVPixelFormat format)
{
	AVFrame* frame = av_frame_alloc();
	if (frame == nullptr)
		return nullptr;
	frame->buf[0] = av_buffer_create(data, size_t(stride) * height, free_nothing, nullptr, 0);
	if (frame->buf[0] == nullptr) {
		av_frame_free(&frame);
		return nullptr;
	}
	frame->data[0] = data;
	frame->linesize[0] = stride;
	frame->width = width;
	frame->height = height;
	frame->format = format;
	return frame;
}

AVFrame* wrap_planar_frame(uint8* base, size_t bytes, uint8* const planes[4], const int strides[4],
	int32 width, int32 height, AVPixelFormat format)
{
	AVFrame* frame = av_frame_alloc();
	if (frame == nullptr)
		return nullptr;
	frame->buf[0] = av_buffer_create(base, bytes, free_nothing, nullptr, 0);
	if (frame->buf[0] == nullptr) {
		av_frame_free(&frame);
		return nullptr;
	}
	for (int i = 0; i < 4; i++) {
		frame->data[i] = planes[i];
		frame->linesize[i] = strides[i];
	}
	frame->width = width;
	frame->height = height;
	frame->format = format;
	return frame;
}

SlicedScale::~SlicedScale()
{
	for (SwsContext* context : fContexts)
		sws_freeContext(context);
	sws_freeContext(fThreaded);
}

bool SlicedScale::Key::operator==(const Key& other) const
{
	return memcmp(values, other.values, sizeof values) == 0;
}

SlicedScale::Key SlicedScale::keyFor(const AVFrame* src, const AVFrame* dst, int32 threads) const
{
	return Key{{src->width, src->height, src->format, dst->width, dst->height, dst->format,
		fSrcColour.matrix, fSrcColour.full, fDstColour.matrix, fDstColour.full, int(threads)}};
}

void SlicedScale::SetColours(const PictureColour& src, const PictureColour& dst)
{
	fSrcColour = src;
	fDstColour = dst;
}

void SlicedScale::applyColours(SwsContext* context) const
{
	sws_setColorspaceDetails(context, sws_getCoefficients(fSrcColour.matrix), fSrcColour.full,
		sws_getCoefficients(fDstColour.matrix), fDstColour.full, 0, 1 << 16, 1 << 16);
}

SwsContext* SlicedScale::context(int32 i, const AVFrame* src, const AVFrame* dst)
{
	SwsContext*& slot = fContexts[size_t(i)];
	const Key key = keyFor(src, dst, 0);
	if (slot != nullptr && fKeys[size_t(i)] == key)
		return slot;
	sws_freeContext(slot);
	slot = sws_getContext(src->width, src->height, AVPixelFormat(src->format), dst->width,
		dst->height, AVPixelFormat(dst->format),
		flags_for(AVPixelFormat(src->format), AVPixelFormat(dst->format)), nullptr, nullptr, nullptr);
	if (slot != nullptr)
		applyColours(slot);
	fKeys[size_t(i)] = key;
	return slot;
}

status_t SlicedScale::Scale(const AVFrame* src, AVFrame* dstFrame)
{
	return scale(src, dstFrame);
}

status_t SlicedScale::Scale(const AVFrame* src, uint8* dstData, int dstStride, int32 dstW,
	int32 dstH, AVPixelFormat dstFormat)
{
	AVFrame* dst = wrap_packed_frame(dstData, dstStride, dstW, dstH, dstFormat);
	if (dst == nullptr)
		return B_NO_MEMORY;
	const status_t status = scale(src, dst);
	av_frame_free(&dst);
	return status;
}

status_t SlicedScale::scale(const AVFrame* src, AVFrame* dst)
{
	SlicePool& pool = SlicePool::Shared();
	// The decoders' 4:2:0 to B_RGB32 and B_RGB32 to the encoders' 4:2:0 at
	// the same size: our own conversions, one the inverse of the other, in
	// bands of whole chroma rows.
	const std::optional<YuvMatrix> srcMatrix = exact_matrix(fSrcColour);
	const std::optional<YuvMatrix> dstMatrix = exact_matrix(fDstColour);
	const bool toRgb = src->format == AV_PIX_FMT_YUV420P && dst->format == AV_PIX_FMT_BGRA
		&& srcMatrix.has_value();
	const bool toYuv = src->format == AV_PIX_FMT_BGRA && dst->format == AV_PIX_FMT_YUV420P
		&& dstMatrix.has_value();
	if ((toRgb || toYuv) && src->width == dst->width && src->height == dst->height) {
		const int64 pairs = (int64(dst->height) + 1) / 2;
		const int32 bands = pool.SlicesFor(uint64(pairs),
			uint64(std::max<int64>(kBandPixels / std::max(2 * dst->width, 1), 1)));
		pool.Run(bands, [&](int32 i) {
			const int32 first = int32(pairs * i / bands) * 2;
			const int32 end = std::min(int32(pairs * (i + 1) / bands) * 2, dst->height);
			if (toRgb)
				yuv420_to_rgb32_rows(src->data[0], src->linesize[0], src->data[1],
					src->linesize[1], src->data[2], src->linesize[2], dst->width, first, end,
					dst->data[0], dst->linesize[0], *srcMatrix);
			else
				rgb32_to_yuv420_rows(src->data[0], src->linesize[0], dst->width, first, end,
					dst->data[0], dst->linesize[0], dst->data[1], dst->linesize[1], dst->data[2],
					dst->linesize[2], *dstMatrix);
		});
		return B_OK;
	}
	// A row of output costs its own pixels and its share of the source's:
	// a picture shrunk to a few rows is still the whole source's work.
	const int64 rows = std::max(dst->height, 1);
	const int64 perRow = std::max<int64>((int64(src->width) * src->height
		+ int64(dst->width) * dst->height) / rows, 1);
	int32 bands = pool.SlicesFor(uint64(rows), uint64((kBandPixels + perRow - 1) / perRow));
	if (fContexts.size() < size_t(bands)) {
		fContexts.resize(size_t(bands), nullptr);
		fKeys.resize(size_t(bands));
	}
	if (context(0, src, dst) == nullptr)
		return B_MEDIA_BAD_FORMAT;
	// Bands start at rows the scaler can begin a slice at.
	const int alignment = std::max(sws_receive_slice_alignment(fContexts[0]), 1u);
	const int64 groups = (int64(dst->height) + alignment - 1) / alignment;
	bands = int32(std::min<int64>(bands, groups));
	auto whole = [&] {
		return sws_scale(fContexts[0], src->data, src->linesize, 0, src->height, dst->data,
			dst->linesize) <= 0 ? B_BAD_DATA : B_OK;
	};
	// Bands of a format with fewer chroma rows than rows do not give the
	// pixels of one pass (the chroma rows at the band edges come out
	// differently), and the scaler refuses a last band of a height that is
	// not a multiple of the alignment: such pictures go in one pass.
	const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(AVPixelFormat(dst->format));
	if (bands <= 1 || format == nullptr)
		return whole();
	// The scaler's own threads are the library's: under ThreadSanitizer,
	// which cannot see their synchronisation, such pictures go in one pass.
	if (format->log2_chroma_h != 0 || dst->height % alignment != 0)
		return kCodecThreads != 1 && threaded(src, dst, bands) ? B_OK : whole();
	for (int32 i = 1; i < bands; i++)
		if (context(i, src, dst) == nullptr)
			return B_MEDIA_BAD_FORMAT;
	std::vector<int> failed(size_t(bands), 0);
	pool.Run(bands, [&](int32 i) {
		const int first = int(groups * i / bands) * alignment;
		const int end = std::min(int(groups * (i + 1) / bands) * alignment, dst->height);
		SwsContext* c = fContexts[size_t(i)];
		int err = sws_frame_start(c, dst, src);
		if (err >= 0)
			err = sws_send_slice(c, 0, unsigned(src->height));
		if (err >= 0)
			err = sws_receive_slice(c, unsigned(first), unsigned(end - first));
		sws_frame_end(c);
		failed[size_t(i)] = err < 0;
	});
	// A band the scaler refused: the whole picture in one pass instead.
	if (std::find(failed.begin(), failed.end(), 1) != failed.end())
		return whole();
	return B_OK;
}

bool SlicedScale::threaded(const AVFrame* src, AVFrame* dst, int32 threads)
{
	const Key key = keyFor(src, dst, threads);
	if (fThreaded == nullptr || !(key == fThreadedKey)) {
		sws_freeContext(fThreaded);
		fThreadedKey = key;
		fThreaded = sws_alloc_context();
		if (fThreaded == nullptr)
			return false;
		av_opt_set_int(fThreaded, "srcw", src->width, 0);
		av_opt_set_int(fThreaded, "srch", src->height, 0);
		av_opt_set_int(fThreaded, "src_format", src->format, 0);
		av_opt_set_int(fThreaded, "dstw", dst->width, 0);
		av_opt_set_int(fThreaded, "dsth", dst->height, 0);
		av_opt_set_int(fThreaded, "dst_format", dst->format, 0);
		av_opt_set_int(fThreaded, "sws_flags",
			flags_for(AVPixelFormat(src->format), AVPixelFormat(dst->format)), 0);
		av_opt_set_int(fThreaded, "threads", threads, 0);
		if (sws_init_context(fThreaded, nullptr, nullptr) < 0) {
			sws_freeContext(fThreaded);
			fThreaded = nullptr;
			return false;
		}
		applyColours(fThreaded);
	}
	return sws_scale_frame(fThreaded, dst, src) >= 0;
}

void copy_in_bands(void* dst, const void* src, size_t bytes)
{
	constexpr size_t kBandBytes = 1 << 20;
	const int32 bands = SlicePool::Shared().SlicesFor(bytes, kBandBytes);
	SlicePool::Shared().Run(bands, [&](int32 i) {
		const size_t first = bytes * size_t(i) / size_t(bands);
		const size_t end = bytes * size_t(i + 1) / size_t(bands);
		memcpy(static_cast<uint8*>(dst) + first, static_cast<const uint8*>(src) + first, end - first);
	});
}

}  // namespace mediafile
