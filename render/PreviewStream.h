// Playback of an edit at normal speed: one continuous render from a time
// into memory, through the same walk, nodes and chain rules as a render.
// The render fills a small queue and waits while it is full; a presenter
// shows each frame at its time by a real-time clock and drops the frames
// that come too late (FramePacer). The clock starts when the first frame is
// there, so start-up costs no frames. Cancel stops everything at once.
// At a shuttle speed n the stream shows every n-th frame of the output's
// grid at n times the pace: forwards the one render runs on and hands over
// only those; backwards the render runs forwards over one stretch at a
// time, from the end back, and its frames are shown from the last; those
// renders make only the pictures shown, on a grid n times coarser. A
// render that falls behind the clock goes on at the frame due once it can
// be there, instead of making frames that would all come too late.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/OutputFormat.h"
#include "render/FrameGrabber.h"
#include "render/FramePacer.h"

class EventList;
struct output_settings;
class PreviewChecks;
class ReaderShelf;
class VirtualRenderer;

class PreviewStream {
public:
	struct options {
		// Frames made ahead at most: enough to cover the wait for the first
		// frame after a cut (over 200 ms at 1280x720 output).
		int32 queue = 8;
		// The presenter's own thread, on the real-time clock; without it the
		// owner calls Present with its own clock readings.
		bool presenter = true;
		// Frames of the grid per frame shown: 1 normal speed, 2, 4, 8
		// faster, negative backwards.
		int32 speed = 1;
		// Where the clip readers are kept between the stream's renders and
		// after it (null: the stream keeps its own while it plays).
		std::shared_ptr<ReaderShelf> readers;
	};

	// Plays the snapshot `items` (held while the stream plays) from timeline time
	// `from` to the end, at `format`'s size and rate ("same as the first
	// clip" resolved as a render does). `checks` (may be null) keeps the
	// clip checks between streams and must outlive the stream. `ready` is
	// called on the presenter's thread whenever a new frame is to be shown,
	// and once when the stream fails.
	PreviewStream(std::shared_ptr<const EventList> items, bigtime_t from,
		const output_format& format, PreviewChecks* checks, std::function<void()> ready);
	PreviewStream(std::shared_ptr<const EventList> items, bigtime_t from,
		const output_format& format, PreviewChecks* checks, std::function<void()> ready,
		const options& choice);
	// Cancels, and waits for the render's end.
	~PreviewStream();

	// Stops the render and the presenter at once. Any thread.
	void Cancel();

	// One step of the presenter at clock reading `now`: anchors the clock
	// at the first frame, drops the queued frames that are late, takes the
	// one that is due. Gives the clock reading to look again at
	// (B_INFINITE_TIMEOUT while no frame is queued).
	bigtime_t Present(bigtime_t now);

	// The frame to show now (null before the first; black after a failure).
	std::shared_ptr<const preview_frame> Latest() const;
	int64 FirstIndex() const { return fPacer.First(); }
	// Frames of the grid per picture shown (negative: backwards).
	int32 Speed() const { return fPacer.Step(); }
	// The timeline time of frame `index`.
	bigtime_t TimeOf(int64 index) const { return fPacer.Timing().FrameTime(index); }
	int64 Shown() const;
	int64 Dropped() const;
	int64 Queued() const;
	// The render has ended and every frame it made has been shown or dropped.
	bool Finished() const;
	// Waits until `count` frames are queued or the render has ended, at most
	// `timeout` µs.
	bool WaitQueued(int32 count, bigtime_t timeout) const;
	// Waits until Finished(), at most `timeout` µs.
	bool WaitFinished(bigtime_t timeout) const;
	// B_OK, B_CANCELED, or the render's error with its line.
	status_t Status() const;
	std::string ErrorText() const;

private:
	void RenderLoop();
	// Renders frames `first` to `end` (exclusive) with frames from `keep`
	// on taken (queued, or kept for a stretch played backwards).
	status_t Render(int64 first, int64 end, int64 keep, const output_settings& settings,
		std::string* error);
	// Forwards: one render, started again further on when it falls behind.
	status_t RenderForwards(const output_settings& settings, std::string* error);
	// Backwards: the stretches from the first frame back to 0, each one
	// rendered forwards, its frames queued from the last.
	status_t RenderBackwards(const output_settings& settings, std::string* error);
	void PresenterLoop();
	status_t Take(const uint32* bits, int32 width, int32 height);
	// Waits for room in the queue (`room` frames) and queues the frame;
	// B_CANCELED when the stream stops meanwhile.
	status_t Queue(std::shared_ptr<const preview_frame> frame, int32 room);
	// The presenter's clock now. With the lock held.
	bigtime_t Reading() const;
	// The time a new render takes to its first picture shown. With the lock held.
	bigtime_t Lead() const;
	// Where a render behind the clock goes on (-1: not behind): the frame
	// due once a new render can make it. With the lock held.
	int64 CatchUp(int64 index, bigtime_t late) const;
	// The frames shown from `index` on before `stop` (either way), counted
	// as dropped when the render leaves them out.
	int64 PicturesBefore(int64 index, int64 stop) const;

	std::shared_ptr<const EventList> fItems;
	output_format fFormat;
	PreviewChecks* fChecks;
	std::function<void()> fReady;
	options fOptions;
	int64 fEnd = 0;        // frames of the whole render
	int64 fRenderFirst;    // the render's first frame (earlier for filters that keep frames)
	int64 fNextIndex;      // of the next frame the writer hands over
	int64 fKeepFrom = 0;   // frames before it are made for the ones after only
	bool fBackwards = false;
	int64 fGrid;           // frames of the output's grid per frame rendered
	bigtime_t fRenderStarted = 0;  // when the render under way started
	bool fTookOne = false;         // it has taken a frame to show
	bigtime_t fLead;               // the time a new render takes to its first frame
	int64 fSkipTo = -1;            // the frame a render behind the clock goes on at
	bigtime_t fReading = 0;        // the last clock reading presented
	std::vector<std::shared_ptr<const preview_frame>> fStretch;  // backwards: the stretch made
	FramePacer fPacer;

	mutable std::mutex fLock;
	mutable std::condition_variable fWake;
	std::deque<std::shared_ptr<const preview_frame>> fQueue;
	std::shared_ptr<const preview_frame> fLatest;
	int64 fShown = 0;
	int64 fDropped = 0;
	bool fCanceled = false;
	bool fRenderDone = false;
	status_t fStatus = B_OK;
	std::string fError;
	VirtualRenderer* fRenderer = nullptr;
	std::thread fRenderThread;
	std::thread fPresenterThread;
};
