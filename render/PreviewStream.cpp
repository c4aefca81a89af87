#include "render/PreviewStream.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "platform/kernel/OS.h"
#include "model/OutputSettings.h"
#include "render/PreviewChecks.h"
#include "render/ReaderShelf.h"
#include "render/RenderWalk.h"
#include "render/VirtualRenderer.h"

namespace {

// The pacer of a stream from `from`: its first frame is the one shown
// there, or the first one for a time before the edit (backwards: the last
// one for a time after it). `end` gets the frames of the whole render, from
// the same walk.
FramePacer
make_pacer(const RenderWalk& walk, bigtime_t from, int32 speed, int64 grid, int64* end)
{
	*end = walk.TotalFrames();
	const OutputTiming& timing = walk.Timing();
	int64 first = from < timing.Origin() ? 0 : timing.FramesBefore(from + 1) - 1;
	if (speed < 0 && *end > 0)
		first = std::min(first, *end - 1);
	// On a coarser grid the pictures shown are those that lie on it.
	first -= first % grid;
	return FramePacer(timing, first, speed);
}

// Frames of the output's grid per frame the stream's renders make.
// Backwards at a shuttle speed only the pictures shown are rendered, on a
// grid `speed` times coarser: the frames between are decoded to get there,
// but neither converted nor passed down the chain. Not where an item counts
// the frames it is given (it needs them all), nor below kMinOutputRate.
int64
render_grid(const EventList* items, const output_format& format, int32 speed)
{
	if (speed >= -1 || FrameGrabber::NeedsEveryFrame(items))
		return 1;
	const int64 step = -int64(speed);
	if (format.rate.PerSecond() / double(step) < kMinOutputRate
		|| int64(format.rate.den) * step > INT32_MAX)
		return 1;
	return step;
}

// Backwards, the frames of one stretch are held until it is made: at most
// about 48 MiB of them, 4 to 48 pictures. Each stretch costs a render's
// start and a seek, so they grow from 8 pictures (a quick first picture)
// to the most held while they are made in time (`late`: the last one was
// not, and they keep their size).
int64
stretch_pictures(const output_format& format, int64 made, bool late)
{
	int64 bytes = std::max<int64>(1, int64(format.width) * format.height * 4);
	int64 most = std::clamp<int64>((int64(48) << 20) / bytes, 4, 48);
	if (made == 0)
		return std::min<int64>(most, 8);
	return std::clamp<int64>(late ? made : made * 2, 4, most);
}

// A render this late for a frame to show (µs of the clock) goes on further on.
constexpr bigtime_t kBehind = 300000;
// What a new render takes to its first frame, until one has been measured.
constexpr bigtime_t kFirstLead = 300000;

}  // namespace

PreviewStream::PreviewStream(std::shared_ptr<const EventList> items, bigtime_t from,
	const output_format& format, PreviewChecks* checks, std::function<void()> ready)
	: PreviewStream(std::move(items), from, format, checks, std::move(ready), options())
{
}

PreviewStream::PreviewStream(std::shared_ptr<const EventList> items, bigtime_t from,
	const output_format& format, PreviewChecks* checks, std::function<void()> ready,
	const options& choice)
	:
	fItems(std::move(items)),
	fFormat(FrameGrabber::ResolvedFormat(fItems.get(), format)),
	fChecks(checks),
	fReady(std::move(ready)),
	fOptions(choice),
	fRenderFirst(0),
	fNextIndex(0),
	fLead(kFirstLead),
	fGrid(render_grid(fItems.get(), fFormat, choice.speed)),
	fPacer(make_pacer(RenderWalk(fItems.get(), fFormat.rate), from,
		choice.speed == 0 ? 1 : choice.speed, fGrid, &fEnd))
{
	fOptions.queue = std::max<int32>(1, fOptions.queue);
	if (fOptions.readers == nullptr)
		fOptions.readers = std::make_shared<ReaderShelf>();
	fRenderFirst = FrameGrabber::FirstFrameFor(fItems.get(), fPacer.Timing(), fPacer.First());
	fNextIndex = fRenderFirst;
	fBackwards = fPacer.Step() < 0;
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
}

void
PreviewStream::Cancel()
{
	std::lock_guard<std::mutex> lock(fLock);
	fCanceled = true;
	fQueue.clear();
	// Non-null only while RenderLoop holds a live renderer; both sides use it under fLock.
	if (fRenderer != nullptr)
		fRenderer->Cancel();
	fWake.notify_all();
}

bigtime_t
PreviewStream::Reading() const
{
	return fOptions.presenter ? system_time() : fReading;
}

// A clock the owner gives runs on its own time: renders take none of it.
bigtime_t
PreviewStream::Lead() const
{
	return fOptions.presenter ? fLead : 0;
}

int64
PreviewStream::CatchUp(int64 index, bigtime_t late) const
{
	if (!fPacer.Anchored())
		return -1;
	bigtime_t now = Reading();
	if (now - fPacer.DueTime(index) < late)
		return -1;
	int64 target = fPacer.DueAt(now + Lead());
	return (target - index) * fPacer.Step() > 0 ? target : -1;
}

int64
PreviewStream::PicturesBefore(int64 index, int64 stop) const
{
	int64 step = std::abs(fPacer.Step());
	int64 span = std::max<int64>(0, fBackwards ? index - stop : stop - index);
	return (span + step - 1) / step;
}

// On the writer's thread: the frames shown are queued (backwards: kept for
// the stretch), the others only made for them.
status_t
PreviewStream::Take(const uint32* bits, int32 width, int32 height)
{
	int64 index = fNextIndex;
	fNextIndex += fGrid;
	if (index < fKeepFrom || !fPacer.Shows(index))
		return B_OK;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fTookOne && !fBackwards) {
			fTookOne = true;
			fLead = std::clamp<bigtime_t>((system_time() - fRenderStarted) * 3 / 2, 50000, 2000000);
		}
		int64 target = fBackwards ? -1 : CatchUp(index, kBehind);
		// A render behind goes on no further than the last picture, which
		// always shows: the play ends on it.
		if (target >= 0)
			target = std::min(target, fPacer.LastShown(fEnd));
		if (target > index) {
			fDropped += PicturesBefore(index, std::min(target, fEnd));
			fSkipTo = target;
			return B_CANCELED;
		}
	}
	auto frame = std::make_shared<preview_frame>();
	FrameGrabber::TakePixels(bits, width, height, frame.get());
	frame->index = index;
	if (fBackwards) {
		fStretch.push_back(std::move(frame));
		return B_OK;
	}
	return Queue(std::move(frame), fOptions.queue);
}

status_t
PreviewStream::Queue(std::shared_ptr<const preview_frame> frame, int32 room)
{
	std::unique_lock<std::mutex> lock(fLock);
	fWake.wait(lock, [&] {
		return fCanceled || static_cast<int32>(fQueue.size()) < room;
	});
	if (fCanceled)
		return B_CANCELED;
	fQueue.push_back(std::move(frame));
	fWake.notify_all();
	return B_OK;
}

status_t
PreviewStream::Render(int64 first, int64 end, int64 keep, const output_settings& settings,
	std::string* error)
{
	VirtualRenderer* renderer = nullptr;
	status_t status = B_OK;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fCanceled)
			return B_CANCELED;
		// Frames [first, end) of the output's grid are frames from
		// first / fGrid on of the render's (rounded up).
		const int64 from = (first + fGrid - 1) / fGrid, to = (end + fGrid - 1) / fGrid;
		fNextIndex = from * fGrid;
		fKeepFrom = keep;
		fRenderStarted = system_time();
		fTookOne = false;
		renderer = new VirtualRenderer(fItems.get(), &settings);
		renderer->SetFrameWindow(from, to);
		renderer->SetReaderShelf(fOptions.readers);
		renderer->SetFrameHook([this](const uint32* bits, int32 width, int32 height) {
			return Take(bits, width, height);
		});
		fRenderer = renderer;
		status = renderer->Start();
	}
	if (status == B_OK)
		status = renderer->WaitForRender();
	if (status != B_OK)
		*error = renderer->ErrorText();
	std::lock_guard<std::mutex> lock(fLock);
	fRenderer = nullptr;
	renderer->Lock();
	renderer->Quit();
	return status;
}

status_t
PreviewStream::RenderForwards(const output_settings& settings, std::string* error)
{
	for (int64 from = fPacer.First(); from < fEnd;) {
		status_t status = Render(FrameGrabber::FirstFrameFor(fItems.get(), fPacer.Timing(), from), fEnd,
			from, settings, error);
		std::lock_guard<std::mutex> lock(fLock);
		if (fSkipTo < 0 || fCanceled)
			return status;
		from = fSkipTo;
		fSkipTo = -1;
		error->clear();
	}
	return B_OK;
}

status_t
PreviewStream::RenderBackwards(const output_settings& settings, std::string* error)
{
	const int64 step = -fPacer.Step();
	// Room for the stretch shown while the next one is made.
	const int32 room = static_cast<int32>(stretch_pictures(fFormat, INT32_MAX, false)) + fOptions.queue;
	int64 pictures = 0;
	bool late = false;
	for (int64 end = fPacer.First() + 1; end > 0;) {
		pictures = stretch_pictures(fFormat, pictures, late);
		const int64 span = pictures * step;
		late = false;
		{
			// Behind the clock: the stretch starts at the picture due once it is made.
			std::lock_guard<std::mutex> lock(fLock);
			int64 top = fPacer.First() - (fPacer.First() - (end - 1) + step - 1) / step * step;
			int64 due = fPacer.Anchored() ? fPacer.DueAt(Reading() + Lead()) : top;
			if (due < top) {
				int64 stop = std::max<int64>(due, -1);
				fDropped += PicturesBefore(top, stop);
				end = stop + 1;
				late = true;
			}
		}
		if (end <= 0)
			break;
		int64 start = std::max<int64>(0, end - span);
		fStretch.clear();
		bigtime_t began = system_time();
		status_t status = Render(FrameGrabber::FirstFrameFor(fItems.get(), fPacer.Timing(), start), end,
			start, settings, error);
		if (status != B_OK)
			return status;
		{
			std::lock_guard<std::mutex> lock(fLock);
			fLead = std::clamp<bigtime_t>((system_time() - began) * 3 / 2, 50000, 4000000);
		}
		for (auto frame = fStretch.rbegin(); frame != fStretch.rend(); ++frame) {
			status = Queue(std::move(*frame), room);
			if (status != B_OK)
				return status;
		}
		end = start;
	}
	fStretch.clear();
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
	settings.rate.den *= static_cast<int32>(fGrid);
	if (status == B_OK && fPacer.First() < fEnd) {
		status = fBackwards ? RenderBackwards(settings, &error) : RenderForwards(settings, &error);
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
		fReading = now;
		if (!fPacer.Anchored() && !fQueue.empty())
			fPacer.Anchor(now);
		while (!fQueue.empty() && !fCanceled) {
			const std::shared_ptr<const preview_frame>& front = fQueue.front();
			FramePacer::verdict verdict = fPacer.Judge(front->index, now);
			// The last picture is never dropped: it stays on screen.
			if (verdict == FramePacer::DROP && front->index == fPacer.LastShown(fEnd))
				verdict = FramePacer::SHOW;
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
		// Present takes fLock itself. The wait below tests its condition under the lock again, so
		// a frame queued in between is not missed.
		lock.unlock();
		bigtime_t next = Present(system_time());
		lock.lock();
		if (next == B_INFINITE_TIMEOUT) {
			fWake.wait(lock, [this] { return fCanceled || fRenderDone || !fQueue.empty(); });
		} else {
			bigtime_t wait = next - system_time();
			// Only a cancel cuts this wait short: frames queued meanwhile come after the one
			// waited for.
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

// Also true when the render ended with fewer than `count` frames. A `count` above the queue's
// limit can be met only that way.
bool
PreviewStream::WaitQueued(int32 count, bigtime_t timeout) const
{
	std::unique_lock<std::mutex> lock(fLock);
	return fWake.wait_for(lock, std::chrono::microseconds(timeout), [&] {
		return fRenderDone || static_cast<int32>(fQueue.size()) >= count;
	});
}

// Without the presenter thread, another thread has to call Present for the queue to empty.
bool
PreviewStream::WaitFinished(bigtime_t timeout) const
{
	std::unique_lock<std::mutex> lock(fLock);
	return fWake.wait_for(lock, std::chrono::microseconds(timeout),
		[this] { return fRenderDone && fQueue.empty(); });
}

// Also B_OK while the render is still running.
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
