// The preview's worker: pictures of the edit are computed off the window
// thread, one at a time. Requests coalesce: while a picture is being made,
// newer requests replace each other, and only the newest is made next, so
// a dragged playhead never queues up work it has already left behind.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "render/FrameGrabber.h"

class EventList;

class PreviewFeed {
public:
	// Makes the picture of `items` at `time` into the frame; an error line
	// when it cannot. Runs on the feed's thread.
	using grab_function = std::function<status_t(const std::shared_ptr<const EventList>& items,
		bigtime_t time, preview_frame* frame, std::string* error)>;

	// `ready` is called on the feed's thread whenever a new picture is
	// there to take, and has returned before the feed next counts as idle.
	PreviewFeed(grab_function grab, std::function<void()> ready);
	// Waits for the picture being made, drops what is pending.
	~PreviewFeed();

	// Asks for the picture of the snapshot `items` (held until it is made
	// or a newer request replaces it) at `time`. Any thread.
	void Request(std::shared_ptr<const EventList> items, bigtime_t time);

	struct result {
		preview_frame frame;
		bigtime_t time = 0;
		status_t status = B_OK;
		std::string error;
		int64 serial = 0;  // the request it answers, counted from 1
	};
	// The newest picture made (serial 0 before the first). Any thread.
	result Latest() const;
	// Requests made, and pictures made, so far.
	int64 Requested() const;
	int64 Made() const;
	// Waits until every request made so far is answered or dropped for a
	// newer one, at most `timeout` µs; true when it is.
	bool WaitIdle(bigtime_t timeout) const;

private:
	void Loop();

	grab_function fGrab;
	std::function<void()> fReady;
	mutable std::mutex fLock;
	mutable std::condition_variable fWake;
	std::shared_ptr<const EventList> fPending;
	bigtime_t fPendingTime = 0;
	int64 fRequested = 0;
	int64 fMade = 0;
	bool fBusy = false;
	bool fQuitting = false;
	result fLatest;
	std::thread fThread;
};
