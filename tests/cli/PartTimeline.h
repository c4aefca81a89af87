// A short timeline whose parts meet inside its effects: two clips on the
// first track (a cut), a Blur, a Motion Blur and a Cross Fader to the second
// track, each running across an edge of the plan in four parts. And the
// movie checks the part tests share, made with ffmpeg and ffprobe.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/ClipMaker.h"

namespace part_timeline {

// Seconds of the timeline; 10 s at 25 fps is 250 frames, 4 parts of 62-63.
constexpr int kSeconds = 10;

inline std::string
TestFolder(const std::string& name)
{
	const char* base = getenv("KESTREL_TEST_TMP");
	std::string folder = (std::filesystem::absolute(base != nullptr ? base
		: std::filesystem::temp_directory_path().string()) / (name + "-" + std::to_string(getpid())))
		.string();
	std::filesystem::create_directories(folder + "/clips");
	return folder;
}

// Writes the clips and "parts.kestrel" (output "whole.mkv", FFV1) into `folder`.
inline bool
WriteProject(const std::string& folder)
{
	ClipSpec recipe;
	recipe.width = 96;
	recipe.height = 64;
	recipe.fps = 25;
	recipe.frames = 25 * kSeconds;
	recipe.format = "matroska";
	recipe.codec = "ffv1";
	if (write_test_clip((folder + "/clips/a.mkv").c_str(), recipe) != B_OK)
		return false;
	recipe.fps = 30;
	recipe.frames = 30 * kSeconds;
	if (write_test_clip((folder + "/clips/b.mkv").c_str(), recipe) != B_OK)
		return false;
	// Plan edges at about 2.5, 5 and 7.5 s: the Blur (1.5 to 3 s) spans the
	// first, the Motion Blur (3.6 to 6 s) the second, the Cross Fader (7 to
	// 8 s) the third; the cut at 4 s is beyond a tenth of a part.
	std::ofstream(folder + "/parts.kestrel") << R"({"kestrel_project": 1,
		"output": {"path": "whole.mkv", "file_format": "matroska", "video_codec": "ffv1",
			"width": 96, "height": 64, "frame_rate": "25"},
		"items": [
		{"kind": "video1", "path": "clips/a.mkv", "start": 0, "duration": 4000000},
		{"kind": "video1", "path": "clips/b.mkv", "start": 4000000, "duration": 4000000,
			"source_begin": 1000000},
		{"kind": "filter", "effect_type": 0, "start": 1500000, "duration": 1500000},
		{"kind": "filter", "effect_type": 11, "start": 3600000, "duration": 2400000},
		{"kind": "transition", "effect_type": 0, "start": 7000000, "duration": 1000000},
		{"kind": "video2", "path": "clips/a.mkv", "start": 7000000, "duration": 3000000,
			"source_begin": 2000000}]})";
	return true;
}

// Writes H.264 clips with sound (a tone, beeps on the first) and
// "sound.kestrel": the same items as "parts.kestrel", into H.264 and AAC
// in MPEG-4 ("whole.mp4").
inline bool
WriteSoundProject(const std::string& folder)
{
	ClipSpec recipe;
	recipe.width = 96;
	recipe.height = 64;
	recipe.fps = 25;
	recipe.frames = 25 * kSeconds;
	recipe.sample_rate = 48000;
	recipe.tone_level = 0.2f;
	for (int second = 0; second < kSeconds; second++)
		recipe.beeps.push_back(second * 1000000LL + 300000);
	if (write_test_clip((folder + "/clips/sa.mp4").c_str(), recipe) != B_OK)
		return false;
	recipe.fps = 30;
	recipe.frames = 30 * kSeconds;
	recipe.beeps.clear();
	if (write_test_clip((folder + "/clips/sb.mp4").c_str(), recipe) != B_OK)
		return false;
	std::ifstream in(folder + "/parts.kestrel");
	std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	auto replace = [&](const std::string& from, const std::string& to) {
		for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
			text.replace(at, from.size(), to);
	};
	replace("clips/a.mkv", "clips/sa.mp4");
	replace("clips/b.mkv", "clips/sb.mp4");
	replace(R"("path": "whole.mkv", "file_format": "matroska", "video_codec": "ffv1")",
		R"("path": "whole.mp4", "video_codec": "libx264", "audio_codec": "aac")");
	std::ofstream(folder + "/sound.kestrel") << text;
	return true;
}

inline std::string
Capture(const std::string& command)
{
	std::string text;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return text;
	char buffer[4096];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		text.append(buffer, got);
	pclose(pipe);
	return text;
}

// One checksum per decoded picture.
inline std::vector<std::string>
FrameSums(const std::string& movie)
{
	std::istringstream lines(Capture("ffmpeg -v error -i '" + movie + "' -map 0:v:0 -f framemd5 - 2>/dev/null"));
	std::vector<std::string> sums;
	for (std::string line; std::getline(lines, line);) {
		if (!line.empty() && line[0] != '#')
			sums.push_back(line.substr(line.rfind(',') + 1));
	}
	return sums;
}

// Show times of the video packets in decode order, in the stream's units.
inline std::vector<long long>
ShowTimes(const std::string& movie)
{
	std::istringstream lines(Capture("ffprobe -v error -select_streams v:0 -show_entries "
		"packet=pts -of csv=p=0 '" + movie + "'"));
	std::vector<long long> times;
	for (std::string line; std::getline(lines, line);) {
		if (!line.empty())
			times.push_back(std::stoll(line));
	}
	return times;
}

// A checksum of the decoded sound.
inline std::string
SoundSum(const std::string& movie)
{
	return Capture("ffmpeg -v error -i '" + movie + "' -map 0:a -f md5 - 2>/dev/null");
}

// The kinds of the file's streams, one a line ("video", "audio").
inline std::string
StreamKinds(const std::string& movie)
{
	return Capture("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" + movie + "'");
}

// ffmpeg's strict decode: "" when it finds no error.
inline std::string
StrictDecodeErrors(const std::string& movie)
{
	return Capture("ffmpeg -v error -xerror -i '" + movie + "' -f null - 2>&1");
}

}  // namespace part_timeline
