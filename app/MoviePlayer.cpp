/*
 * Decides whether a file holds video, and plays one by wiring a file reader to the default video
 * output through the media roster. The application calls is_playable_movie first, since
 * play_movie_file makes its reader without testing the file.
 */
#include "app/MoviePlayer.h"

#include "media/FileReader.h"
#include "platform/interface/Alert.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/TimeSource.h"
#include "platform/mediafile/MediaFile.h"
#include "platform/mediafile/MediaTrack.h"
#include "platform/storage/EntryRef.h"
#include "platform/support/Errors.h"

bool is_playable_movie(const char* path)
{
	entry_ref ref(path);
	BMediaFile file(&ref);
	if (file.InitCheck() != B_OK)
		return false;
	for (int32 i = 0; i < file.CountTracks(); i++) {
		BMediaTrack* track = file.TrackAt(i);
		if (track == nullptr)
			continue;
		media_format format;
		bool video = track->EncodedFormat(&format) == B_OK && format.IsVideo();
		// Given back before the result is looked at, so the early return holds no track.
		file.ReleaseTrack(track);
		if (video)
			return true;
	}
	return false;
}

void play_movie_file(const char* path, BMediaRoster* roster,
	const std::function<BTimeSource*()>& clock)
{
	FileReader* reader = new FileReader(path, path, 0);
	roster->RegisterNode(reader);
	media_node videoNode;
	if (roster->GetVideoOutput(&videoNode) != B_OK)
		return;
	media_input input;
	int32 count = 0;
	// B_OK can come with a count of 0 when no raw video input is free, so both are tested.
	if (roster->GetFreeInputsFor(videoNode, &input, 1, &count, B_MEDIA_RAW_VIDEO) != B_OK || count < 1)
		return;
	media_output output;
	if (roster->GetFreeOutputsFor(reader->Node(), &output, 1, &count, B_MEDIA_RAW_VIDEO) != B_OK
		|| count < 1)
		return;
	media_format format;
	roster->GetFormatFor(output, &format);
	status_t status = roster->Connect(output.source, input.destination, &format, &output, &input);
	if (status != B_OK) {
		(new BAlert("Attention", strerror_status(status), "OK"))->Go(nullptr);
		return;
	}
	BTimeSource* time_source = clock();
	if (time_source == nullptr)
		return;
	if (roster->SetTimeSourceFor(reader->ID(), time_source->ID()) != B_OK)
		return;
	if (roster->SetTimeSourceFor(videoNode.node, time_source->ID()) != B_OK)
		return;
	// Both nodes get one start time, 40000 microseconds (40 ms) ahead, so that they begin together
	// and the request reaches them before it is due.
	bigtime_t start = time_source->PerformanceTimeFor(BTimeSource::RealTime() + 40000);
	roster->StartNode(reader->Node(), start);
	roster->StartNode(videoNode, start);
}
