// Helpers shared by the tests: scratch files, generated clips, and ffprobe
// as an independent check of the files we write.
#pragma once

#include <functional>
#include <string>

#include "tools/ClipMaker.h"

namespace testsupport {

// A scratch folder for this test program (created on first use).
std::string scratch_dir();
// A path inside the scratch folder.
std::string scratch_path(const std::string& name);

// Writes a test clip into the scratch folder; returns its path, or "" when
// writing failed.
std::string make_clip(const std::string& name, const ClipSpec& recipe);

// Writes `bytes` bytes of `data` into a scratch file; returns its path.
std::string write_file(const std::string& name, const void* data, size_t bytes);

// Runs a shell command quietly; returns its exit status.
int run_quiet(const std::string& command);

// Runs ffprobe with `options` on `path` (its output as key=value lines) and
// hands each line to `field`; false when ffprobe fails.
bool probe_fields(const std::string& options, const std::string& path,
	const std::function<void(const std::string& key, const std::string& value)>& field);

// What ffprobe reports of a file's first video stream.
struct ProbeInfo {
	bool ok = false;
	std::string codec;
	std::string pixel_format;
	int width = 0;
	int height = 0;
	long frames = -1;        // counted by decoding
	double duration = -1.0;  // of the file, seconds
};
ProbeInfo probe_video(const std::string& path);

}  // namespace testsupport
