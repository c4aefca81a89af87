/*
 * Decodes a stretch of a file's sound into floats and measures it, with ffprobe as a second
 * opinion on the track. Samples from read_sound can go to find_onsets and peak_level, whose
 * positions then count from `from`, not from the start of the file. Nothing is kept between calls.
 */
#include "tests/support/SoundCheck.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/mediafile/SoundReader.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

std::vector<float> read_sound(const std::string& path, int32 rate, bigtime_t from, bigtime_t length,
	int32 channels, int32 channel)
{
	SoundReader reader(path.c_str(), rate, channels);
	if (reader.InitCheck() != B_OK)
		return {};
	reader.Seek(from);
	// Microseconds to samples, rounded down: 500000 µs at 48000 Hz gives 24000, read below in
	// eight blocks of 3000.
	const int64 count = length * rate / 1000000;
	std::vector<std::vector<float>> planes(static_cast<size_t>(channels),
		std::vector<float>(static_cast<size_t>(count)));
	std::vector<float*> pointers;
	for (auto& p : planes)
		pointers.push_back(p.data());
	int64 done = 0;
	while (done < count) {
		const int32 n = int32(std::min<int64>(count - done, 3000));
		std::vector<float*> at;
		for (float* p : pointers)
			at.push_back(p + done);
		reader.Read(at.data(), n);
		done += n;
	}
	return planes[size_t(channel)];
}

std::vector<int64> find_onsets(const std::vector<float>& samples, float threshold, int64 quiet)
{
	std::vector<int64> onsets;
	// Starting at `quiet` lets a beep at sample 0 count as an onset.
	int64 below = quiet;
	for (size_t i = 0; i < samples.size(); i++) {
		if (std::fabs(samples[i]) >= threshold) {
			if (below >= quiet)
				onsets.push_back(int64(i));
			// Each loud sample restarts the count, so a wave's short dips through zero don't split
			// one beep into several.
			below = 0;
		} else {
			below++;
		}
	}
	return onsets;
}

float peak_level(const std::vector<float>& samples, int64 first, int64 end)
{
	float peak = 0;
	for (int64 i = std::max<int64>(first, 0); i < end && i < int64(samples.size()); i++)
		peak = std::max(peak, std::fabs(samples[size_t(i)]));
	return peak;
}

AudioProbe probe_audio(const std::string& path)
{
	AudioProbe info;
	info.ok = probe_fields("-select_streams a:0 -show_entries "
		"stream=codec_name,sample_rate,channels:frame=nb_samples", path,
		[&](const std::string& key, const std::string& value) {
			if (key == "codec_name")
				info.codec = value;
			else if (key == "sample_rate")
				info.sample_rate = atoi(value.c_str());
			else if (key == "channels")
				info.channels = atoi(value.c_str());
			else if (key == "nb_samples")
				info.samples += atol(value.c_str());
		});
	// Without an audio stream no codec_name arrives, so ok turns false even if ffprobe exits with
	// 0.
	if (info.codec.empty())
		info.ok = false;
	return info;
}

}  // namespace testsupport
