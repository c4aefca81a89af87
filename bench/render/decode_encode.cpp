// kestrel-decode-encode IN [OUT [WxH]]: decodes every frame of IN's video
// track to WxH (320x240 when not given) and encodes it as a WxH H.264 movie,
// with nothing in between: the work a render of one clip cannot avoid. The
// frames go the way a render's reader hands them to its writer: B_RGB32
// (converted and fitted in one pass), or 4:2:0 planes where the clip and the
// encoder take them, lent to the encoder from a few frames of memory.
// Without OUT it only decodes.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/mediafile/MediaFile.h"
#include "platform/mediafile/MediaTrack.h"

int
main(int argc, char** argv)
{
	unsigned outWidth = 320, outHeight = 240;
	if (argc < 2 || argc > 4
		|| (argc == 4 && (sscanf(argv[3], "%ux%u", &outWidth, &outHeight) != 2 || outWidth == 0
			|| outHeight == 0))) {
		fprintf(stderr, "usage: kestrel-decode-encode IN [OUT [WxH]]\n");
		return 2;
	}
	entry_ref inRef(argv[1]), outRef(argc >= 3 ? argv[2] : "");
	BMediaFile in(&inRef);
	if (in.InitCheck() != B_OK) {
		fprintf(stderr, "cannot open %s\n", argv[1]);
		return 1;
	}
	BMediaTrack* track = nullptr;
	media_format format;
	for (int32 i = 0; i < in.CountTracks() && track == nullptr; i++) {
		BMediaTrack* t = in.TrackAt(i);
		if (t != nullptr && t->EncodedFormat(&format) == B_OK && format.type == B_MEDIA_ENCODED_VIDEO)
			track = t;
	}
	if (track == nullptr)
		return 1;
	media_format decoded;
	decoded.type = B_MEDIA_RAW_VIDEO;
	decoded.u.raw_video = media_raw_video_format::wildcard;
	const bool planar = argc >= 3 && track->DecodesYCbCr420(int32(outWidth), int32(outHeight));
	decoded.u.raw_video.display.format = planar ? B_YCbCr420 : B_RGB32;
	decoded.u.raw_video.display.line_width = outWidth;
	decoded.u.raw_video.display.line_count = outHeight;
	track->DecodedFormat(&decoded);
	uint32 width = decoded.u.raw_video.display.line_width;
	uint32 height = decoded.u.raw_video.display.line_count;

	std::vector<uint32> pixels(static_cast<size_t>(width) * height);
	if (argc == 2) {
		int64 count = 1;
		while (track->ReadFrames(pixels.data(), &count) == B_OK && count == 1)
			;
		return 0;
	}

	media_file_format fileFormat;
	media_codec_info codec;
	get_file_format_by_name("mp4", &fileFormat);
	get_encoder_by_name("libx264", &codec);
	BMediaFile out(&outRef, &fileFormat, B_MEDIA_FILE_REPLACE_MODE);
	media_format raw = decoded;
	raw.u.raw_video.field_rate = 29.97f;
	raw.u.raw_video.display.line_width = width;
	raw.u.raw_video.display.line_count = height;
	raw.u.raw_video.display.format = B_RGB32;
	raw.u.raw_video.display.bytes_per_row = width * 4;
	BMediaTrack* written = out.InitCheck() == B_OK ? out.CreateTrack(&raw, &codec) : nullptr;
	if (written == nullptr) {
		fprintf(stderr, "cannot create %s\n", argv[2]);
		return 1;
	}
	out.CommitHeader();
	if (planar && written->TakesYCbCr420()) {
		// As many frames as a render keeps in flight: three asked ahead and
		// the one written, and those the encoder's thread holds.
		constexpr int kFrames = 8;
		std::vector<std::vector<uint8>> frames(kFrames,
			std::vector<uint8>(ycbcr420_bytes(int32(width), int32(height))));
		std::mutex lock;
		std::condition_variable back;
		std::vector<bool> lent(kFrames, false);
		for (int next = 0;; next = (next + 1) % kFrames) {
			{
				std::unique_lock<std::mutex> guard(lock);
				back.wait(guard, [&] { return !lent[next]; });
				lent[next] = true;
			}
			int64 count = 1;
			if (track->ReadFrames(frames[next].data(), &count) != B_OK || count != 1)
				break;
			written->WriteYCbCr420Frame(frames[next].data(), 0, [&, next] {
				std::lock_guard<std::mutex> guard(lock);
				lent[next] = false;
				back.notify_all();
			});
		}
		out.CloseFile();
		return 0;
	}
	while (true) {
		int64 count = 1;
		if (track->ReadFrames(pixels.data(), &count) != B_OK || count != 1)
			break;
		written->WriteFrames(pixels.data(), 1);
	}
	out.CloseFile();
	return 0;
}
