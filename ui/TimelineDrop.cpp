/*
 * Turns drag messages into new timeline items and answers where a drag may land. The message kind
 * decides which fields are read, and the drop point gives the start time and, for clips, the
 * track. Items are allocated here and handed to the caller, who owns them; nothing is added to the
 * document. The picture tests consult the document's clip list, and whatever it can't answer
 * counts as having a picture.
 */
#include "ui/TimelineDrop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "media/MediaDuration.h"
#include "model/EditDocument.h"
#include "model/MessageCodes.h"
#include "model/parameter_list.h"
#include "platform/app/Message.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"
#include "ui/TimelineGeometry.h"

namespace {

// A missing field reads as 0, so a drag without a length makes an item of duration 0.
int32 find_int32(const BMessage& message, const char* name)
{
	int32 value = 0;
	message.FindInt32(name, &value);
	return value;
}

}  // namespace

bool drop_point(const BMessage& message, BPoint* point)
{
	const void* data = nullptr;
	ssize_t size = 0;
	// The size is checked before the copy, and `point` stays untouched on failure.
	if (message.FindData("_drop_point_", B_POINT_TYPE, &data, &size) != B_OK
		|| size != 2 * sizeof(float))
		return false;
	float xy[2];
	std::memcpy(xy, data, sizeof(xy));
	*point = BPoint(xy[0], xy[1]);
	return true;
}

EventComposant* item_from_drop(const BMessage& message, BPoint where, double scale)
{
	const bool clip = message.what == MSG_RUSH_DROP;
	if (!clip && message.what != MSG_FX_DROP && message.what != MSG_TRANSITION_DROP)
		return nullptr;
	std::string path;
	const char* name = nullptr;
	if (clip) {
		// The field "ref" is a file reference in a clip's drag but a string in an effect's, so
		// each kind has its own lookup. Both come before the allocation, so a refused drop leaves
		// nothing to free.
		if ((path = dragged_clip_path(message)).empty())
			return nullptr;
	} else if (message.FindString("ref", &name) != B_OK || name == nullptr) {
		return nullptr;
	}

	EventComposant* item = new EventComposant;
	// Fields not set below stay zero or null, such as a clip's name and parameters or an effect's
	// path.
	std::memset(static_cast<void*>(item), 0, sizeof(*item));
	item->start = timeline::x_to_time(where.x, scale);
	if (clip) {
		item->kind = timeline::clip_kind_for_drop(where.y);
		int64 length = 0;
		// The 64-bit length comes first because 32 bits of microseconds end at about 35 minutes 47
		// seconds.
		if (message.FindInt64("film_length", &length) == B_OK)
			item->duration = length;
		else
			item->duration = int64(find_int32(message, "film_width"));
		item->path = strdup(path.c_str());
		return item;
	}
	bool filter = message.what == MSG_FX_DROP;
	item->kind = filter ? KIND_FILTER : KIND_TRANSITION;
	item->duration = int64(find_int32(message, filter ? "filter_width" : "transition_width"));
	item->effect_type = find_int32(message, filter ? "filter_type" : "transition_type");
	item->name = strdup(name);
	item->parameters = new parameter_list;
	return item;
}

std::vector<EventComposant*> clips_from_files(const BMessage& message, BPoint where, double scale)
{
	std::vector<EventComposant*> placed;
	bigtime_t start = std::max<bigtime_t>(0, timeline::x_to_time(where.x, scale));
	entry_ref ref;
	// Only placed files advance `start`: files of 3 and 5 seconds with an unreadable one between
	// them, dropped at 10 seconds, start at 10 and 13.
	for (int32 i = 0; message.FindRef("refs", i, &ref) == B_OK; i++) {
		int64 length = 0;
		BPath resolved;
		// Links are followed here, so the item stores the path of the real file.
		if (BEntry(&ref, true).GetPath(&resolved) != B_OK || resolved.Path() == nullptr
			|| MediaDuration(ref, &length) != B_OK || length <= 0)
			continue;
		EventComposant* item = new EventComposant;
		std::memset(static_cast<void*>(item), 0, sizeof(*item));
		item->kind = timeline::clip_kind_for_drop(where.y);
		item->start = start;
		item->duration = length;
		item->path = strdup(resolved.Path());
		placed.push_back(item);
		start += length;
	}
	return placed;
}

bool file_shows_picture(const EditDocument& document, const EventComposant& item)
{
	return file_shows_picture(document, item.path);
}

bool file_shows_picture(const EditDocument& document, const char* path)
{
	if (path == nullptr)
		return true;
	// An entry that is not in the read state is passed over, so its file falls through to the
	// default of true.
	for (const project_clip& clip : document.Clips())
		if (clip.path == path && clip.state == CLIP_READ)
			return clip.facts.has_video;
	return true;
}

std::string dragged_clip_path(const BMessage& message)
{
	entry_ref ref;
	BPath resolved;
	// Unlike in clips_from_files, a link is not followed: the path is that of the dragged entry
	// itself.
	if (message.FindRef("ref", &ref) != B_OK || BEntry(&ref, false).GetPath(&resolved) != B_OK
		|| resolved.Path() == nullptr)
		return "";
	return resolved.Path();
}

bool video_track_refuses(const EditDocument& document, const EventComposant& item)
{
	// An item whose kind is no clip passes without a look at the document.
	return item_kind_is_clip(item.kind) && !file_shows_picture(document, item);
}

BRect drop_band_for(uint32 what, BPoint where, float right)
{
	using namespace timeline;
	// A clip at height 95 lights 80 to 110, and one at 150 still lights the audio band. A clip at
	// 70 lights nothing, because a default BRect is invalid.
	const auto band = [right](float top, float bottom) { return BRect(0, top, right, bottom); };
	if (what == MSG_RUSH_DROP) {
		if (where.y >= kVideo1Top && where.y <= kVideo1Bottom)
			return band(kVideo1Top, kVideo1Bottom);
		if (where.y >= kVideo2Top && where.y <= kVideo2Bottom)
			return band(kVideo2Top, kVideo2Bottom);
		if (where.y > kVideo2Bottom)
			return band(kAudioTop, kAudioBottom);
	} else if ((what == MSG_FX_DROP || what == MSG_TRANSITION_DROP) && where.y >= kMiddleTop
		&& where.y <= kMiddleBottom) {
		return band(kMiddleTop, kMiddleBottom);
	}
	return BRect();
}
