// Looking at sound in tests: a file's sound as our reader decodes it, the
// onsets of beeps in it, and ffprobe's independent view of an audio track.
#pragma once

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

namespace testsupport {

// The first channel of a file's sound at `rate`, from time `from` for
// `length` µs, as SoundReader decodes it; empty when it cannot be opened.
std::vector<float> read_sound(const std::string& path, int32 rate, bigtime_t from, bigtime_t length,
	int32 channels = 2, int32 channel = 0);

// The samples where a beep starts: the level reaches `threshold` after at
// least `quiet` samples below it.
std::vector<int64> find_onsets(const std::vector<float>& samples, float threshold = 0.25f,
	int64 quiet = 480);

// The largest level of samples [first, end).
float peak_level(const std::vector<float>& samples, int64 first, int64 end);

// What ffprobe reports of a file's first audio stream; samples are counted
// by decoding (priming the container hides is not counted).
struct AudioProbe {
	bool ok = false;
	std::string codec;
	int sample_rate = 0;
	int channels = 0;
	int64 samples = 0;
};
AudioProbe probe_audio(const std::string& path);

}  // namespace testsupport
