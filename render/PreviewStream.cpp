#include "render/PreviewStream.h"

#include <algorithm>
#include <chrono>

#include "model/EventListCopy.h"
#include "platform/kernel/OS.h"
#include "model/OutputSettings.h"
#include "render/PreviewChecks.h"
#include "render/RenderWalk.h"
#include "render/VirtualRenderer.h"

namespace {

// The pacer of a stream from `from`: its first frame is the one shown
// there, or the first one for a time before the edit. `end` gets the
// frames of the whole render, from the same walk.
FramePacer
make_pacer(const RenderWalk& walk, bigtime_t from, int64* end)
{
	*end = walk.TotalFrames();
	const OutputTiming& timing = walk.Timing();
	return FramePacer(timing, from < timing.Origin() ? 0 : timing.FramesBefore(from + 1) - 1);
}

}  // namespace

PreviewStream::PreviewStream(EventList* items, bigtime_t from, const output_format& format,
	PreviewChecks* checks, std::function<void()> ready)
	: PreviewStream(items, from, format, checks, std::move(ready), options())
{
}

PreviewStream::PreviewStream(EventList* items, bigtime_t from, const output_format& format,
	PreviewChecks* checks, std::function<void()> ready, const options& choice)
	:
	fItems(items),
	fFormat(FrameGrabber::ResolvedFormat(items, format)),
	fChecks(checks),
	fReady(std::move(ready)),
	fOptions(choice),
	fRenderFirst(0),
	fNextIndex(0),
	fPacer(make_pacer(RenderWalk(items, fFormat.rate), from, &fEnd))
{
	fOptions.queue = std::max<int32>(1, fOptions.queue);
	fRenderFirst = FrameGrabber::FirstFrameFor(items, fPacer.Timing(), fPacer.First());
	fNextIndex = fRenderFirst;
	fRenderThread = std::thread([this] { RenderLoop(); });
	if (fOptions.presenter)
		fPresenterThread = std::thread([this] { PresenterLoop(); });
}

PreviewStream::~PreviewStream()
{
	Cancel();
	if (fPresenterThread.joinable())
		fPresenterThread.join();
	fRenderThread.join();
	delete_event_list(fItems);
}

void
PreviewStream::Cancel()
{
	std::lock_guard<std::mutex> lock(fLock);
	fCanceled = true;
	fQueue.clear();
	if (fRenderer != nullptr)
		fRenderer->Cancel();
	fWake.notify_all();
}

// On the writer's thread: waits for room in the queue.
status_t
PreviewStream::Take(const uint32* bits, int32 width, int32 height)
{
	int64 index = fNextIndex++;
	if (index < fPacer.First())
		return B_OK;
	auto frame = std::make_shared<preview_frame>();
	FrameGrabber::TakePixels(bits, width, height, frame.get());
	frame->index = index;
	std::unique_lock<std::mutex> lock(fLock);
	fWake.wait(lock, [this] {
		return fCanceled || static_cast<int32>(fQueue.size()) < fOptions.queue;
	});
	if (fCanceled)
		return B_CANCELED;
	fQueue.push_back(std::move(frame));
	fWake.notify_all();
	return B_OK;
}

void
PreviewStream::RenderLoop()
{
	std::string error;
	status_t status = B_OK;
	if (fPacer.First() >= fEnd) {
		status = B_OK;  // nothing left to play
	} else {
		PreviewChecks own;
		status = (fChecks != nullptr ? fChecks : &own)->Check(fItems, &error);
	}
	output_settings settings;
	static_cast<output_format&>(settings) = fFormat;
	VirtualRenderer* renderer = nullptr;
	if (status == B_OK && fPacer.First() < fEnd) {
		std::lock_guard<std::mutex> lock(fLock);
		if (fCanceled) {
			status = B_CANCELED;
		} else {
			renderer = new VirtualRenderer(fItems, &settings);
			renderer->SetFrameWindow(fRenderFirst, fEnd);
			renderer->SetFrameHook([this](const uint32* bits, int32 width, int32 height) {
				return Take(bits, width, height);
			});
			fRenderer = renderer;
			status = renderer->Start();
		}
	}
	if (renderer != nullptr) {
		if (status == B_OK)
			status = renderer->WaitForRender();
		if (status != B_OK)
			error = renderer->ErrorText();
		std::lock_guard<std::mutex> lock(fLock);
		fRenderer = nullptr;
		renderer->Lock();
		renderer->Quit();
	}
	bool failed = false;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fCanceled)
			status = B_CANCELED;
		fStatus = status;
		fError = error;
		fRenderDone = true;
		// A failed stream shows black, with its error line.
		failed = status != B_OK && status != B_CANCELED;
		if (failed) {
			auto black = std::make_shared<preview_frame>();
			FrameGrabber::FillBlack(black.get(), fFormat);
			fQueue.clear();
			fLatest = std::move(black);
		}
		fWake.notify_all();
	}
	if (failed && fReady)
		fReady();
}

bigtime_t
PreviewStream::Present(bigtime_t now)
{
	bool showed = false;
	bigtime_t next = B_INFINITE_TIMEOUT;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fPacer.Anchored() && !fQueue.empty())
			fPacer.Anchor(now);
		while (!fQueue.empty() && !fCanceled) {
			const std::shared_ptr<const preview_frame>& front = fQueue.front();
			FramePacer::verdict verdict = fPacer.Judge(front->index, now);
			if (verdict == FramePacer::WAIT) {
				next = fPacer.DueTime(front->index);
				break;
			}
			if (verdict == FramePacer::SHOW) {
				fLatest = front;
				fShown++;
				showed = true;
			} else {
				fDropped++;
			}
			fQueue.pop_front();
			fWake.notify_all();
		}
	}
	if (showed && fReady)
		fReady();
	return next;
}

void
PreviewStream::PresenterLoop()
{
	std::unique_lock<std::mutex> lock(fLock);
	while (!fCanceled && !(fRenderDone && fQueue.empty())) {
		lock.unlock();
		bigtime_t next = Present(system_time());
		lock.lock();
		if (next == B_INFINITE_TIMEOUT) {
			fWake.wait(lock, [this] { return fCanceled || fRenderDone || !fQueue.empty(); });
		} else {
			bigtime_t wait = next - system_time();
			if (wait > 0)
				fWake.wait_for(lock, std::chrono::microseconds(wait), [this] { return fCanceled; });
		}
	}
}

std::shared_ptr<const preview_frame>
PreviewStream::Latest() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fLatest;
}

int64
PreviewStream::Shown() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fShown;
}

int64
PreviewStream::Dropped() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fDropped;
}

int64
PreviewStream::Queued() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return static_cast<int64>(fQueue.size());
}

bool
PreviewStream::Finished() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fRenderDone && fQueue.empty();
}

bool
PreviewStream::WaitQueued(int32 count, bigtime_t timeout) const
{
	std::unique_lock<std::mutex> lock(fLock);
	return fWake.wait_for(lock, std::chrono::microseconds(timeout), [&] {
		return fRenderDone || static_cast<int32>(fQueue.size()) >= count;
	});
}

bool
PreviewStream::WaitFinished(bigtime_t timeout) const
{
	std::unique_lock<std::mutex> lock(fLock);
	return fWake.wait_for(lock, std::chrono::microseconds(timeout),
		[this] { return fRenderDone && fQueue.empty(); });
}

status_t
PreviewStream::Status() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fStatus;
}

std::string
PreviewStream::ErrorText() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fError;
}
