// A clip of the project's bin, and what reading its file once taught: its
// length, picture size and rate, whether it has sound, and a small copy of
// its first picture. The drop and the pre-render check use these instead of
// opening the file again, for as long as the file is as it was when read.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

// A picture in B_RGB32 words, rows from the top, no gaps.
struct clip_picture {
	int32 width = 0;
	int32 height = 0;
	std::vector<uint32> pixels;
};

struct clip_facts {
	bool opens = false;            // the file opens as a movie with tracks
	bool has_length = false;
	int64 length = 0;              // µs, its longest track
	bool has_video = false;        // it has an encoded video track
	bool picture_decoded = false;  // and that track's first picture decoded
	int32 width = 0;               // display size, pixel aspect applied
	int32 height = 0;
	double frame_rate = 0;
	bool has_sound = false;
	// The file as it was read: its size and change time (ns).
	int64 file_size = -1;
	int64 file_time = 0;
	// What the bin shows: the first picture made small, the file itself
	// as a picture, or the sound icon.
	std::shared_ptr<const clip_picture> thumbnail;
};

enum clip_state {
	CLIP_READING,  // listed; its file is being read
	CLIP_READ,     // its facts are known
	CLIP_MISSING,  // a clip of an opened project whose file is gone
};

struct project_clip {
	int32 id = 0;
	std::string path;
	clip_state state = CLIP_READING;
	clip_facts facts;
};

// The size and change time of the file at `path`; false when there is none.
bool file_stamp(const std::string& path, int64* size, int64* time);
// Whether `facts` still tell of the file at `path`: it has the size and
// change time it had when it was read.
bool facts_still_hold(const std::string& path, const clip_facts& facts);

// The facts known of a clip file, or null: the file is then opened. Called
// from any thread; what it answers must stay valid while the caller runs.
using clip_facts_lookup = std::function<const clip_facts*(const std::string& path)>;
// A lookup in `known` (which must outlive it) that answers only for files
// still as they were read.
clip_facts_lookup lookup_in(const std::map<std::string, clip_facts>* known);
