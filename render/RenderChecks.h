// The checks a render passes before anything is written: a timeline that
// can make a movie, an output that replaces nothing it must not, clips that
// open and decode. kestrel-render, the render thread and the editor all
// call these; each failure gives one line naming the path.
#pragma once

#include <atomic>
#include <map>
#include <string>

#include "model/ClipRecord.h"
#include "platform/support/SupportDefs.h"

class EventList;
struct EventComposant;
struct output_settings;

// Timelines longer than this are refused.
constexpr bigtime_t kMaxTimelineLength = 24LL * 3600 * 1000000;

// Whether a name stands for a folder whatever is there: it ends in "/"
// (or "/.", "/..").
bool names_a_folder(const std::string& path);
// "refusing to write PATH: the name names a folder".
std::string folder_name_refusal(const std::string& path);

// A timeline that can make a movie: not empty, not only zero-length items,
// at most kMaxTimelineLength from its first start to its last end, and every
// clip path, when it exists, a regular file (a device or a FIFO would be
// read without end).
status_t check_timeline(const EventList* items, std::string* error);

// The refusals that protect what is on disk: the output resolves to a clip
// or to the project file (real path or same inode), exists and is not a
// regular file, is read-only, or is an existing file that is not a movie
// (allowed with `force`; reported as B_FILE_EXISTS). `projectPath` may be
// null. Nothing is opened for writing.
status_t check_output_refusals(const EventList* items, const output_settings* settings,
	bool force, const char* projectPath, std::string* error);

// The output as a whole: chosen, with a format and an encoder, in a folder
// that exists, and none of the refusals above.
status_t check_output(const EventList* items, const output_settings* settings, bool force,
	const char* projectPath, std::string* error);

// Every clip's file opens, has a video track and decodes a picture at the
// earliest and at the latest in-point of its clips ("cannot decode clip PATH:
// reason"). Gives B_CANCELED as soon as
// `canceled` (may be null) becomes true. A file `known` (may be null) has
// facts for is not opened when they say it opened and its first picture
// decoded, or that it holds sound alone; other files are opened.
status_t check_clips(const EventList* items, std::string* error,
	const std::atomic<bool>* canceled = nullptr, const clip_facts_lookup* known = nullptr);

// Whether the file at `path` opens as a movie with at least one track.
bool file_is_a_movie(const std::string& path);
// Whether a clip's file has pictures: false for a file of sound alone, true
// for everything else (a file that cannot be read fails where its pictures
// are read).
bool clip_has_picture(const std::string& path);
// The same, from the facts `known` has of the file when it has any.
bool clip_has_picture(const std::string& path, const clip_facts_lookup* known);

// clip_has_picture for the clips of a render, each file looked at once.
class ClipPictures {
public:
	bool Shows(const EventComposant* clip);

private:
	std::map<std::string, bool> fKnown;
};

// All of the above in order: timeline, output, clips, then the output's
// picture size. The render thread, VirtualRenderer::CheckRender and the
// editor (with what its imports learned, `known`) go through this.
status_t check_render(const EventList* items, const output_settings* settings, bool force,
	const char* projectPath, std::string* error, const std::atomic<bool>* canceled = nullptr,
	const clip_facts_lookup* known = nullptr);
