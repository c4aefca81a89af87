/*
 * A single worker thread turns the newest request into a picture: Request fills one pending slot,
 * Loop empties it, calls the grab function without holding the lock and stores the outcome where
 * Latest reads it. One mutex guards the slot, the counters and the flags, and one condition
 * variable wakes both the worker and WaitIdle.
 */
#include "ui/PreviewFeed.h"

#include <chrono>


PreviewFeed::PreviewFeed(grab_function grab, std::function<void()> ready)
	:
	fGrab(std::move(grab)),
	fReady(std::move(ready))
{
	// Started in the body, once the fields that Loop reads are initialised.
	fThread = std::thread([this] { Loop(); });
}

PreviewFeed::~PreviewFeed()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fQuitting = true;
	}
	fWake.notify_all();
	fThread.join();
}

void
PreviewFeed::Request(std::shared_ptr<const EventList> items, bigtime_t time)
{
	// Carries the replaced snapshot out of the locked block, so that a last reference is released
	// without the lock held.
	std::shared_ptr<const EventList> dropped;
	{
		std::lock_guard<std::mutex> lock(fLock);
		dropped = std::move(fPending);
		fPending = std::move(items);
		fPendingTime = time;
		fRequested++;
	}
	fWake.notify_all();
}

PreviewFeed::result
PreviewFeed::Latest() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fLatest;
}

int64
PreviewFeed::Requested() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fRequested;
}

int64
PreviewFeed::Made() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fMade;
}

bool
PreviewFeed::WaitIdle(bigtime_t timeout) const
{
	std::unique_lock<std::mutex> lock(fLock);
	return fWake.wait_for(lock, std::chrono::microseconds(timeout),
		[this] { return fPending == nullptr && !fBusy; });
}

void
PreviewFeed::Loop()
{
	std::unique_lock<std::mutex> lock(fLock);
	while (true) {
		fWake.wait(lock, [this] { return fQuitting || fPending != nullptr; });
		if (fQuitting)
			return;
		std::shared_ptr<const EventList> items = std::move(fPending);
		bigtime_t time = fPendingTime;
		// Replaced requests count too: if three arrive before the worker looks, the picture made
		// carries serial 3.
		int64 serial = fRequested;
		fPending = nullptr;
		fBusy = true;
		lock.unlock();

		result made;
		made.time = time;
		made.serial = serial;
		made.status = fGrab(items, time, &made.frame, &made.error);
		items.reset();

		lock.lock();
		fLatest = std::move(made);
		fMade++;
		lock.unlock();
		// The hook runs before the feed counts as idle, so whoever waited
		// for idle finds the picture announced.
		if (fReady)
			fReady();
		lock.lock();
		fBusy = false;
		fWake.notify_all();
	}
}
