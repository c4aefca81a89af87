// Deinterlaces decoded pictures with the libraries' bwdif filter: one
// picture out for each picture in, only those marked interlaced touched.
// The filter library is loaded when a deinterlacer is first made, not at
// start-up: it brings some seventy libraries, and every program of ours
// would take a third longer to start (before it can answer a signal).
#pragma once

#include "platform/mediafile/FFmpegSupport.h"

struct AVFilterGraph;
struct AVFilterContext;

namespace mediafile {

class Deinterlacer {
public:
	Deinterlacer() = default;
	~Deinterlacer();
	Deinterlacer(const Deinterlacer&) = delete;
	Deinterlacer& operator=(const Deinterlacer&) = delete;

	// Made for pictures like `frame` of a stream of `timeBase`; false when
	// the filter library or the filter cannot be had.
	bool Make(const AVFrame* frame, AVRational timeBase);
	bool Made() const { return fGraph != nullptr; }
	// Hands a picture over (its buffers are kept by reference); B_OK or B_BAD_DATA.
	status_t Push(AVFrame* frame);
	// The next deinterlaced picture: B_OK, B_WOULD_BLOCK when it needs
	// another picture first, B_LAST_BUFFER_ERROR after the last one.
	status_t Pull(AVFrame* frame);
	// No more pictures: the one held comes out.
	void Finish();
	bool Finished() const { return fFinished; }
	// Back to nothing made (a seek).
	void Reset();

private:
	AVFilterGraph* fGraph = nullptr;
	AVFilterContext* fIn = nullptr;
	AVFilterContext* fOut = nullptr;
	bool fFinished = false;
};

}  // namespace mediafile
