/*
 * Hands frames between the writer and one encoding thread under a single lock and one condition
 * variable. A frame goes from FreeFrame to the caller, through Queue to Run for encoding, and back
 * to the free list; a lent one enters by QueueLent and is freed after its turn instead. The first
 * error stays in fStatus: it wakes waiting callers, and frames taken after it pass through
 * unencoded.
 */
#include "platform/mediafile/EncoderThread.h"

#include "platform/mediafile/FFmpegSupport.h"

namespace mediafile {

// The thread starts within the initialiser list. fThread is declared last, so every field Run uses
// is ready by then.
EncoderThread::EncoderThread(std::function<status_t(AVFrame*)> encode, int32 format,
	int32 width, int32 height, int32 frames)
	: fEncode(std::move(encode)),
	  fFormat(format),
	  fWidth(width),
	  fHeight(height),
	  fFrames(frames < 1 ? 1 : frames),
	  fThread([this] { Run(); })
{
}

EncoderThread::~EncoderThread()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fQuit = true;
	}
	fChanged.notify_all();
	fThread.join();
	for (Queued& queued : fQueued)
		av_frame_free(&queued.frame);
	for (AVFrame* frame : fFree)
		av_frame_free(&frame);
}

AVFrame* EncoderThread::FreeFrame()
{
	AVFrame* frame = nullptr;
	{
		std::unique_lock<std::mutex> lock(fLock);
		fChanged.wait(lock, [this] { return !fFree.empty() || fMade < fFrames || fStatus != B_OK; });
		if (fStatus != B_OK)
			return nullptr;
		if (!fFree.empty()) {
			frame = fFree.back();
			fFree.pop_back();
		} else {
			// The place is counted before the frame is allocated outside the lock, so two callers
			// cannot both take the last one. Each failure below gives it back.
			fMade++;
		}
	}
	if (frame == nullptr) {
		frame = av_frame_alloc();
		if (frame != nullptr) {
			frame->format = fFormat;
			frame->width = fWidth;
			frame->height = fHeight;
			if (av_frame_get_buffer(frame, 0) < 0)
				av_frame_free(&frame);
		}
		if (frame == nullptr) {
			std::lock_guard<std::mutex> lock(fLock);
			fMade--;
			return nullptr;
		}
	}
	// The encoder may still hold the pixels of a frame it took earlier: the
	// frame then gets pixels of its own (the old ones are not copied, they
	// are all written anew).
	if (!av_frame_is_writable(frame)) {
		av_frame_unref(frame);
		frame->format = fFormat;
		frame->width = fWidth;
		frame->height = fHeight;
		if (av_frame_get_buffer(frame, 0) < 0) {
			av_frame_free(&frame);
			std::lock_guard<std::mutex> lock(fLock);
			fMade--;
			return nullptr;
		}
	}
	return frame;
}

status_t EncoderThread::Queue(AVFrame* frame, bool encode)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fStatus != B_OK || !encode) {
		fFree.push_back(frame);
	} else {
		fQueued.push_back({frame, false});
		fChanged.notify_all();
	}
	return fStatus;
}

status_t EncoderThread::QueueLent(AVFrame* frame)
{
	std::unique_lock<std::mutex> lock(fLock);
	fChanged.wait(lock, [this] {
		// The frame being encoded has left the queue but still counts: with fFrames at 3, two
		// queued and one busy make the caller wait.
		return int32(fQueued.size()) + (fBusy ? 1 : 0) < fFrames || fStatus != B_OK;
	});
	if (fStatus != B_OK) {
		lock.unlock();
		av_frame_free(&frame);
		return Status();
	}
	fQueued.push_back({frame, true});
	fChanged.notify_all();
	return B_OK;
}

status_t EncoderThread::Drain()
{
	std::unique_lock<std::mutex> lock(fLock);
	fChanged.wait(lock, [this] { return fQueued.empty() && !fBusy; });
	return fStatus;
}

status_t EncoderThread::Status()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fStatus;
}

void EncoderThread::Run()
{
	std::unique_lock<std::mutex> lock(fLock);
	for (;;) {
		fChanged.wait(lock, [this] { return fQuit || !fQueued.empty(); });
		// Quitting wins over waiting frames; the destructor frees those after the join.
		if (fQuit)
			return;
		AVFrame* frame = fQueued.front().frame;
		const bool lent = fQueued.front().lent;
		fQueued.pop_front();
		fBusy = true;
		const status_t before = fStatus;
		// Encoding runs unlocked, so the writer can fill and queue frames meanwhile.
		lock.unlock();
		const status_t status = before != B_OK ? before : fEncode(frame);
		lock.lock();
		fBusy = false;
		if (status != B_OK && fStatus == B_OK)
			fStatus = status;
		if (lent) {
			// The encoder keeps its own reference where it needs the pixels
			// longer.
			lock.unlock();
			av_frame_free(&frame);
			lock.lock();
		} else {
			fFree.push_back(frame);
		}
		fChanged.notify_all();
	}
}

}  // namespace mediafile
