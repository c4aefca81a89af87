/*
 * Finds how long a movie file lasts and whether it carries encoded audio by walking its tracks.
 * The entry_ref forms open a BMediaFile for the one call and pass it to the forms that take an
 * open file.
 */
#include "media/MediaDuration.h"

#include <algorithm>

#include "platform/mediafile/MediaFile.h"
#include "platform/support/Diagnostics.h"

status_t MediaDuration(const entry_ref& ref, int64* duration)
{
	if (duration == nullptr)
		return B_BAD_VALUE;
	BMediaFile file(&ref);
	return media_duration(file, duration);
}

status_t media_duration(BMediaFile& file, int64* duration)
{
	if (duration == nullptr)
		return B_BAD_VALUE;
	*duration = 0;
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;
	int32 count = file.CountTracks();
	if (count <= 0)
		return B_ERROR;
	int64 longest = 0;
	for (int32 i = 0; i < count; i++) {
		BMediaTrack* track = file.TrackAt(i);
		if (track == nullptr) {
			diag_printf("cannot contruct BMediaTrack object\n");
			return B_ERROR;
		}
		// The longest track decides: 4000000 and 5000000 µs give 5000000. The result is stored
		// after the loop, so a track that fails leaves 0.
		longest = std::max<int64>(longest, track->Duration());
	}
	*duration = longest;
	return B_OK;
}

bool MediaHasSound(const entry_ref& ref)
{
	BMediaFile file(&ref);
	return media_has_sound(file);
}

bool media_has_sound(BMediaFile& file)
{
	for (int32 i = 0; file.InitCheck() == B_OK && i < file.CountTracks(); i++) {
		BMediaTrack* track = file.TrackAt(i);
		media_format format;
		if (track != nullptr && track->EncodedFormat(&format) == B_OK
			&& format.type == B_MEDIA_ENCODED_AUDIO)
			return true;
	}
	return false;
}
