/*
 * Finds the first encoded video track, agrees on a decoded format that fits a new bitmap and reads
 * a frame straight into its memory. The caller owns the bitmap on success; on failure it is
 * deleted here.
 */
#include "media/desktop/ReadFirstPicture.h"

#include "platform/interface/Bitmap.h"
#include "platform/mediafile/MediaFile.h"
#include "platform/support/Diagnostics.h"

int32 ReadFirstPicture(const entry_ref* ref, BBitmap** bitmap)
{
	if (ref == nullptr || bitmap == nullptr)
		return 2;
	BMediaFile file(ref);
	if (file.InitCheck() != B_OK)
		return 2;
	int32 count = file.CountTracks();
	if (count <= 0)
		return 2;
	// Only the first video track is tried: if it cannot be decoded the result is 2, even when
	// another video track follows.
	for (int32 i = 0; i < count; i++) {
		BMediaTrack* track = file.TrackAt(i);
		if (track == nullptr) {
			diag_printf("cannot contruct BMediaTrack object\n");
			return 2;
		}
		media_format format;
		status_t status = track->EncodedFormat(&format);
		if (status != B_OK) {
			diag_printf("BMediaTrack::EncodedFormat error -- %s\n", strerror_status(status));
			return 2;
		}
		if (format.type != B_MEDIA_ENCODED_VIDEO)
			continue;
		uint32 width = format.u.encoded_video.output.display.line_width;
		uint32 height = format.u.encoded_video.output.display.line_count;
		// BRect edges are inclusive, so a width of 320 needs a right edge of 319.
		BBitmap* picture = new BBitmap(BRect(0, 0, float(width) - 1, float(height) - 1), B_RGB32);
		if (picture->InitCheck() != B_OK) {
			delete picture;
			return 2;
		}
		// Asks for the bitmap's own layout, including its row length, so that the decoder can
		// write into it directly.
		media_format decoded;
		decoded.type = B_MEDIA_RAW_VIDEO;
		decoded.u.raw_video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
		decoded.u.raw_video.display.format = picture->ColorSpace();
		decoded.u.raw_video.display.line_width = uint32(picture->PixelWidth());
		decoded.u.raw_video.display.line_count = uint32(picture->PixelHeight());
		decoded.u.raw_video.display.bytes_per_row = uint32(picture->BytesPerRow());
		status = track->DecodedFormat(&decoded);
		// DecodedFormat may answer with another format than the one asked for. A different size or
		// colour space would not match the bitmap's memory, so it counts as an error.
		if (status == B_OK && (decoded.u.raw_video.display.line_width != width
				|| decoded.u.raw_video.display.line_count != height
				|| decoded.u.raw_video.display.format != B_RGB32))
			status = B_MEDIA_BAD_FORMAT;
		if (status != B_OK) {
			diag_printf("error with BMediaTrack::DecodedFormat() -- %s\n", strerror_status(status));
			delete picture;
			return 2;
		}
		int64 frames = 0;
		status = track->ReadFrames(picture->Bits(), &frames);
		if (status != B_OK) {
			diag_printf("BMediaTrack::ReadFrames error -- %s\n", strerror_status(status));
			delete picture;
			return 2;
		}
		*bitmap = picture;
		return 0;
	}
	// Reached only when every track was examined and none was encoded video.
	return 1;
}
