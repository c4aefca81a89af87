// Scales and converts a picture in bands of output rows on the slice pool:
// one scaler context per band, each given the whole source and making its
// own rows, so the result is that of one context making them all. Pictures
// of a format with fewer chroma rows than rows (4:2:0), whose bands made
// that way come out differently at their edges, go to one context with
// slice threads of its own, which gives the pixels of one pass.
#pragma once

#include <vector>

#include "platform/mediafile/FFmpegSupport.h"
#include "platform/mediafile/PictureColour.h"

namespace mediafile {

class SlicedScale {
public:
	SlicedScale() = default;
	~SlicedScale();

	// Scales `src` (with its own buffers) into `dst` of dstW x dstH pixels
	// of `dstFormat` at `dstData` / `dstStride` (the first plane only: a
	// packed format), or into the planes of `dstFrame` when that is given.
	// B_MEDIA_BAD_FORMAT when no context takes the formats, B_BAD_DATA when
	// the scaler fails.
	status_t Scale(const AVFrame* src, AVFrame* dstFrame);
	// The matrix and range of the pictures scaled from here on (of YUV
	// ones; BT.601 limited range both until set). YUV to YUV keeps the
	// matrix and converts only the range.
	void SetColours(const PictureColour& src, const PictureColour& dst);
	status_t Scale(const AVFrame* src, uint8* dstData, int dstStride, int32 dstW, int32 dstH,
		AVPixelFormat dstFormat);

private:
	SlicedScale(const SlicedScale&) = delete;
	SlicedScale& operator=(const SlicedScale&) = delete;

	status_t scale(const AVFrame* src, AVFrame* dst);
	// `src` into `dst` by the threaded context, made anew when the sizes,
	// formats or thread count change; false when it cannot be.
	bool threaded(const AVFrame* src, AVFrame* dst, int32 threads);
	// Context `i` for the sizes and formats, with the colours applied.
	SwsContext* context(int32 i, const AVFrame* src, const AVFrame* dst);
	void applyColours(SwsContext* context) const;

	// What a context was made or told: sizes, formats, colours (and threads).
	struct Key {
		int values[11] = {};
		bool operator==(const Key& other) const;
	};
	Key keyFor(const AVFrame* src, const AVFrame* dst, int32 threads) const;

	PictureColour fSrcColour, fDstColour;
	std::vector<SwsContext*> fContexts;
	std::vector<Key> fKeys;
	SwsContext* fThreaded = nullptr;
	Key fThreadedKey;
};

// `frame` made to show `width` x `height` pixels of a packed `format` at
// `data` / `stride`, memory that the caller keeps: the frame's buffer
// frees nothing. Null when no memory is left.
AVFrame* wrap_packed_frame(uint8* data, int stride, int32 width, int32 height, AVPixelFormat format);

// The same for a planar `format` whose planes start at `planes` with rows
// `strides` apart, all within the `bytes` at `base`.
AVFrame* wrap_planar_frame(uint8* base, size_t bytes, uint8* const planes[4], const int strides[4],
	int32 width, int32 height, AVPixelFormat format);

// memcpy in bands on the slice pool.
void copy_in_bands(void* dst, const void* src, size_t bytes);

}  // namespace mediafile
