/*
 * Turns a time on the timeline into a single picture by running a short offline render and keeping
 * its last frame. Grab maps the time to a frame index, moves the start back where a filter needs
 * earlier frames, and lets a hook on the renderer copy the wanted picture. The walk and resolved
 * format stay cached for as long as the same snapshot and format are asked for. One lock covers a
 * whole grab and another only the format, so setting the format does not wait for a render.
 */
#include "render/FrameGrabber.h"

#include <algorithm>

#include "effects/filters/FilterDescription.h"
#include "media/DiskWriter.h"
#include "model/EffectCatalogue.h"
#include "model/EventList.h"
#include "platform/kernel/OS.h"
#include "render/ItemFields.h"
#include "render/OutputResolution.h"
#include "model/OutputSettings.h"
#include "render/OutputTiming.h"
#include "render/ReaderShelf.h"
#include "render/RenderWalk.h"
#include "render/VirtualRenderer.h"

// One snapshot's format, walk and passed checks, kept for its next picture.
struct FrameGrabber::version_state {
	version_state(std::shared_ptr<const EventList> list, const output_format& asked)
		:
		items(std::move(list)),
		chosen(asked),
		resolved(ResolvedFormat(items.get(), asked)),
		walk(items.get(), resolved.rate)
	{
	}

	bool Serves(const std::shared_ptr<const EventList>& list, const output_format& asked) const
	{
		// Snapshots are compared by address, which is sound because the held pointer keeps that
		// address from being reused. The format compared is the one asked for, before it was
		// resolved.
		return list == items && asked.width == chosen.width && asked.height == chosen.height
			&& asked.rate == chosen.rate;
	}

	// Must stay declared before the resolved format and the walk: members are initialised in this
	// order, and both are built from this pointer.
	std::shared_ptr<const EventList> items;
	output_format chosen;
	output_format resolved;
	RenderWalk walk;
};

FrameGrabber::FrameGrabber() : fReaders(std::make_shared<ReaderShelf>()) {}

// Defined here because the header only declares version_state, and unique_ptr needs the complete
// type to delete it.
FrameGrabber::~FrameGrabber() = default;

int64
FrameGrabber::FrameIndexAt(const EventList* items, bigtime_t time, frame_rate rate)
{
	return FrameIndexAt(RenderWalk(items, rate), time);
}

int64
FrameGrabber::FrameIndexAt(const RenderWalk& walk, bigtime_t time)
{
	if (walk.Boundaries().empty() || time < walk.Timing().Origin()
		|| time >= walk.Boundaries().back())
		return -1;
	// The frame shown at `time` is the last one whose time is not after it.
	int64 index = walk.Timing().FramesBefore(time + 1) - 1;
	return index < walk.TotalFrames() ? index : -1;
}

namespace {

bool
keeps_earlier_frames(const EventComposant* item)
{
	if (item->kind != KIND_FILTER)
		return false;
	const effect_catalogue_entry* entry = filter_entry(item->effect_type);
	return entry != nullptr && entry->filter != nullptr
		&& entry->filter->reach == REACH_EARLIER_FRAMES;
}

}  // namespace

bool
FrameGrabber::NeedsEveryFrame(const EventList* items)
{
	for (int32 i = 0; i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		if (item->kind == KIND_TRANSITION || keeps_earlier_frames(item))
			return true;
	}
	return false;
}

int64
FrameGrabber::FirstFrameFor(const EventList* items, const OutputTiming& timing, int64 index)
{
	int64 first = index;
	for (int32 i = 0; i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		if (!keeps_earlier_frames(item))
			continue;
		int64 start = timing.FramesBefore(item->start);
		int64 end = timing.FramesBefore(item_end(item));
		// The item's range is half open: with a filter on frames 10 to 29, frame 25 needs a start
		// at 10, while frame 30 starts at itself. Where several such filters cover the frame, the
		// earliest start wins.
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

output_format
FrameGrabber::OutputFormat()
{
	std::lock_guard<std::mutex> lock(fFormatLock);
	return fFormat;
}

output_format
FrameGrabber::ResolvedFormat(const EventList* items, const output_format& format)
{
	output_format resolved = format;
	std::string unresolved;
	if (format.SameAsFirstClip() && resolve_output_format(items, format, &resolved, &unresolved) != B_OK)
		resolved = output_format();
	return resolved;
}

void
FrameGrabber::TakePixels(const uint32* bits, int32 width, int32 height, preview_frame* frame)
{
	// Widened before multiplying, so that the product is not computed in 32 bits.
	size_t count = static_cast<size_t>(width) * height;
	frame->width = width;
	frame->height = height;
	frame->pixels.resize(count);
	uint32* out = frame->pixels.data();
	for (size_t i = 0; i < count; i++)
		out[i] = bits[i] | 0xff000000u;
}

void
FrameGrabber::FillBlack(preview_frame* frame, const output_format& format)
{
	frame->width = format.SameAsFirstClip() ? kDefaultOutputWidth : encodable_side(format.width);
	frame->height = format.SameAsFirstClip() ? kDefaultOutputHeight : encodable_side(format.height);
	frame->pixels.assign(static_cast<size_t>(frame->width) * frame->height, 0xff000000u);
}

status_t
FrameGrabber::Grab(const std::shared_ptr<const EventList>& items, bigtime_t time,
	preview_frame* frame, std::string* error)
{
	std::lock_guard<std::mutex> grabbing(fGrabLock);
	output_format asked = OutputFormat();
	if (fVersion == nullptr || !fVersion->Serves(items, asked))
		fVersion = std::make_unique<version_state>(items, asked);
	version_state& version = *fVersion;
	const output_format& resolved = version.resolved;
	// Black goes in first, so the early returns below leave a valid picture.
	FillBlack(frame, resolved);
	frame->index = FrameIndexAt(version.walk, time);
	if (frame->index < 0)
		return B_OK;
	// Once per version; a failure is looked at again (the file may be back).
	if (status_t status = fChecks.Check(items, error); status != B_OK)
		return status;
	int64 first = FirstFrameFor(items.get(), version.walk.Timing(), frame->index);

	// Only the last frame of the window is kept.
	output_settings settings;
	static_cast<output_format&>(settings) = resolved;
	int64 index = first;
	const int64 wanted = frame->index;
	bool kept = false;
	VirtualRenderer* renderer = new VirtualRenderer(items.get(), &settings);
	// The end is exclusive: for frame 25 with a filter from 10, the window is 10 to 26 and the
	// first 15 pictures are passed over.
	renderer->SetFrameWindow(first, wanted + 1);
	renderer->SetReaderShelf(fReaders);
	// The hook holds references to locals of this call, so the render has to be over before they
	// go out of scope.
	renderer->SetFrameHook([&](const uint32* bits, int32 width, int32 height) {
		if (index++ == wanted) {
			TakePixels(bits, width, height, frame);
			kept = true;
		}
		return B_OK;
	});
	status_t status = renderer->Start();
	if (status == B_OK)
		status = renderer->WaitForRender();
	// Read before Quit, after which the renderer must not be touched.
	if (status != B_OK && error != nullptr)
		*error = renderer->ErrorText();
	renderer->Lock();
	renderer->Quit();
	if (status == B_OK && !kept) {
		status = B_MEDIA_BAD_FORMAT;
		if (error != nullptr)
			*error = "the render made no picture at " + std::to_string(time / 1e6) + " s";
	}
	// The hook may have stored its picture before the render failed, so black is put back.
	if (status != B_OK)
		FillBlack(frame, resolved);
	return status;
}
