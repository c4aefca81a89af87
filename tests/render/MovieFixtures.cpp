/*
 * Writes small lossless test clips, runs a timeline through VirtualRenderer until it finishes or
 * times out, and reads a finished movie back into memory as 32-bit pixels. A test usually builds
 * its sources under the process's own folder, renders with the lossless settings, then compares
 * the decoded frames by colour or count. Failures come back as a status in the result, so callers
 * check that before looking at frames.
 */
#include "tests/render/MovieFixtures.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "model/EventList.h"
#include "platform/support/Diagnostics.h"
#include "platform/mediafile/MediaFile.h"
#include "platform/mediafile/MediaTrack.h"
#include "render/VirtualRenderer.h"
#include "tools/ClipMaker.h"

namespace fs = std::filesystem;

// The nodes' diagnostic lines would drown the test output.
static const bool sQuiet = (set_diagnostics_enabled(false), true);

std::string
test_folder()
{
	// The initialiser runs once per process, so later calls return the same folder even if
	// KESTREL_TEST_TMP changes. The process id keeps test programs running side by side apart.
	static std::string folder = [] {
		const char* base = getenv("KESTREL_TEST_TMP");
		fs::path path = fs::path(base != nullptr ? base : fs::temp_directory_path().string())
			/ ("render-" + std::to_string(getpid()));
		fs::create_directories(path);
		return path.string();
	}();
	return folder;
}

static media_format
raw_format(int32 width, int32 height, double fps)
{
	media_format format;
	format.type = B_MEDIA_RAW_VIDEO;
	// The wildcard leaves each field not set below open.
	format.u.raw_video = media_raw_video_format::wildcard;
	format.u.raw_video.field_rate = static_cast<float>(fps);
	format.u.raw_video.interlace = 1;
	format.u.raw_video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
	format.u.raw_video.pixel_width_aspect = 1;
	format.u.raw_video.pixel_height_aspect = 1;
	format.u.raw_video.display.format = B_RGB32;
	format.u.raw_video.display.line_width = width;
	format.u.raw_video.display.line_count = height;
	// Four bytes per B_RGB32 pixel and no row padding, which matches the tightly packed buffer
	// write_solid_clip passes to WriteFrames.
	format.u.raw_video.display.bytes_per_row = width * 4;
	return format;
}

output_settings
lossless_output(const std::string& path)
{
	// Picture size and rate keep their defaults; tests that need others set them on the returned
	// value.
	output_settings settings;
	settings.output_ref = entry_ref(path.c_str());
	get_file_format_by_name("matroska", &settings.file_format);
	get_encoder_by_name("ffv1", &settings.video_codec);
	return settings;
}

status_t
write_solid_clip(const std::string& path, int32 width, int32 height, double fps, int64 frames,
	uint32 rgb, int32 soundRate)
{
	output_settings settings = lossless_output(path);
	entry_ref ref(path.c_str());
	BMediaFile file(&ref, &settings.file_format, B_MEDIA_FILE_REPLACE_MODE);
	if (file.InitCheck() != B_OK)
		return file.InitCheck();
	media_format format = raw_format(width, height, fps);
	BMediaTrack* track = file.CreateTrack(&format, &settings.video_codec);
	if (track == nullptr)
		return B_ERROR;
	BMediaTrack* sound = nullptr;
	ClipSpec tone;
	if (soundRate > 0) {
		media_codec_info flac;
		get_encoder_by_name("flac", &flac);
		media_format audio = sound_query_format(soundRate, 2);
		sound = file.CreateTrack(&audio, &flac);
		if (sound == nullptr)
			return B_ERROR;
		tone.sample_rate = soundRate;
		tone.tone_level = 0.2f;
		// The end is exclusive: 50 frames at 25 fps last 2 s and get beeps at 0.5, 1 and 1.5 s,
		// none at 2 s.
		for (bigtime_t t = 500000; t < bigtime_t(frames * 1e6 / fps); t += 500000)
			tone.beeps.push_back(t);
	}
	// The tracks must all exist before the header is committed. If this fails, the loop is skipped
	// and the file is still closed below.
	status_t status = file.CommitHeader();
	std::vector<uint32> pixels(static_cast<size_t>(width) * height, 0xff000000u | rgb);
	int64 written = 0;
	std::vector<float> planes;
	for (int64 i = 0; i < frames && status == B_OK; i++) {
		status = track->WriteFrames(pixels.data(), 1);
		// Rounding the running total rather than each frame's share keeps sound and picture from
		// drifting apart. At 48000 Hz and 30000/1001 fps the totals are 1602, 3203 and 4805, so
		// the frames get 1602, 1601 and 1602 samples.
		const int64 upTo = int64(std::llround((i + 1) * soundRate / fps));
		if (sound != nullptr && status == B_OK && upTo > written) {
			const int32 n = int32(upTo - written);
			planes.resize(size_t(n) * 2);
			// The buffer is planar: n left samples, then the same n for the right. Indexing the
			// tone by written + k carries it on unbroken from one frame to the next.
			for (int32 k = 0; k < n; k++)
				planes[size_t(k)] = planes[size_t(n + k)] = test_sound_sample(tone, written + k);
			status = sound->WriteFrames(planes.data(), n);
			written = upTo;
		}
	}
	status_t closed = file.CloseFile();
	return status != B_OK ? status : closed;
}

RenderResult
render_timeline(EventList* timeline, const output_settings& settings, bigtime_t timeout,
	bigtime_t stallTimeout)
{
	RenderResult result;
	// Taken before the renderer is built, so both the timeout and the reported seconds include its
	// start-up.
	bigtime_t began = system_time();
	VirtualRenderer* renderer = new VirtualRenderer(timeline, &settings);
	renderer->SetStallTimeout(stallTimeout);
	if (renderer->Start() != B_OK) {
		result.error = "cannot start";
		renderer->Lock();
		renderer->Quit();
		return result;
	}
	while (!renderer->IsDone() && system_time() - began < timeout)
		snooze(5000);
	if (!renderer->IsDone()) {
		// A hung render cannot be cleaned up; the test reports it and the
		// renderer is left behind.
		result.status = B_TIMED_OUT;
		result.error = "the render did not finish";
		return result;
	}
	// All results are copied out before Quit, after which the renderer is not touched again.
	result.status = renderer->WaitForRender();
	result.error = renderer->ErrorText();
	result.total_frames = renderer->TotalFrames();
	result.warnings = renderer->DecodeWarnings();
	result.frames_written = renderer->FramesWritten();
	const VirtualRenderer::picture_counts pictures = renderer->PictureCounts();
	result.pictures_decoded = pictures.decoded;
	result.pictures_converted = pictures.converted;
	result.seconds = (system_time() - began) / 1e6;
	renderer->Lock();
	renderer->Quit();
	return result;
}

MovieFrames
read_movie(const std::string& path)
{
	MovieFrames movie;
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	if ((movie.status = file.InitCheck()) != B_OK)
		return movie;
	BMediaTrack* track = nullptr;
	media_format format;
	// The first encoded video track wins, and format keeps its description for the field rate and
	// the decode request below.
	for (int32 i = 0; i < file.CountTracks(); i++) {
		BMediaTrack* candidate = file.TrackAt(i);
		if (candidate != nullptr && candidate->EncodedFormat(&format) == B_OK
			&& format.type == B_MEDIA_ENCODED_VIDEO) {
			track = candidate;
			break;
		}
	}
	if (track == nullptr) {
		movie.status = B_MEDIA_BAD_FORMAT;
		return movie;
	}
	movie.field_rate = format.u.encoded_video.output.field_rate;
	media_format decoded = format;
	decoded.type = B_MEDIA_RAW_VIDEO;
	decoded.u.raw_video = media_raw_video_format::wildcard;
	decoded.u.raw_video.display.format = B_RGB32;
	// The request fixes only the pixel format; the track fills in the size, which is therefore
	// read afterwards.
	if ((movie.status = track->DecodedFormat(&decoded)) != B_OK)
		return movie;
	movie.width = decoded.u.raw_video.display.line_width;
	movie.height = decoded.u.raw_video.display.line_count;
	while (true) {
		// Each pass needs a new buffer because the previous one was moved into the list.
		std::vector<uint32> pixels(static_cast<size_t>(movie.width) * movie.height);
		int64 count = 1;
		if (track->ReadFrames(pixels.data(), &count) != B_OK || count != 1)
			break;
		movie.frames.push_back(std::move(pixels));
	}
	movie.status = B_OK;
	return movie;
}

uint32
MovieFrames::Centre(size_t index) const
{
	// An index past the last frame throws instead of reading out of bounds.
	const std::vector<uint32>& pixels = frames.at(index);
	return pixels[static_cast<size_t>(height / 2) * width + width / 2] & 0xffffff;
}

bool
colour_near(uint32 a, uint32 b, int tolerance)
{
	// Shifts 0, 8 and 16 cover blue, green and red; the top byte is ignored. With tolerance 6,
	// 0x2040c0 matches 0x2640c0 but not 0x2740c0.
	for (int shift = 0; shift < 24; shift += 8) {
		int x = (a >> shift) & 0xff, y = (b >> shift) & 0xff;
		if (abs(x - y) > tolerance)
			return false;
	}
	return true;
}

std::string
colour_text(uint32 rgb)
{
	char text[16];
	snprintf(text, sizeof(text), "#%06x", rgb & 0xffffff);
	return text;
}

status_t write_count_clips(const std::string& folder, int64 frames30)
{
	std::filesystem::create_directories(folder);
	ClipSpec recipe;
	recipe.fps = 25;
	recipe.frames = 150;
	recipe.format = "matroska";
	recipe.codec = "ffv1";
	status_t status = write_test_clip((folder + "/count25.mkv").c_str(), recipe);
	if (status != B_OK)
		return status;
	// Format and codec carry over from the first clip; only size, rate and length change.
	recipe.width = 160;
	recipe.height = 120;
	recipe.fps = 30;
	recipe.frames = frames30;
	return write_test_clip((folder + "/count30.mkv").c_str(), recipe);
}
