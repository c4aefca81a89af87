// Sample clips with moving, numbered test patterns, written with our own
// movie file writer. Used by kestrel-make-clip, the tests and the benchmarks.
#pragma once

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

struct ClipSpec {
	int32 width = 320;
	int32 height = 240;
	double fps = 25.0;
	int64 frames = 25;
	std::string format = "mp4";     // container short name
	std::string codec = "libx264";  // encoder short name
	uint16 pixel_width_aspect = 1;
	uint16 pixel_height_aspect = 1;

	// Sound, when sample_rate is not 0: a steady tone at tone_level (0 for
	// silence) with beeps of beep_level and beep_length at the beep times
	// (µs), each starting at full level on its first sample; the frames
	// showing a beep's start are drawn white (a flash). The sound lasts as
	// long as the picture unless sound_length (µs) says otherwise.
	int32 sample_rate = 0;
	int32 channels = 2;
	std::string audio_codec = "aac";
	double tone_hz = 440.0;
	float tone_level = 0.0f;
	std::vector<bigtime_t> beeps;
	bigtime_t beep_length = 20000;
	float beep_level = 0.5f;
	double beep_hz = 1000.0;
	bigtime_t sound_length = -1;
	// Without a picture track (a sound-only file, such as music).
	bool no_picture = false;
};

// Sample `index` of the clip's sound (every channel carries the same).
float test_sound_sample(const ClipSpec& recipe, int64 index);

// Draws frame `index` of the test pattern into `pixels` (B_RGB32, rows of
// 4 x width bytes): a gradient, a bar that moves one step per frame and, in
// the top band, the frame number in 16 black or white cells.
void draw_test_frame(uint32* pixels, int32 width, int32 height, int64 index);

// Reads the frame number back from a picture of the pattern (it survives
// lossy coding at sizes of 64 x 32 and above); -1 when it cannot be read.
int64 read_frame_number(const uint32* pixels, int32 width, int32 height);

// The frame of a clip at `fps` (23.976, 29.97 and 59.94 taken as N/1.001)
// that is on screen at media time `time`: the last one that starts at or
// before it (within the microsecond rounding of either time). What a
// reader must show at each tick, whatever the container rounded.
int64 frame_shown_at(bigtime_t time, double fps);

// Writes a clip of the pattern; B_OK or the first error.
status_t write_test_clip(const char* path, const ClipSpec& recipe);
