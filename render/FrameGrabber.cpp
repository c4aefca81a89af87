#include "render/FrameGrabber.h"

#include <algorithm>
#include <filesystem>

#include "effects/filters/FilterDescription.h"
#include "media/DiskWriter.h"
#include "model/EffectCatalogue.h"
#include "model/EventList.h"
#include "platform/kernel/OS.h"
#include "platform/mediafile/MediaFile.h"
#include "platform/mediafile/MediaFormats.h"
#include "platform/mediafile/MediaTrack.h"
#include "render/ItemFields.h"
#include "render/OutputResolution.h"
#include "render/OutputSettings.h"
#include "render/OutputTiming.h"
#include "render/RenderWalk.h"
#include "render/VirtualRenderer.h"

FrameGrabber::FrameGrabber(const std::string& folder)
	:
	fPath((std::filesystem::path(folder) / "preview-frame.mkv").string())
{
}

FrameGrabber::~FrameGrabber()
{
	std::error_code ignored;
	std::filesystem::remove(fPath, ignored);
}

int64
FrameGrabber::FrameIndexAt(EventList* items, bigtime_t time, frame_rate rate)
{
	RenderWalk walk(items, rate);
	if (walk.Boundaries().empty() || time < walk.Timing().Origin()
		|| time >= walk.Boundaries().back())
		return -1;
	// The frame shown at `time` is the last one whose time is not after it.
	int64 index = walk.Timing().FramesBefore(time + 1) - 1;
	return index < walk.TotalFrames() ? index : -1;
}

int64
FrameGrabber::FirstFrameFor(const EventList* items, const OutputTiming& timing, int64 index)
{
	int64 first = index;
	for (int32 i = 0; i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		if (item->kind != KIND_FILTER)
			continue;
		const effect_catalogue_entry* entry = filter_entry(item->effect_type);
		if (entry == nullptr || entry->filter == nullptr
			|| entry->filter->reach != REACH_EARLIER_FRAMES)
			continue;
		int64 start = timing.FramesBefore(item->start);
		int64 end = timing.FramesBefore(item_end(item));
		if (start <= index && index < end)
			first = std::min(first, start);
	}
	return first;
}

void
FrameGrabber::SetOutputFormat(const output_format& format)
{
	std::lock_guard<std::mutex> lock(fFormatLock);
	fFormat = format;
}

static void
fill_black(preview_frame* frame, const output_format& format)
{
	frame->width = format.SameAsFirstClip() ? kDefaultOutputWidth : encodable_side(format.width);
	frame->height = format.SameAsFirstClip() ? kDefaultOutputHeight : encodable_side(format.height);
	frame->pixels.assign(static_cast<size_t>(frame->width) * frame->height, 0xff000000u);
}

// The last frame of the movie's video track.
static status_t
read_last_frame(const std::string& path, preview_frame* frame)
{
	entry_ref ref(path.c_str());
	BMediaFile file(&ref);
	if (file.InitCheck() != B_OK)
		return file.InitCheck();
	BMediaTrack* track = nullptr;
	media_format format;
	for (int32 i = 0; i < file.CountTracks() && track == nullptr; i++) {
		BMediaTrack* candidate = file.TrackAt(i);
		if (candidate != nullptr && candidate->EncodedFormat(&format) == B_OK
			&& format.type == B_MEDIA_ENCODED_VIDEO)
			track = candidate;
	}
	if (track == nullptr)
		return B_MEDIA_BAD_FORMAT;
	media_format decoded = format;
	decoded.type = B_MEDIA_RAW_VIDEO;
	decoded.u.raw_video = media_raw_video_format::wildcard;
	decoded.u.raw_video.display.format = B_RGB32;
	status_t status = track->DecodedFormat(&decoded);
	if (status != B_OK)
		return status;
	int32 width = decoded.u.raw_video.display.line_width;
	int32 height = decoded.u.raw_video.display.line_count;
	std::vector<uint32> pixels(static_cast<size_t>(width) * height);
	bool any = false;
	while (true) {
		int64 count = 1;
		if (track->ReadFrames(pixels.data(), &count) != B_OK || count != 1)
			break;
		any = true;
		frame->width = width;
		frame->height = height;
		frame->pixels = pixels;
	}
	return any ? B_OK : B_MEDIA_BAD_FORMAT;
}

status_t
FrameGrabber::Grab(EventList* items, bigtime_t time, preview_frame* frame, std::string* error)
{
	output_format format;
	{
		std::lock_guard<std::mutex> lock(fFormatLock);
		format = fFormat;
	}
	// "Same as the first clip" is resolved as the render resolves it.
	output_format resolved = format;
	std::string unresolved;
	if (format.SameAsFirstClip() && resolve_output_format(items, format, &resolved, &unresolved) != B_OK)
		resolved = output_format();
	fill_black(frame, resolved);
	frame->index = FrameIndexAt(items, time, resolved.rate);
	if (frame->index < 0)
		return B_OK;
	RenderWalk walk(items, resolved.rate);
	int64 first = FirstFrameFor(items, walk.Timing(), frame->index);

	output_settings settings;
	static_cast<output_format&>(settings) = resolved;
	settings.output_ref = entry_ref(fPath.c_str());
	get_file_format_by_name("matroska", &settings.file_format);
	get_encoder_by_name("ffv1", &settings.video_codec);

	VirtualRenderer* renderer = new VirtualRenderer(items, &settings);
	renderer->SetFrameWindow(first, frame->index + 1);
	status_t status = renderer->Start();
	if (status == B_OK)
		status = renderer->WaitForRender();
	if (status != B_OK && error != nullptr)
		*error = renderer->ErrorText();
	renderer->Lock();
	renderer->Quit();
	if (status != B_OK)
		return status;
	status = read_last_frame(fPath, frame);
	if (status != B_OK) {
		fill_black(frame, resolved);
		if (error != nullptr)
			*error = "cannot read the preview frame back: " + std::string(strerror_status(status));
	}
	return status;
}
