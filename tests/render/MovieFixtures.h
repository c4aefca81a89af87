// Movie files for render tests: solid-colour clips written with our own
// writer, renders run to the end, and the frames of a movie read back.
#pragma once

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"
#include "model/OutputSettings.h"

class EventList;

// A folder of its own for one test program's files.
std::string test_folder();

// Writes `frames` frames of one colour (0xRRGGBB) at width x height and
// `fps` in a lossless codec. Returns B_OK or the first error.
// With `soundRate` (Hz), a FLAC sound track of the picture's length too: a
// 440 Hz tone at 0.2 and a beep at 0.5 every 0.5 s of the clip.
status_t write_solid_clip(const std::string& path, int32 width, int32 height, double fps,
	int64 frames, uint32 rgb, int32 soundRate = 0);

// The preview tests' numbered lossless clips in `folder`: count25.mkv
// (320x240, 25 fps, 150 frames) and count30.mkv (160x120, 30 fps,
// `frames30` frames).
status_t write_count_clips(const std::string& folder, int64 frames30);

// Output settings for a lossless movie at `path` (FFV1 in Matroska).
output_settings lossless_output(const std::string& path);

struct RenderResult {
	status_t status = B_ERROR;
	std::string error;
	int64 total_frames = 0;
	int64 frames_written = 0;  // counted by the writer
	double seconds = 0;  // wall time
	std::vector<std::string> warnings;  // for the render's summary
	int64 pictures_decoded = 0;    // by the readers' decoders
	int64 pictures_converted = 0;  // by the readers, for the chain
};

// Renders `timeline` and waits for the end, at most `timeout` µs (the
// render then counts as hung: status B_TIMED_OUT).
RenderResult render_timeline(EventList* timeline, const output_settings& settings,
	bigtime_t timeout = 120000000, bigtime_t stallTimeout = 20000000);

// Every frame of the movie's first video track as B_RGB32 pixels.
struct MovieFrames {
	status_t status = B_ERROR;
	int32 width = 0, height = 0;
	float field_rate = 0;  // as the file stores it
	std::vector<std::vector<uint32>> frames;

	// 0xRRGGBB of the pixel at the middle of frame `index`.
	uint32 Centre(size_t index) const;
};
MovieFrames read_movie(const std::string& path);

// True when every channel of the two colours differs by at most `tolerance`.
bool colour_near(uint32 a, uint32 b, int tolerance = 6);
std::string colour_text(uint32 rgb);
