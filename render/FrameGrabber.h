// The picture a render of a timeline writes at one time: the same walk,
// nodes and chain rules as a render, run over one frame of the whole
// render's frame grid, with the writer handing its frames to memory.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/OutputFormat.h"
#include "render/PreviewChecks.h"

#include "platform/support/SupportDefs.h"

class EventList;
class OutputTiming;
class ReaderShelf;
class RenderWalk;

struct preview_frame {
	int32 width = 0;
	int32 height = 0;
	int64 index = -1;  // frame of the whole render; -1 outside the edit (black)
	std::vector<uint32> pixels;  // B_RGB32, row after row
};

class FrameGrabber {
public:
	FrameGrabber();
	~FrameGrabber();

	// The frame of a render of `items` shown at `time`: the last one whose
	// time is not after it; -1 when `time` lies outside the edit (black).
	static int64 FrameIndexAt(const EventList* items, bigtime_t time, frame_rate rate = frame_rate());
	static int64 FrameIndexAt(const RenderWalk& walk, bigtime_t time);
	// The first frame the render must make for frame `index` to come out
	// as in a whole render: a filter that keeps earlier frames runs from
	// its item's first frame.
	static int64 FirstFrameFor(const EventList* items, const OutputTiming& timing, int64 index);
	// Whether some item of `items` counts the frames it is given (a filter
	// that works on earlier frames, a transition's progress), so that only a
	// render of every frame of the grid shows what a render writes.
	static bool NeedsEveryFrame(const EventList* items);

	// The render's picture of the snapshot `items` at timeline time `time`.
	// B_OK, or an error with its line in `error` (the frame is then black).
	// Pictures of one snapshot (one version of the edit) share its walk,
	// its checks and the readers of its clips, kept open between them.
	status_t Grab(const std::shared_ptr<const EventList>& items, bigtime_t time,
		preview_frame* frame, std::string* error);

	// The output's size and rate the pictures are made at, as a render of
	// the edit would make them. Any thread.
	void SetOutputFormat(const output_format& format);
	output_format OutputFormat();
	// The output's size and rate for `items`, "same as the first clip"
	// resolved as a render resolves it (the default when it cannot be).
	static output_format ResolvedFormat(const EventList* items, const output_format& format);
	// The writer's frame as a picture: the fourth byte of B_RGB32 is no
	// alpha, so it is made opaque, as the movie a render writes stores it.
	static void TakePixels(const uint32* bits, int32 width, int32 height, preview_frame* frame);
	// A black picture of the format's size.
	static void FillBlack(preview_frame* frame, const output_format& resolved);

	PreviewChecks& Checks() { return fChecks; }
	// The clip readers kept between pictures and streams.
	const std::shared_ptr<ReaderShelf>& Readers() const { return fReaders; }

private:
	PreviewChecks fChecks;
	std::shared_ptr<ReaderShelf> fReaders;
	std::mutex fGrabLock;
	std::mutex fFormatLock;
	output_format fFormat;

	// What the last snapshot grabbed gave, for the next picture of it.
	struct version_state;
	std::unique_ptr<version_state> fVersion;
};
