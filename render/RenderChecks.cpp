/*
 * Decides before a render starts whether it can go ahead. check_render runs the stages in order,
 * the timeline, the output file, the clips and the output format, and the first failure ends it
 * with a status and a line of text in `error`, which must not be null. The refusals that protect
 * existing files can also be asked for alone, and pass when no output is chosen yet. Facts already
 * known about a clip spare opening it again, both in check_clips and in the question whether a
 * clip has a picture.
 */
#include "render/RenderChecks.h"

#include "render/OutputResolution.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "model/EventList.h"
#include "platform/mediafile/MediaFile.h"
#include "render/ItemFields.h"
#include "model/OutputSettings.h"

namespace fs = std::filesystem;

namespace {

// The path with every link and ".." resolved, or "" when it does not exist.
std::string
real_path_of(const std::string& path)
{
	// Given a null buffer, realpath allocates the result itself, so it is copied and freed here.
	char* resolved = realpath(path.c_str(), nullptr);
	if (resolved == nullptr)
		return std::string();
	std::string result(resolved);
	free(resolved);
	return result;
}

// `aInfo` must be the stat of `a`. Comparing device and inode also finds hard links, whose
// resolved paths differ.
bool
same_file(const std::string& a, const struct stat& aInfo, const std::string& b)
{
	struct stat bInfo;
	if (stat(b.c_str(), &bInfo) == 0 && aInfo.st_dev == bInfo.st_dev && aInfo.st_ino == bInfo.st_ino)
		return true;
	std::string realA = real_path_of(a), realB = real_path_of(b);
	return !realA.empty() && realA == realB;
}

// A path that does not exist yet resolves through its folder.
std::string
resolved_output(const std::string& path)
{
	std::string real = real_path_of(path);
	if (!real.empty())
		return real;
	fs::path p(path);
	// A bare name has no parent, so "out.avi" resolves through "." and becomes "/work/out.avi"
	// when the current folder is /work. If the folder does not resolve either, the path comes back
	// unchanged.
	std::string folder = real_path_of(p.parent_path().empty() ? "." : p.parent_path().string());
	return folder.empty() ? path : (fs::path(folder) / p.filename()).string();
}

std::string
refusal(const std::string& path, const std::string& why)
{
	return "refusing to write " + path + ": " + why;
}

}  // namespace

// Looks at the text alone, not at the disk: "new/" names a folder even when nothing is there,
// while "a.." does not.
bool
names_a_folder(const std::string& path)
{
	return path.ends_with("/") || path.ends_with("/.") || path.ends_with("/..") || path == "."
		|| path == "..";
}

std::string
folder_name_refusal(const std::string& path)
{
	return refusal(path, "the name names a folder");
}

status_t
check_timeline(const EventList* items, std::string* error)
{
	if (items == nullptr || items->CountItems() == 0) {
		*error = "the timeline is empty: there is nothing to render";
		return B_BAD_VALUE;
	}
	// Start at the far ends so that the first item sets both. Items of zero length widen the span
	// too.
	bigtime_t first = INT64_MAX, last = INT64_MIN;
	bool anyLength = false, anyClip = false;
	for (int32 i = 0; i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		if (item == nullptr)
			continue;
		first = std::min(first, item->start);
		last = std::max(last, item_end(item));
		anyLength = anyLength || item->duration > 0;
		anyClip = anyClip || (item_has_file(item) && item->duration > 0);
	}
	if (!anyLength) {
		*error = "every item of the timeline has zero length: there is nothing to render";
		return B_BAD_VALUE;
	}
	// Effects alone would make a movie of black.
	if (!anyClip) {
		*error = "the timeline has no clip: there is nothing to render";
		return B_BAD_VALUE;
	}
	// The difference of two saturated ends cannot wrap once it is unsigned.
	if (uint64(last) - uint64(first) > uint64(kMaxTimelineLength)) {
		char text[160];
		// Times are in microseconds, so 3.6e9 make an hour: a span of 90,000,000,000 prints as
		// 25.0. Subtracting as doubles avoids signed overflow.
		snprintf(text, sizeof(text), "the timeline is %.1f hours long: at most 24 hours can be "
			"rendered", (double(last) - double(first)) / 3.6e9);
		*error = text;
		return B_BAD_VALUE;
	}
	// Many items can cut from one file; the set has each path looked at once.
	std::set<std::string> checked;
	for (int32 i = 0; i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		if (item == nullptr || !item_has_file(item) || item->path == nullptr
			|| !checked.insert(item->path).second)
			continue;
		if (names_a_folder(item->path)) {
			*error = std::string("cannot open clip ") + item->path + ": the name names a folder";
			return B_IS_A_DIRECTORY;
		}
		struct stat info;
		// A failed stat is passed over here, and check_clips reports a clip that does not open.
		// Since stat does not open the file, a named pipe is refused before an open could wait for
		// a writer.
		if (stat(item->path, &info) == 0 && !S_ISREG(info.st_mode)) {
			*error = std::string("cannot open clip ") + item->path + ": "
				+ (S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file");
			return S_ISDIR(info.st_mode) ? B_IS_A_DIRECTORY : B_BAD_TYPE;
		}
	}
	return B_OK;
}

// One track of whatever kind is enough, so a file with sound alone counts too.
bool
file_is_a_movie(const std::string& path)
{
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	return file.InitCheck() == B_OK && file.CountTracks() > 0;
}

// With no output chosen there is nothing to refuse and the answer is B_OK; check_output turns that
// same case into an error. `items` and `projectPath` may be null, which skips their comparisons.
status_t
check_output_refusals(const EventList* items, const output_settings* settings, bool force,
	const char* projectPath, std::string* error)
{
	if (settings == nullptr || settings->output_ref.is_empty())
		return B_OK;
	const std::string& path = settings->output_ref.path();
	if (names_a_folder(path)) {
		*error = folder_name_refusal(path);
		return B_IS_A_DIRECTORY;
	}
	std::string resolved = resolved_output(path);
	struct stat info;
	// stat follows links and lstat does not, so a failed stat with a successful lstat below means
	// a dangling link.
	bool exists = stat(path.c_str(), &info) == 0;
	if (!exists) {
		// A dangling link would be followed and its target created.
		struct stat link;
		if (lstat(path.c_str(), &link) == 0) {
			*error = refusal(path, "it is a link to a file that does not exist");
			return B_NOT_ALLOWED;
		}
	}

	// `info` is filled in only when the output exists, so same_file can be used only then.
	// Otherwise resolved paths are compared, and a path that does not resolve matches nothing.
	auto names = [&](const std::string& other) {
		if (exists)
			return same_file(path, info, other);
		std::string real = real_path_of(other);
		return !real.empty() && real == resolved;
	};
	if (projectPath != nullptr && projectPath[0] != '\0' && names(projectPath)) {
		*error = refusal(path, "it is the project file");
		return B_NOT_ALLOWED;
	}
	for (int32 i = 0; items != nullptr && i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		if (item != nullptr && item_has_file(item) && item->path != nullptr && names(item->path)) {
			*error = refusal(path, std::string("it is the clip ") + item->path
				+ " of the timeline");
			return B_NOT_ALLOWED;
		}
	}
	if (!exists)
		return B_OK;
	if (S_ISDIR(info.st_mode)) {
		*error = refusal(path, "it is a folder");
		return B_IS_A_DIRECTORY;
	}
	if (!S_ISREG(info.st_mode)) {
		*error = refusal(path, "it is not a regular file");
		return B_NOT_ALLOWED;
	}
	// Read-only by its mode too: a superuser may write anyway, but the
	// owner asked for the file to be kept.
	if (access(path.c_str(), W_OK) != 0 || (info.st_mode & 0222) == 0) {
		*error = refusal(path, "the file is read-only");
		return B_PERMISSION_DENIED;
	}
	// This is the one test that `force` skips. The project file, the timeline's clips, folders and
	// read-only files have been refused by now whatever its value.
	if (!force && !file_is_a_movie(path)) {
		*error = refusal(path, "the file exists and is not a movie (--force replaces it)");
		return B_FILE_EXISTS;
	}
	return B_OK;
}

status_t
check_output(const EventList* items, const output_settings* settings, bool force,
	const char* projectPath, std::string* error)
{
	if (settings == nullptr || settings->output_ref.is_empty()) {
		*error = "no output file chosen";
		return B_ENTRY_NOT_FOUND;
	}
	const std::string& path = settings->output_ref.path();
	if (settings->file_format.short_name[0] == '\0') {
		*error = "no file format chosen for " + path;
		return B_BAD_VALUE;
	}
	if (settings->video_codec.short_name[0] == '\0') {
		*error = "no video encoder chosen for " + path;
		return B_BAD_VALUE;
	}
	// A bare file name has an empty parent and goes to the current folder, so there is no folder
	// to test. The error_code form answers false instead of throwing when the folder cannot be
	// looked at.
	fs::path folder = fs::path(path).parent_path();
	std::error_code code;
	if (!folder.empty() && !fs::is_directory(folder, code)) {
		*error = "cannot create the output file " + path + ": the folder " + folder.string()
			+ " does not exist";
		return B_ENTRY_NOT_FOUND;
	}
	return check_output_refusals(items, settings, force, projectPath, error);
}

namespace {

// What is known of the file at `path`, or null.
const clip_facts*
facts_of(const clip_facts_lookup* known, const std::string& path)
{
	// A null pointer and an empty lookup both count as nothing known.
	return known != nullptr && *known ? (*known)(path) : nullptr;
}

}  // namespace

// Null `items` leave nothing to check and give B_OK. Otherwise the first file that fails ends the
// check with its own status.
status_t
check_clips(const EventList* items, std::string* error, const std::atomic<bool>* canceled,
	const clip_facts_lookup* known)
{
	// Each file opens once and is decoded at its earliest and its latest
	// in-point: decoding every in-point in turn would decode the whole file
	// before the render starts when many clips cut from it.
	struct InPoints {
		bigtime_t first;
		bigtime_t last;
	};
	// The map sorts by path, so this list keeps the order of first use, and the clip reported is
	// the first bad one in the item list.
	std::vector<std::string> order;
	std::map<std::string, InPoints> inPoints;
	for (int32 i = 0; items != nullptr && i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		if (item == nullptr || !item_is_clip(item) || item->path == nullptr)
			continue;
		// For a path seen before, insert changes nothing and gives the existing entry, whose
		// bounds are then widened. In-points of 5, 2 and 9 seconds end as first 2 and last 9.
		auto [it, added] = inPoints.insert({item->path, {item->source_begin, item->source_begin}});
		if (added)
			order.push_back(item->path);
		it->second.first = std::min(it->second.first, item->source_begin);
		it->second.last = std::max(it->second.last, item->source_begin);
	}
	std::vector<uint32> picture;
	for (const std::string& path : order) {
		// Looked at once per file, so a cancel during a decode takes effect before the next file.
		if (canceled != nullptr && *canceled) {
			*error = "the render was canceled";
			return B_CANCELED;
		}
		// Read once already: a picture decoded, or sound alone. What went
		// wrong then is found again by opening the file, for its own line.
		if (const clip_facts* facts = facts_of(known, path)) {
			if (facts->opens && facts->has_video && facts->picture_decoded)
				continue;
			if (facts->opens && !facts->has_video && facts->has_sound)
				continue;
		}
		entry_ref ref(path.c_str());
		BMediaFile file(&ref);
		if (file.InitCheck() != B_OK) {
			*error = "cannot open clip " + path + ": " + strerror_status(file.InitCheck());
			return file.InitCheck();
		}
		BMediaTrack* track = nullptr;
		media_format format;
		// Stops at the first video track. Tracks whose format cannot be read are passed over.
		for (int32 t = 0; t < file.CountTracks() && track == nullptr; t++) {
			BMediaTrack* candidate = file.TrackAt(t);
			if (candidate != nullptr && candidate->EncodedFormat(&format) == B_OK
				&& format.type == B_MEDIA_ENCODED_VIDEO)
				track = candidate;
		}
		// Only a file with a sound track and no video track is let through here. One with neither
		// gets the error below.
		if (track == nullptr && !clip_has_picture(path))
			continue;  // sound alone: its sound is read by the mix
		if (track == nullptr) {
			*error = "cannot open clip " + path + ": it has no video track";
			return B_MEDIA_BAD_FORMAT;
		}
		// A small picture: only whether one decodes matters.
		media_format decoded;
		decoded.type = B_MEDIA_RAW_VIDEO;
		decoded.u.raw_video = media_raw_video_format::wildcard;
		decoded.u.raw_video.display.format = B_RGB32;
		decoded.u.raw_video.display.line_width = 64;
		decoded.u.raw_video.display.line_count = 48;
		status_t status = track->DecodedFormat(&decoded);
		if (status == B_OK) {
			// Sized from the format as DecodedFormat left it, since the decoder may settle on
			// another size than the one asked for. At 64 by 48 that is 3072 pixels of one uint32
			// each.
			picture.assign(size_t(decoded.u.raw_video.display.line_width)
				* decoded.u.raw_video.display.line_count, 0);
			const InPoints& points = inPoints[path];
			// The second read is left out when all in-points are the same.
			status = track->ReadFrameAt(points.first, picture.data());
			if (status == B_OK && points.last != points.first)
				status = track->ReadFrameAt(points.last, picture.data());
		}
		if (status != B_OK) {
			*error = "cannot decode clip " + path + ": " + (status == B_LAST_BUFFER_ERROR
				? std::string("no picture decodes at its in-point") : strerror_status(status));
			return status;
		}
	}
	return B_OK;
}

status_t
check_render(const EventList* items, const output_settings* settings, bool force,
	const char* projectPath, std::string* error, const std::atomic<bool>* canceled,
	const clip_facts_lookup* known)
{
	// Each stage runs only if the ones before it passed, which keeps the first error's text. The
	// costly decoding of clips therefore waits until the timeline and the output are accepted.
	status_t status = check_timeline(items, error);
	if (status == B_OK)
		status = check_output(items, settings, force, projectPath, error);
	if (status == B_OK)
		status = check_clips(items, error, canceled, known);
	// The format itself is thrown away; only whether it resolves matters here. Dereferencing
	// `settings` is possible because check_output has already turned down a null one.
	output_format resolved;
	if (status == B_OK)
		status = resolve_output_format(items, *settings, &resolved, error, known);
	return status;
}

// Answers false only for a file that opens, has a sound track and has no video track. A file that
// does not open counts as having a picture, so it is not mistaken for sound alone.
bool
clip_has_picture(const std::string& path)
{
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	if (file.InitCheck() != B_OK)
		return true;
	bool sound = false;
	for (int32 t = 0; t < file.CountTracks(); t++) {
		BMediaTrack* track = file.TrackAt(t);
		media_format format;
		if (track == nullptr || track->EncodedFormat(&format) != B_OK)
			continue;
		if (format.type == B_MEDIA_ENCODED_VIDEO)
			return true;
		sound = sound || format.type == B_MEDIA_ENCODED_AUDIO;
	}
	return !sound;
}

// Known facts are used only if the file opened, and follow the same rule as the scan of tracks: no
// video and no sound still counts as a picture. Otherwise the file is opened.
bool
clip_has_picture(const std::string& path, const clip_facts_lookup* known)
{
	if (const clip_facts* facts = facts_of(known, path); facts != nullptr && facts->opens)
		return facts->has_video || !facts->has_sound;
	return clip_has_picture(path);
}

// The first question about a path opens the file; the answer is kept in fKnown and used for later
// clips with that path. A null clip or path counts as showing a picture.
bool
ClipPictures::Shows(const EventComposant* clip)
{
	if (clip == nullptr || clip->path == nullptr)
		return true;
	auto known = fKnown.find(clip->path);
	if (known == fKnown.end())
		known = fKnown.emplace(clip->path, clip_has_picture(clip->path)).first;
	return known->second;
}
