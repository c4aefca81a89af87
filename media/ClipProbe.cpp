/*
 * Gathers what can be learnt of a clip from one opening of its file. probe_clip fills the facts
 * from the stamp, the length, the sound and the first encoded video track, then hands the same
 * open file to read_first_picture, which decodes a single frame. The two walk the tracks
 * separately and treat a bad track differently.
 */
#include "media/ClipProbe.h"

#include <cmath>

#include "media/MediaDuration.h"
#include "platform/mediafile/MediaFile.h"
#include "platform/support/Diagnostics.h"

namespace {
// Bounds the pixel buffer made from a header's figures: 16384 by 16384 at four bytes a pixel is
// already 1 GiB.
constexpr uint32 kLargestSide = 16384;
}

// Settles on the first encoded video track. A failure on it, or on a track before it, ends the
// search with 2, and no later track is tried.
int32 read_first_picture(BMediaFile& file, clip_picture* picture)
{
	if (file.InitCheck() != B_OK)
		return 2;
	int32 count = file.CountTracks();
	if (count <= 0)
		return 2;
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
		// A side no decoder makes: a damaged header, not a picture to hold.
		if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide)
			return 2;
		media_format decoded;
		decoded.type = B_MEDIA_RAW_VIDEO;
		decoded.u.raw_video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
		decoded.u.raw_video.display.format = B_RGB32;
		decoded.u.raw_video.display.line_width = width;
		decoded.u.raw_video.display.line_count = height;
		decoded.u.raw_video.display.bytes_per_row = width * 4;
		status = track->DecodedFormat(&decoded);
		// The decoder may answer with another format than the one asked for. The buffer below
		// holds exactly width by height 32-bit pixels, so a different size or colour space has to
		// end here, before ReadFrames fills it.
		if (status == B_OK && (decoded.u.raw_video.display.line_width != width
				|| decoded.u.raw_video.display.line_count != height
				|| decoded.u.raw_video.display.format != B_RGB32))
			status = B_MEDIA_BAD_FORMAT;
		if (status != B_OK) {
			diag_printf("error with BMediaTrack::DecodedFormat() -- %s\n", strerror_status(status));
			return 2;
		}
		std::vector<uint32> pixels(size_t(width) * height, 0);
		int64 frames = 0;
		status = track->ReadFrames(pixels.data(), &frames);
		if (status != B_OK) {
			diag_printf("BMediaTrack::ReadFrames error -- %s\n", strerror_status(status));
			return 2;
		}
		picture->width = int32(width);
		picture->height = int32(height);
		picture->pixels = std::move(pixels);
		return 0;
	}
	return 1;
}

// Only the width is stretched: 720 by 576 with a pixel aspect of 16:15 gives 768 by 576. The
// picture from read_first_picture keeps the unstretched 720.
void video_display_size(const media_raw_video_format& video, int32* width, int32* height)
{
	// An aspect with either part at zero counts as square pixels, which also avoids a division by
	// zero.
	double aspect = video.pixel_width_aspect > 0 && video.pixel_height_aspect > 0
		? double(video.pixel_width_aspect) / video.pixel_height_aspect : 1.0;
	*width = int32(std::lround(video.display.line_width * aspect));
	*height = int32(video.display.line_count);
}

void probe_clip(const entry_ref& ref, clip_probe* probe)
{
	*probe = clip_probe();
	clip_facts& facts = probe->facts;
	// The stamp first: a file changed while it is read is read again later.
	file_stamp(ref.path(), &facts.file_size, &facts.file_time);
	BMediaFile file(&ref);
	if (file.InitCheck() != B_OK || file.CountTracks() <= 0)
		return;
	facts.opens = true;
	facts.has_length = media_duration(file, &facts.length) == B_OK;
	facts.has_sound = media_has_sound(file);
	// A track that is missing or gives no format is passed over here, while read_first_picture
	// gives up on it, so has_video can be true with first_picture at 2.
	for (int32 t = 0; t < file.CountTracks() && !facts.has_video; t++) {
		BMediaTrack* track = file.TrackAt(t);
		media_format format;
		if (track == nullptr || track->EncodedFormat(&format) != B_OK
			|| format.type != B_MEDIA_ENCODED_VIDEO)
			continue;
		facts.has_video = true;
		video_display_size(format.u.encoded_video.output, &facts.width, &facts.height);
		facts.frame_rate = format.u.encoded_video.output.field_rate;
	}
	// Decoding starts from the first frame: the tracks were only looked at.
	probe->first_picture = read_first_picture(file, &probe->picture);
	facts.picture_decoded = probe->first_picture == 0;
}
