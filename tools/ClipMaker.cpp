#include "tools/ClipMaker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/mediafile/MediaFile.h"

static constexpr int kCells = 16;

static int32 band_height(int32 height)
{
	return height >= 64 ? height / 8 : std::max<int32>(height / 4, 1);
}

void draw_test_frame(uint32* pixels, int32 width, int32 height, int64 index)
{
	int32 band = band_height(height);
	int32 barX = int32((index * 4) % std::max<int32>(width, 1));
	int32 barW = std::max<int32>(width / 16, 1);
	for (int32 y = 0; y < height; y++) {
		uint32* row = pixels + size_t(y) * width;
		for (int32 x = 0; x < width; x++) {
			uint32 value;
			if (y < band) {
				int cell = int(int64(x) * kCells / width);
				bool bit = (index >> (kCells - 1 - cell)) & 1;
				value = bit ? 0xFFFFFFFFu : 0xFF000000u;
			} else if (x >= barX && x < barX + barW) {
				value = 0xFFFFFF00u;
			} else {
				uint32 r = uint32(x * 255 / std::max<int32>(width - 1, 1));
				uint32 g = uint32(y * 255 / std::max<int32>(height - 1, 1));
				uint32 b = uint32((index * 7) & 0xFF);
				value = 0xFF000000u | (r << 16) | (g << 8) | b;
			}
			row[x] = value;
		}
	}
}

int64 read_frame_number(const uint32* pixels, int32 width, int32 height)
{
	if (width < kCells || height < 4)
		return -1;
	int32 y = band_height(height) / 2;
	int64 number = 0;
	for (int cell = 0; cell < kCells; cell++) {
		int32 x = int32((int64(cell) * 2 + 1) * width / (kCells * 2));
		uint32 p = pixels[size_t(y) * width + x];
		uint32 luma = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
		if (luma > 96 && luma < 160)
			return -1;
		number = (number << 1) | (luma >= 160 ? 1 : 0);
	}
	return number;
}

int64 frame_shown_at(bigtime_t time, double fps)
{
	// The rate as num / den exactly.
	int64 num = std::llround(fps * 1000), den = 1000;
	if (std::fabs(fps * 1.001 - std::round(fps * 1.001)) < 1e-3) {
		num = std::llround(fps * 1.001) * 1000;
		den = 1001;
	}
	if (time < 0 || num <= 0)
		return 0;
	// Frame j starts at j * den / num s, in whole microseconds rounded down,
	// and counts from 2 µs before that (readers' and ticks' own rounding):
	// the last j with floor(j * den * 10^6 / num) <= time + 2.
	__int128 scaled = ((__int128(time) + 3) * num - 1) / (__int128(den) * 1000000);
	return int64(scaled);
}

status_t write_test_clip(const char* path, const ClipSpec& recipe)
{
	media_file_format fileFormat;
	status_t status = get_file_format_by_name(recipe.format.c_str(), &fileFormat);
	if (status != B_OK)
		return status;
	media_codec_info codec;
	status = get_encoder_by_name(recipe.codec.c_str(), &codec);
	if (status != B_OK)
		return status;
	entry_ref ref(path);
	BMediaFile file(&ref, &fileFormat, B_MEDIA_FILE_REPLACE_MODE);
	if ((status = file.InitCheck()) != B_OK)
		return status;
	media_format format = raw_rgb32_format(uint32(recipe.width), uint32(recipe.height), float(recipe.fps));
	format.u.raw_video.pixel_width_aspect = recipe.pixel_width_aspect;
	format.u.raw_video.pixel_height_aspect = recipe.pixel_height_aspect;
	BMediaTrack* track = file.CreateTrack(&format, &codec);
	if (track == nullptr)
		return B_MEDIA_BAD_FORMAT;
	if ((status = file.CommitHeader()) != B_OK)
		return status;
	std::vector<uint32> pixels(size_t(recipe.width) * recipe.height);
	for (int64 i = 0; i < recipe.frames; i++) {
		draw_test_frame(pixels.data(), recipe.width, recipe.height, i);
		if ((status = track->WriteFrames(pixels.data(), 1)) != B_OK)
			return status;
	}
	return file.CloseFile();
}
