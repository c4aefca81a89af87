// The renderer: turns a timeline into a movie file. A looper (it receives
// the writer's stop notices) with a thread of its own, "Renderer Thread",
// that walks the timeline's boundaries and edits and rolls the node chain
// one segment at a time; "Lock Sem" lets the thread go on when the writer
// has finished a segment.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app/Looper.h"
#include "platform/kernel/OS.h"
#include "media/DiskWriter.h"
#include "platform/media/MediaDefs.h"
#include "model/OutputSettings.h"

class BMediaRoster;
class DecodeTally;
class ReaderShelf;
class DiskWriter;
class EventList;
class parameter_list;
class SoundMixer;

class VirtualRenderer : public BLooper {
public:
	// Renders `timeline` into the output that `settings` names (neither is
	// owned; both must outlive the render). The render only reads the items,
	// so one snapshot serves any number of renders at once. The looper runs
	// at once.
	VirtualRenderer(const EventList* timeline, const output_settings* settings);
	~VirtualRenderer() override;

	// Starts the render thread. -1 when the semaphore or the thread cannot
	// be made.
	status_t Start();
	void MessageReceived(BMessage* message) override;
	// The render itself, on the render thread. 0 when the movie was written.
	status_t RenderLoop();

	// The checks the render runs before it writes anything: the timeline
	// can make a movie, the output replaces nothing it must not (an existing
	// file that is not a movie only with `force`: B_FILE_EXISTS), every clip
	// opens and decodes at its in-point. `projectPath` (may be null) is the
	// project file, never to be written over. Any thread; one line in `error`.
	static status_t CheckRender(const EventList* items, const output_settings* settings,
		bool force, const char* projectPath, std::string* error);

	// Allows replacing an existing file that is not a movie.
	void SetForce(bool force) { fForce = force; }
	// The project file the timeline came from, refused as output.
	void SetProjectPath(const std::string& path) { fProjectPath = path; }
	// Writes only frames [first, end) of the whole render (a preview).
	void SetFrameWindow(int64 first, int64 end) { fWindowFirst = first; fWindowEnd = end; }
	// Writes only frames [first, end) of the whole render, into a file of
	// their own (a part): effects that keep earlier frames run from their
	// item's start without writing, so the frames are the whole render's.
	// The file is tagged kPartTag "A:B/T": frames A to B - 1 of T.
	static constexpr const char* kPartTag = "kestrel_part";
	void SetPartWindow(int64 first, int64 end)
	{
		SetFrameWindow(first, end);
		fPreRoll = true;
	}
	// Renders into memory: every frame goes to `hook` (on the writer's
	// thread) and no file is written, so the output is neither checked nor
	// made; the caller checks the timeline and its clips. Before Start.
	void SetFrameHook(DiskWriter::frame_hook hook) { fFrameHook = std::move(hook); }
	// Takes the clip readers from `shelf` and puts them back when the render
	// has ended well (a preview's pictures, one after the other). Before Start.
	void SetReaderShelf(std::shared_ptr<ReaderShelf> shelf) { fShelf = std::move(shelf); }
	// Stops the render within a second; the temporary file is removed, the
	// output left as it was, and RenderStatus() becomes B_CANCELED. Any thread.
	void Cancel();

	// After a render: one line per clip some of whose frames could not be
	// decoded and were shown black, and per clip whose sound could not be
	// opened or decoded whole.
	std::vector<std::string> DecodeWarnings() const;

	// After a render: the pictures the readers decoded and those they
	// converted for the chain, beside FramesWritten().
	struct picture_counts {
		int64 decoded = 0;
		int64 converted = 0;
	};
	picture_counts PictureCounts() const;

	// Effect nodes by catalogue value; out of range: `node` is left as it is.
	static void FindFilter(int32 type, media_node* node);
	static void FindTransition(int32 type, media_node* node);
	// Applies the item's stored values to the node's parameters.
	static void SetFilterParameters(media_node node, parameter_list* list);

	// Waits for the render thread to end; gives RenderLoop's result.
	status_t WaitForRender();
	// The result once the render is done: B_OK, or an error with its text.
	status_t RenderStatus() const { return fStatus; }
	std::string ErrorText() const;
	bool IsDone() const { return fDone; }
	// Whether a failed render failed before its first frame: a check refused
	// it, or the output or its encoder could not be made.
	bool RefusedBeforeFrames() const { return fDone && fStatus != B_OK && !fFramesBegan; }

	// Progress: frames of the whole render, and frames written so far (once
	// the render is done: the frames the writer wrote, counted one by one).
	int64 TotalFrames() const { return fTotalFrames; }
	int64 FramesWritten() const;

	// Called on the render thread when the render has ended, with the
	// result and the error text (empty on success).
	void SetDoneHook(std::function<void(status_t, const std::string&)> hook);
	// How long the writer may go without writing a frame before the render
	// is given up as stalled (µs).
	void SetStallTimeout(bigtime_t timeout) { fStallTimeout = timeout; }

private:
	static status_t renderstart(void* renderer);
	status_t Fail(status_t status, const std::string& text);
	status_t AcquireSegment();
	status_t WriteMovie(const std::string& partialPath);
	status_t CheckDecoding();

	class Hooks;
	friend class Hooks;

	const EventList* fTimeline;
	thread_id fRenderThread;
	sem_id fLockSem;
	BMediaRoster* fRoster;
	DiskWriter* fWriter;
	const output_settings* fSettings;
	output_format fFormat;  // the settings' size and rate, resolved when the render starts

	std::atomic<int64> fTotalFrames;
	std::atomic<int64> fFramesDone;  // frames of the segments already written
	std::atomic<int64> fWritten{0};
	std::atomic<bool> fFramesBegan{false};  // the walk over the segments has begun  // frames the writer wrote, once it is closed
	std::atomic<bool> fDone;
	std::atomic<status_t> fStatus;
	bigtime_t fStallTimeout;
	std::atomic<bigtime_t> fSegmentStart;  // roll times of the segment being written
	std::atomic<bigtime_t> fSegmentStop;
	std::atomic<bigtime_t> fSegmentTimeline{0};  // timeline time of the segment's roll start
	std::atomic<bigtime_t> fEarlyStop;     // when the writer stopped short, or -1
	std::atomic<int64> fSegmentEnd;        // frames written once the segment is done
	std::atomic<bigtime_t> fWriterTime;    // the writer's clock, as last seen
	bool fForce;
	std::string fProjectPath;
	int64 fWindowFirst = 0;
	int64 fWindowEnd = INT64_MAX;
	bool fPreRoll = false;
	std::atomic<bool> fCanceled;
	DiskWriter::frame_hook fFrameHook;
	std::shared_ptr<ReaderShelf> fShelf;
	std::shared_ptr<DecodeTally> fDecodeTally;
	std::shared_ptr<SoundMixer> fSound;  // the render's sound, when it has any
	mutable std::mutex fLock;
	std::string fError;
	std::function<void(status_t, const std::string&)> fDoneHook;
};
