// The sound of a movie file: its first audio track decoded and resampled
// to one rate and channel count, in planar float, read from any point to
// the sample. Times are those of the file's picture (the video track's
// start is time 0), so sound and picture stay together; a file without
// pictures counts from the start of its sound.
#pragma once

#include <memory>

#include "platform/support/SupportDefs.h"

struct SoundReaderData;

class SoundReader {
public:
	// Opens `path` for sound at `rate` samples per second and `channels`
	// channels (1 or 2; more are the usual layouts of that count): mono is
	// duplicated, other layouts are mixed down or up.
	SoundReader(const char* path, int32 rate, int32 channels);
	~SoundReader();

	// B_OK also for a file without sound (it reads as silence); an error
	// when the file or its sound's decoder cannot be opened.
	status_t InitCheck() const;
	bool HasSound() const;
	// Length of the sound, from time 0 to its last sample (0 without sound).
	bigtime_t Duration() const;

	// The next Read starts at `time` (µs, rounded to the nearest sample).
	status_t Seek(bigtime_t time);
	// Fills `count` samples of each of the channels' planes and moves on by
	// as many. Where the file has no sound (before it starts, after it
	// ends, damaged parts) the samples are silent.
	void Read(float* const* planes, int32 count);

	// Packets of sound that could not be read or decoded so far (damage,
	// a truncated file).
	int64 DamagedPackets() const;

private:
	SoundReader(const SoundReader&) = delete;
	SoundReader& operator=(const SoundReader&) = delete;

	std::unique_ptr<SoundReaderData> fData;
};
