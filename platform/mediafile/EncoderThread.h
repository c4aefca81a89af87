// Runs a track's encoder on a thread of its own: the writer converts the
// next frame while the encoder takes the last one, instead of one after
// the other.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/support/SupportDefs.h"

struct AVFrame;

namespace mediafile {

class EncoderThread {
public:
	// `encode` is called on the thread, one frame at a time, in the order the
	// frames were queued. Frames are pictures of the library's pixel format
	// `pixelFormat` and width x height; at most `frames` of them exist
	// (filled, queued or being encoded).
	EncoderThread(std::function<status_t(AVFrame*)> encode, int32 pixelFormat, int32 width,
		int32 height, int32 frames);
	// Frames still waiting are dropped.
	~EncoderThread();

	EncoderThread(const EncoderThread&) = delete;
	EncoderThread& operator=(const EncoderThread&) = delete;

	// A frame to fill and queue; waits while all are taken. Null when none
	// can be made (B_NO_MEMORY) or the encoder failed (its error): Status().
	AVFrame* FreeFrame();
	// Queues a frame from FreeFrame, or gives it back unencoded. Returns the
	// first error the encoder gave so far: once it failed, frames are no
	// longer encoded.
	status_t Queue(AVFrame* frame, bool encode = true);
	// Queues a frame of the caller's (its pixels lent, reference-counted),
	// waiting while `frames` frames are queued or being encoded; the frame is
	// freed once encoded (or dropped), which gives back its reference.
	status_t QueueLent(AVFrame* frame);
	// Waits until every queued frame is encoded; the first error, if any.
	status_t Drain();
	status_t Status();

private:
	void Run();

	std::function<status_t(AVFrame*)> fEncode;
	const int32 fFormat;
	const int32 fWidth, fHeight;
	const int32 fFrames;
	std::mutex fLock;
	std::condition_variable fChanged;
	struct Queued {
		AVFrame* frame;
		bool lent;  // the caller's: freed after encoding, not kept
	};
	std::deque<Queued> fQueued;
	std::vector<AVFrame*> fFree;
	int32 fMade = 0;
	bool fBusy = false;
	bool fQuit = false;
	status_t fStatus = B_OK;
	std::thread fThread;
};

}  // namespace mediafile
