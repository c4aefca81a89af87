// The picture a render of a timeline writes at one time: the same walk,
// nodes and chain rules as a render, run over one frame of the whole
// render's frame grid into a lossless scratch movie that is read back.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "model/OutputFormat.h"

#include "platform/support/SupportDefs.h"

class EventList;
class OutputTiming;

struct preview_frame {
	int32 width = 0;
	int32 height = 0;
	int64 index = -1;  // frame of the whole render; -1 outside the edit (black)
	std::vector<uint32> pixels;  // B_RGB32, row after row
};

class FrameGrabber {
public:
	// The scratch movie is written in `folder`.
	explicit FrameGrabber(const std::string& folder);
	~FrameGrabber();

	// The frame of a render of `items` shown at `time`: the last one whose
	// time is not after it; -1 when `time` lies outside the edit (black).
	static int64 FrameIndexAt(EventList* items, bigtime_t time, frame_rate rate = frame_rate());
	// The first frame the render must make for frame `index` to come out
	// as in a whole render: a filter that keeps earlier frames runs from
	// its item's first frame.
	static int64 FirstFrameFor(const EventList* items, const OutputTiming& timing, int64 index);

	// The render's picture at timeline time `time`. B_OK, or an error with
	// its line in `error` (the frame is then black).
	status_t Grab(EventList* items, bigtime_t time, preview_frame* frame, std::string* error);

	// The output's size and rate the pictures are made at, as a render of
	// the edit would make them. Any thread.
	void SetOutputFormat(const output_format& format);

private:
	std::string fPath;
	std::mutex fFormatLock;
	output_format fFormat;
};
