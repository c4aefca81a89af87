/*
 * Settles the picture size of a render. A chosen size is kept; "same as the first clip" is
 * replaced by the size of the earliest clip with a picture, taken from the caller's known facts
 * or, failing those, by opening the file. Both paths then pass through encodable_side.
 */
#include "render/OutputResolution.h"

#include <cmath>

#include "media/ClipProbe.h"
#include "model/EventList.h"
#include "platform/mediafile/MediaFile.h"
#include "platform/mediafile/MediaTrack.h"
#include "render/RenderChecks.h"
#include "render/ItemFields.h"

status_t
clip_display_size(const std::string& path, int32* width, int32* height, std::string* error)
{
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	if (file.InitCheck() != B_OK) {
		*error = "cannot open clip " + path + ": " + strerror_status(file.InitCheck());
		return file.InitCheck();
	}
	for (int32 t = 0; t < file.CountTracks(); t++) {
		BMediaTrack* track = file.TrackAt(t);
		media_format format;
		if (track == nullptr || track->EncodedFormat(&format) != B_OK
			|| format.type != B_MEDIA_ENCODED_VIDEO)
			continue;
		video_display_size(format.u.encoded_video.output, width, height);
		// A video track that yields no size is passed over, so a later track can still supply one.
		if (*width > 0 && *height > 0)
			return B_OK;
	}
	*error = "cannot take the picture size of clip " + path + ": it has no video track";
	return B_MEDIA_BAD_FORMAT;
}

status_t
resolve_output_format(const EventList* items, const output_format& chosen,
	output_format* resolved, std::string* error, const clip_facts_lookup* known)
{
	// Work goes on in a copy, so a failure leaves `resolved` untouched.
	output_format made = chosen;
	if (chosen.SameAsFirstClip()) {
		const EventComposant* first = nullptr;
		for (int32 i = 0; items != nullptr && i < items->CountItems(); i++) {
			const EventComposant* item = items->ItemAt(i);
			// The strict comparison keeps list order among equal starts: with starts 40, 10, 10
			// the second item wins. The picture test comes last, so it runs only for a clip that
			// would replace the current choice.
			if (item != nullptr && item_is_clip(item) && item->path != nullptr
				&& (first == nullptr || item->start < first->start)
				&& clip_has_picture(item->path, known))
				first = item;
		}
		if (first == nullptr) {
			*error = "the picture size is that of the first clip, but the timeline has no clip";
			return B_BAD_VALUE;
		}
		const clip_facts* facts = known != nullptr && *known ? (*known)(first->path) : nullptr;
		// Facts without a usable size count as unknown, and the file is opened instead.
		if (facts != nullptr && facts->has_video && facts->width > 0 && facts->height > 0) {
			made.width = facts->width;
			made.height = facts->height;
		} else {
			status_t status = clip_display_size(first->path, &made.width, &made.height, error);
			if (status != B_OK)
				return status;
		}
	}
	made.width = encodable_side(made.width);
	made.height = encodable_side(made.height);
	*resolved = made;
	return B_OK;
}
