// The project file (.kestrel): the timeline's items in list order and the
// output choice, as JSON. The editor's "Save a Project..." and "Open a
// Project..." and kestrel-render read and write it through this code.
#pragma once

#include <atomic>
#include <string>

#include "model/OutputFormat.h"
#include "platform/support/SupportDefs.h"

class EventList;
struct EventComposant;

// The output as the file names it; an empty member was not given.
// Paths are absolute after loading. The picture size and rate are the
// defaults unless the file gives them.
struct project_output {
	std::string path;
	std::string file_format;  // short name of the file format ("mov")
	std::string video_codec;  // short name of the video encoder ("libx264")
	std::string audio_codec;  // "" for the format's usual one, "none" for no sound
	output_format picture;
	int32 sample_rate = 0;    // 0 for kDefaultSampleRate
	int32 channels = 0;       // 0 for kDefaultChannels
};

// Project files larger than this are refused unread.
constexpr int64 kMaxProjectFileSize = 64LL * 1024 * 1024;
// Projects with more items than this are refused: no edit needs them, and
// every render stage is at least linear in them.
constexpr size_t kMaxProjectItems = 100000;
// Item times (start and end, µs) lie within this of 0 (about 285 years):
// frame positions at any output rate stay far from 64-bit overflow.
constexpr int64 kMaxItemTime = 1LL << 53;

// `text` cut to `limit` characters, "..." marking the cut: values of a file
// echoed in one-line errors stay short.
std::string echo_text(const std::string& text, size_t limit = 80);

class ProjectFile {
public:
	// Reads the project at `path` (a regular file of at most
	// kMaxProjectFileSize bytes) and appends its items to `list` in file
	// order. Effect parameters must be ids of the kind's description, with an
	// "int" value for a discrete one and a "float" for a continuous one.
	// On failure nothing is added, `error` holds one line naming the
	// file, the item and the field, and the result is an error status.
	// `canceled` (may be null) becoming true ends the load at once with
	// B_CANCELED (a signal during a large load).
	static status_t Load(const char* path, EventList* list, project_output* output,
		std::string* error, const std::atomic<bool>* canceled = nullptr);
	// Parses project text; `name` is the file name used in errors and
	// `folder` the folder that relative paths start from.
	static status_t Parse(const std::string& text, const char* name, const char* folder,
		EventList* list, project_output* output, std::string* error,
		const std::atomic<bool>* canceled = nullptr);

	// Writes the list and the output to `path` (replacing the file; paths are
	// written relative to the project's folder).
	static status_t Save(const char* path, const EventList* list, const project_output& output,
		std::string* error);
	static std::string Format(const EventList* list, const project_output& output,
		const char* folder);
};
