/*
 * Draws numbered test pictures, computes a matching test sound and writes both into a movie file.
 * write_test_clip looks up the format and encoders, creates the tracks, commits the header, then
 * draws each frame and writes it, followed by the sound up to that frame's end. Pictures and
 * samples depend only on the recipe and an index, so a checker can compute what any position
 * should hold. frame_shown_at ties the two together: it picks the frames drawn white for beeps.
 */
#include "tools/ClipMaker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/mediafile/MediaFile.h"

static constexpr int kCells = 16;

// Both the drawing and the reading side take the band from here, so they agree on where the number
// is. A height of 240 gives 30 rows; small pictures use a quarter instead, so 32 gives 8, and
// there is at least one row.
static int32 band_height(int32 height)
{
	return height >= 64 ? height / 8 : std::max<int32>(height / 4, 1);
}

void draw_test_frame(uint32* pixels, int32 width, int32 height, int64 index)
{
	int32 band = band_height(height);
	// The bar moves 4 pixels a frame and wraps at the right edge: at width 320 it is back at 0 on
	// frame 80.
	int32 barX = int32((index * 4) % std::max<int32>(width, 1));
	int32 barW = std::max<int32>(width / 16, 1);
	for (int32 y = 0; y < height; y++) {
		uint32* row = pixels + size_t(y) * width;
		for (int32 x = 0; x < width; x++) {
			uint32 value;
			if (y < band) {
				// The highest bit is leftmost. At width 320 a cell is 20 pixels wide, so x = 45
				// falls in cell 2 and shows bit 13. Only the low 16 bits are drawn, so frame 65536
				// looks like frame 0 here.
				int cell = int(int64(x) * kCells / width);
				bool bit = (index >> (kCells - 1 - cell)) & 1;
				value = bit ? 0xFFFFFFFFu : 0xFF000000u;
			} else if (x >= barX && x < barX + barW) {
				value = 0xFFFFFF00u;
			} else {
				// The divisor is at least 1, which keeps a picture one pixel wide or high from
				// dividing by zero.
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
		// Samples the middle of each cell, away from edges that coding blurs: at width 320, cell 0
		// is read at x = 10 and cell 1 at x = 30.
		int32 x = int32((int64(cell) * 2 + 1) * width / (kCells * 2));
		uint32 p = pixels[size_t(y) * width + x];
		uint32 luma = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
		// A grey from 97 to 159 is neither black nor white, and one such cell rejects the whole
		// number. An all-white flash frame passes and reads as 65535.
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
	// 29.97 * 1.001 is 29.99997, close enough to 30 to become 30000/1001; 25 gives 25.025 and
	// stays 25000/1000.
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
	// At 25 fps, time 39997 gives 999999999 / 10^9 = 0 and 39998 gives frame 1, two microseconds
	// before its nominal start at 40000. The 128-bit product keeps long times from overflowing.
	return int64(scaled);
}

float test_sound_sample(const ClipSpec& recipe, int64 index)
{
	const double rate = recipe.sample_rate;
	const double t = double(index) / rate;
	double value = recipe.tone_level * std::sin(2 * M_PI * recipe.tone_hz * t);
	for (bigtime_t beep : recipe.beeps) {
		// The beep's first sample is the first at or after its time.
		const int64 first = (int64(beep) * recipe.sample_rate + 999999) / 1000000;
		// 20000 µs at 48000 Hz is 960 samples. Overlapping beeps add up, and the sum is not
		// clamped.
		const int64 length = int64(recipe.beep_length) * recipe.sample_rate / 1000000;
		if (index >= first && index < first + length)
			value += recipe.beep_level * std::cos(2 * M_PI * recipe.beep_hz * double(index - first) / rate);
	}
	return float(value);
}

// Whether frame `index` of `recipe` shows the start of a beep.
static bool is_flash(const ClipSpec& recipe, int64 index)
{
	for (bigtime_t beep : recipe.beeps) {
		if (frame_shown_at(beep, recipe.fps) == index)
			return true;
	}
	return false;
}

// Writes samples [*written, end) of the recipe's sound.
static status_t write_sound(BMediaTrack* track, const ClipSpec& recipe, int64* written, int64 end)
{
	std::vector<float> planes;
	while (*written < end) {
		// Sends at most 4096 samples per channel at a time. The channels lie one after another,
		// each `count` long, so a shorter last block also moves where the second channel starts.
		const int32 count = int32(std::min<int64>(end - *written, 4096));
		planes.resize(size_t(count) * recipe.channels);
		for (int32 i = 0; i < count; i++) {
			const float v = test_sound_sample(recipe, *written + i);
			for (int32 c = 0; c < recipe.channels; c++)
				planes[size_t(c) * count + i] = v;
		}
		status_t status = track->WriteFrames(planes.data(), count);
		if (status != B_OK)
			return status;
		*written += count;
	}
	return B_OK;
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
	BMediaTrack* track = nullptr;
	// Tracks have to exist before CommitHeader, and frames are written only after it.
	if (!recipe.no_picture) {
		track = file.CreateTrack(&format, &codec);
		if (track == nullptr)
			return B_MEDIA_BAD_FORMAT;
	}
	BMediaTrack* sound = nullptr;
	int64 soundSamples = 0;
	if (recipe.sample_rate > 0) {
		media_codec_info audioCodec;
		if ((status = get_encoder_by_name(recipe.audio_codec.c_str(), &audioCodec)) != B_OK)
			return status;
		media_format audio;
		audio.type = B_MEDIA_RAW_AUDIO;
		audio.u.raw_audio.frame_rate = float(recipe.sample_rate);
		audio.u.raw_audio.channel_count = uint32(recipe.channels);
		audio.u.raw_audio.format = media_raw_audio_format::B_AUDIO_FLOAT;
		sound = file.CreateTrack(&audio, &audioCodec);
		if (sound == nullptr)
			return file.TrackError() != B_OK ? file.TrackError() : B_MEDIA_BAD_FORMAT;
		const bigtime_t length = recipe.sound_length >= 0 ? recipe.sound_length
			: bigtime_t(std::llround(recipe.frames * 1e6 / recipe.fps));
		// 25 frames at 25 fps last 1000000 µs, which is 48000 samples at 48000 Hz.
		soundSamples = int64(length) * recipe.sample_rate / 1000000;
	}
	if ((status = file.CommitHeader()) != B_OK)
		return status;
	std::vector<uint32> pixels(size_t(recipe.width) * recipe.height);
	int64 written = 0;
	for (int64 i = 0; track != nullptr && i < recipe.frames; i++) {
		draw_test_frame(pixels.data(), recipe.width, recipe.height, i);
		if (is_flash(recipe, i))
			std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
		if ((status = track->WriteFrames(pixels.data(), 1)) != B_OK)
			return status;
		// The sound goes with the picture, so that the file interleaves.
		const int64 upTo = std::min<int64>(soundSamples,
			int64(std::llround((i + 1) * recipe.sample_rate / recipe.fps)));
		if (sound != nullptr && (status = write_sound(sound, recipe, &written, upTo)) != B_OK)
			return status;
	}
	// Writes what the picture loop left over: the tail of a sound longer than the picture, or all
	// of it when there is no picture track.
	if (sound != nullptr && (status = write_sound(sound, recipe, &written, soundSamples)) != B_OK)
		return status;
	// Closing can fail too, so its status is the result of the whole write.
	return file.CloseFile();
}
