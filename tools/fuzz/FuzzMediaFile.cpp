// libFuzzer target: opens a movie file made of the given bytes and decodes
// its first frames, as the clip bin and the file reader would.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mediafile/MediaFile.h"

namespace {

// Keeps the fuzzer's own runs quick; bigger pictures are refused elsewhere.
constexpr int64 kMaxFuzzPixels = 2048 * 2048;

int memory_file()
{
	static int fd = memfd_create("kestrel-fuzz", 0);
	return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	int fd = memory_file();
	if (fd < 0 || ftruncate(fd, 0) != 0)
		return 0;
	if (size > 0 && pwrite(fd, data, size, 0) != ssize_t(size))
		return 0;
	std::string path = "/proc/self/fd/" + std::to_string(fd);
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	if (file.InitCheck() != B_OK)
		return 0;
	for (int32 i = 0; i < file.CountTracks(); i++) {
		BMediaTrack* track = file.TrackAt(i);
		media_format format;
		if (track == nullptr || track->EncodedFormat(&format) != B_OK)
			continue;
		track->CountFrames();
		track->Duration();
		if (format.type != B_MEDIA_ENCODED_VIDEO)
			continue;
		if (track->DecodedFormat(&format) != B_OK)
			continue;
		int64 width = format.u.raw_video.display.line_width;
		int64 height = format.u.raw_video.display.line_count;
		if (width * height > kMaxFuzzPixels)
			continue;
		std::vector<uint32_t> frame(size_t(width * height));
		int64 count;
		for (int n = 0; n < 3; n++) {
			if (track->ReadFrames(frame.data(), &count) != B_OK)
				break;
		}
		track->ReadFrameAt(500000, frame.data());
		bigtime_t time = 0;
		if (track->SeekToTime(&time) == B_OK)
			track->ReadFrames(frame.data(), &count);
		break;
	}
	return 0;
}
