/*
 * Runs a render on its own thread: RenderLoop checks the job, WriteMovie walks the timeline
 * through a node chain into a DiskWriter, and the finished file is moved over the output. The
 * looper's thread receives the writer's stop messages and releases fLockSem, on which the render
 * thread waits in AcquireSegment before it edits the chain for the next segment. Fail keeps the
 * text of the first failure for ErrorText and the done hook. fStatus is set before fDone, and the
 * methods that report results look at fDone first.
 */
#include "render/VirtualRenderer.h"

#include <filesystem>
#include <set>

#include "media/DecodeTally.h"
#include "media/DiskWriter.h"
#include "model/EffectCatalogue.h"
#include "model/EventList.h"
#include "model/parameter_list.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/ParameterWeb.h"
#include "platform/mediafile/MediaFile.h"
#include "platform/support/Diagnostics.h"
#include "render/ChainEditor.h"
#include "render/ItemFields.h"
#include "render/OutputResolution.h"
#include "render/NodeChain.h"
#include "render/OutputTiming.h"
#include "render/RenderChecks.h"
#include "render/PartPreRoll.h"
#include "render/PatientCall.h"
#include "render/RenderWalk.h"
#include "render/SoundPlan.h"
#include "render/TemporaryOutput.h"

namespace fs = std::filesystem;

// The wait for the writer wakes five times a second to look for a cancel, a write error or a clock
// that stands still; 60 seconds without movement end the render.
static constexpr bigtime_t kPollInterval = 200000;
static constexpr bigtime_t kDefaultStallTimeout = 60000000;

// The walk's hooks: each boundary waits for the writer's stop of the
// segment before; the segment's frames count as written once it has.
class VirtualRenderer::Hooks : public RenderWalk::Hooks {
public:
	Hooks(VirtualRenderer* renderer, const OutputTiming& timing)
		: fRenderer(renderer), fTiming(timing)
	{
	}

	// The first call returns before anything was rolled, with fPendingEnd still 0. After that, a
	// segment's frames count as done only when its stop has come without an error.
	status_t AcquireSegment() override
	{
		status_t status = fRenderer->AcquireSegment();
		if (status == B_OK)
			fRenderer->fFramesDone = fPendingEnd;
		return status;
	}
	status_t Continue() override
	{
		return fRenderer->fCanceled ? fRenderer->Fail(B_CANCELED, "the render was canceled") : B_OK;
	}
	// Called before the roll, so that fSegmentStop is in place before the writer can report a stop
	// to compare with it.
	void SegmentStarting(int32 segment, int64 first, int64 end, bigtime_t start,
		bigtime_t stop) override
	{
		fPendingEnd = end;
		fRenderer->fSegmentTimeline = fTiming.TimelineTime(start, first, segment);
		fRenderer->fSegmentEnd = end;
		fRenderer->fSegmentStart = start;
		fRenderer->fSegmentStop = stop;
	}

private:
	VirtualRenderer* fRenderer;
	OutputTiming fTiming;
	int64 fPendingEnd = 0;
};

VirtualRenderer::VirtualRenderer(const EventList* timeline, const output_settings* settings)
	:
	BLooper(nullptr, B_NORMAL_PRIORITY, 100),
	fTimeline(timeline),
	fRenderThread(-1),
	fLockSem(-1),
	fRoster(nullptr),
	fWriter(nullptr),
	fSettings(settings),
	fTotalFrames(0),
	fFramesDone(0),
	fDone(false),
	fStatus(B_OK),
	fStallTimeout(kDefaultStallTimeout),
	fSegmentStart(0),
	fSegmentStop(INT64_MIN),
	fEarlyStop(-1),
	fSegmentEnd(0),
	fWriterTime(0),
	fForce(false),
	fCanceled(false)
{
	// Starts the looper's message thread, without which no stop of the writer would arrive. The
	// timeline and the settings are held by pointer and must outlive the render.
	Run();
}

VirtualRenderer::~VirtualRenderer()
{
	// A render still going is waited for, not canceled, because its thread uses this object and
	// the semaphore; call Cancel first to end it soon.
	if (fRenderThread >= 0 && !fDone) {
		status_t ignored;
		wait_for_thread(fRenderThread, &ignored);
	}
	if (fLockSem >= 0)
		delete_sem(fLockSem);
}

status_t
VirtualRenderer::Start()
{
	// A count of 1 lets the first AcquireSegment through, when no segment has been rolled yet.
	// Each later one needs a release from MessageReceived.
	fLockSem = create_sem(1, "Lock Sem");
	if (fLockSem < 0)
		return -1;
	fRenderThread = spawn_thread(renderstart, "Renderer Thread", B_NORMAL_PRIORITY, this);
	if (fRenderThread < 0)
		return -1;
	return resume_thread(fRenderThread);
}

status_t
VirtualRenderer::renderstart(void* renderer)
{
	return static_cast<VirtualRenderer*>(renderer)->RenderLoop();
}

void
VirtualRenderer::MessageReceived(BMessage* message)
{
	if (message->what == B_MEDIA_NODE_STOPPED) {
		// A stop before the segment's end means frames were not written.
		int64 when = 0;
		// fEarlyStop is set before the release, so the thread that wakes finds it. With a segment
		// due to stop at 2000000, a stop at 1960000 ends the render as 0.040 s short.
		if (message->FindInt64("be:performance_time", &when) == B_OK && when < fSegmentStop)
			fEarlyStop = when;
		release_sem(fLockSem);
		return;
	}
}

status_t
VirtualRenderer::WaitForRender()
{
	if (fRenderThread < 0)
		return B_BAD_THREAD_ID;
	status_t result = B_OK;
	wait_for_thread(fRenderThread, &result);
	return fStatus;
}

std::string
VirtualRenderer::ErrorText() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fError;
}

void
VirtualRenderer::SetDoneHook(std::function<void(status_t, const std::string&)> hook)
{
	// RenderLoop copies the hook when it finishes, so one set later is not called. It runs on the
	// render thread and must not wait for the render.
	std::lock_guard<std::mutex> lock(fLock);
	fDoneHook = std::move(hook);
}

int64
VirtualRenderer::FramesWritten() const
{
	if (fDone)
		return fStatus == B_OK ? fWritten.load() : std::max(fWritten.load(), fFramesDone.load());
	// Within the segment being written, the writer's clock tells how far it is.
	int64 done = fFramesDone;
	// One second into a segment at 25 frames a second this gives 25 - 1 = 24 frames on top of
	// those done.
	double into = (fWriterTime - fSegmentStart) * (fSettings->rate.PerSecond() / 1e6) - 1;
	if (into > 0)
		done += static_cast<int64>(into);
	// The writer's clock and the segment's start are updated at different moments, so the estimate
	// is held to the segment's end.
	return std::min<int64>(done, std::max<int64>(fSegmentEnd, fFramesDone));
}

status_t
VirtualRenderer::Fail(status_t status, const std::string& text)
{
	std::lock_guard<std::mutex> lock(fLock);
	// The first text wins, as it is nearest the cause; later calls only pass their status through.
	// B_OK is turned into B_ERROR so that a failure cannot be returned as success.
	if (fError.empty())
		fError = text;
	return status != B_OK ? status : B_ERROR;
}

// Waits for the writer's stop. A writer that writes nothing for the stall
// timeout ends the render instead of hanging it.
status_t
VirtualRenderer::AcquireSegment()
{
	bigtime_t lastTime = fWriter != nullptr ? fWriter->OfflineTime() : 0;
	bigtime_t lastChange = system_time();
	while (true) {
		status_t status = acquire_sem_etc(fLockSem, 1, B_RELATIVE_TIMEOUT, kPollInterval);
		if (status == B_OK && fEarlyStop >= 0) {
			char text[160];
			snprintf(text, sizeof(text), "the writer stopped %.3f s before the end of a segment: "
				"frames are missing", (fSegmentStop - fEarlyStop) / 1e6);
			return Fail(B_ERROR, text);
		}
		// Looked at even when the semaphore was acquired, because Cancel releases it too: waking
		// up does not prove that the writer stopped.
		if (fCanceled)
			return Fail(B_CANCELED, "the render was canceled");
		// Asked before B_OK is returned, so that a stop after a failed write does not count the
		// segment as written.
		status_t written = fWriter != nullptr ? fWriter->Result()->write.load() : B_OK;
		if (written != B_OK)
			return Fail(written, "cannot write the output file " + fSettings->output_ref.path()
				+ ": " + strerror_status(written));
		if (status == B_OK)
			return B_OK;
		if (status != B_TIMED_OUT && status != B_WOULD_BLOCK)
			return Fail(status, "the render was interrupted");
		bigtime_t now = fWriter != nullptr ? fWriter->OfflineTime() : lastTime;
		// FramesWritten reads this to show progress within the segment.
		fWriterTime = now;
		if (now != lastTime) {
			lastTime = now;
			lastChange = system_time();
		} else if (system_time() - lastChange > fStallTimeout) {
			char text[160];
			// The place named is the segment's timeline position plus the clock's advance in it.
			// The advance is held at 0 while the clock still shows a time before the segment.
			snprintf(text, sizeof(text),
				"the render stalled: no frame was written for %.0f s (at %.3f s of the timeline)",
				fStallTimeout / 1e6,
				(fSegmentTimeline + std::max<bigtime_t>(0, now - fSegmentStart)) / 1e6);
			return Fail(B_TIMED_OUT, text);
		}
	}
}

void
VirtualRenderer::Cancel()
{
	// The flag is set before the release, so that the woken wait sees it.
	fCanceled = true;
	// Wakes the wait for the writer at once.
	if (fLockSem >= 0 && !fDone)
		release_sem(fLockSem);
}

status_t
VirtualRenderer::CheckRender(const EventList* items, const output_settings* settings, bool force,
	const char* projectPath, std::string* error)
{
	return check_render(items, settings, force, projectPath, error);
}

std::vector<std::string>
VirtualRenderer::DecodeWarnings() const
{
	std::vector<std::string> lines;
	// The mixer belongs to the running render until fDone is set; the decode counts below are
	// given at any time.
	if (fSound != nullptr && fDone)
		lines = fSound->Warnings();
	if (fDecodeTally == nullptr)
		return lines;
	for (const auto& [path, counts] : fDecodeTally->Counts()) {
		if (counts.failed > 0) {
			lines.push_back(std::to_string(counts.failed) + " frames of " + path
				+ " could not be decoded (shown black)");
		}
	}
	for (const std::string& warning : fDecodeTally->Warnings())
		lines.push_back(warning);
	return lines;
}

VirtualRenderer::picture_counts
VirtualRenderer::PictureCounts() const
{
	picture_counts counts;
	if (fDecodeTally != nullptr && fDone) {
		const DecodeTally::pictures pictures = fDecodeTally->Pictures();
		counts.decoded = pictures.decoded;
		counts.converted = pictures.converted;
	}
	return counts;
}

// A clip that gave no picture at all makes the movie worthless.
status_t
VirtualRenderer::CheckDecoding()
{
	for (const auto& [path, counts] : fDecodeTally->Counts()) {
		// A clip that failed in part passes and gets a line in DecodeWarnings: 3 bad frames of 100
		// are a warning, 100 of 100 an error.
		if (counts.failed > 0 && counts.decoded == 0) {
			return Fail(B_MEDIA_UNSUPPORTED_FILE, std::to_string(counts.failed) + " frames of "
				+ path + " could not be decoded (shown black): no picture of the clip decodes");
		}
	}
	return B_OK;
}

// Creates the writer on `partialPath`, walks the timeline and deletes the
// writer, which closes the file. B_OK only when every write and the close
// succeeded.
status_t
VirtualRenderer::WriteMovie(const std::string& partialPath)
{
	const std::string& finalPath = fSettings->output_ref.path();
	fSound = nullptr;
	// Sound is made only for a whole movie that goes to a file. A part or a render to a frame hook
	// carries none.
	if (!fFrameHook && fWindowFirst == 0 && fWindowEnd == INT64_MAX && fSettings->HasSound()) {
		sound_plan plan = plan_timeline_sound(fTimeline, fFormat.rate, fSettings->sample_rate,
			fSettings->channels, &fCanceled);
		// After a cancel the plan may lack fades, and looking for sound would open files for
		// nothing.
		if (!fCanceled && plan_has_sound(plan))
			fSound = std::make_shared<SoundMixer>(std::move(plan));
	}
	RenderWalk walk(fTimeline, fFormat.rate);
	// With pre-roll the walk may begin before the window, and the writer is told to skip the extra
	// frames: a window from 100 walked from 90 skips 10.
	int64 first = fPreRoll ? preroll_first(fTimeline, walk.Timing(), fWindowFirst) : fWindowFirst;
	walk.SetFrameWindow(first, fWindowEnd);
	fRoster = BMediaRoster::Roster();
	entry_ref partial(partialPath.c_str());
	fWriter = new DiskWriter(partial, fSettings->file_format, fSettings->video_codec,
		fSettings->audio_codec, 0, fFormat);
	// The writer gets all its settings before SetRefFor, which can already fail because of the
	// sound.
	fWriter->SetFrameHook(fFrameHook);
	fWriter->SetSound(fSound);
	fWriter->SetSkippedFrames(fWindowFirst - first);
	if (fPreRoll) {
		// Frames 100 to 200 of 1000 are tagged "100:200/1000"; an open window ends at the total.
		fWriter->SetFileTag(kPartTag, std::to_string(fWindowFirst) + ":"
			+ std::to_string(std::min(fWindowEnd, walk.TotalFrames())) + "/"
			+ std::to_string(walk.TotalFrames()));
	}
	// Taken now because the result must outlive the writer: how the close went is known only after
	// the writer is deleted.
	std::shared_ptr<DiskWriter::write_result> result = fWriter->Result();
	media_node writerNode = fWriter->Node();
	bigtime_t length = 0;
	status_t status = patiently([&] { return fRoster->SetRefFor(writerNode, partial, true, &length); });
	if (status != B_OK && result->sound_refused) {
		status = Fail(status, "cannot create the output file " + finalPath + ": the encoder "
			+ fSettings->audio_codec.short_name + " cannot write sound of "
			+ std::to_string(fSettings->sample_rate) + " Hz in " + std::to_string(fSettings->channels)
			+ " channels in the format " + fSettings->file_format.short_name);
	} else if (status != B_OK) {
		status = Fail(status, "cannot create the output file " + finalPath + ": "
			+ (status == B_MEDIA_BAD_FORMAT
				? std::string("the encoder ") + fSettings->video_codec.short_name
					+ " cannot write a video track of " + std::to_string(fFormat.width) + "x"
					+ std::to_string(fFormat.height) + " in the format "
					+ fSettings->file_format.short_name
				: std::string(strerror_status(status))));
	}

	BMessenger messenger(this);
	if (status == B_OK) {
		patiently([&] { return fRoster->SetRunModeNode(writerNode, BMediaNode::B_OFFLINE); });
		// Watching begins before the walk, or the first stop could be missed and the wait would
		// run into the stall timeout.
		fRoster->StartWatching(messenger, writerNode, B_MEDIA_NODE_STOPPED);

		NodeChain chain(fRoster, writerNode, walk.Timing(), fFormat);
		chain.SetDecodeTally(fDecodeTally);
		chain.SetTimeline(fTimeline);
		chain.SetFirstFrame(first);
		chain.SetReaderShelf(fShelf);
		ChainEditor editor(&chain, chain.Writer());
		Hooks hooks(this, walk.Timing());
		fFramesBegan = true;
		status = walk.Run(&editor, &hooks);
		// Only an item whose node could not be made needs the chain's text; a hook that ends the
		// walk has already called Fail.
		if (status != B_OK && walk.FailedItem() != nullptr)
			Fail(status, chain.ErrorText());
		editor.ReleaseAll();
		if (status == B_OK)
			chain.KeepReaders();
		fRoster->StopWatching(messenger, writerNode, B_MEDIA_NODE_STOPPED);
	}
	// Deleting the writer closes the file.
	fRoster->ReleaseNode(writerNode);
	// From here on only `result` may be read; the chain and its editor went out of scope before
	// the release.
	fWriter = nullptr;
	if (status == B_OK && !result->closed) {
		// Someone else still holds the node: the file is not finished.
		status = Fail(B_BUSY, "cannot finish the output file " + finalPath);
	}
	status_t failed = result->write != B_OK ? result->write.load() : result->close.load();
	if (status == B_OK && failed != B_OK) {
		status = Fail(failed, "cannot write the output file " + finalPath + ": "
			+ strerror_status(failed));
	}
	fWritten = result->frames.load();
	// Every frame of the grid is written once, or the movie is not whole.
	const int64 expected = std::max<int64>(0,
		std::min(fWindowEnd, walk.TotalFrames()) - std::max<int64>(0, fWindowFirst));
	// A window from 100 to 200 on a timeline of 150 frames expects 50; one that begins past the
	// end expects 0.
	if (status == B_OK && fWritten != expected) {
		status = Fail(B_ERROR, std::to_string(fWritten.load()) + " frames of "
			+ std::to_string(expected) + " were written: the movie is not whole");
	}
	if (status == B_OK)
		status = CheckDecoding();
	return status;
}

status_t
VirtualRenderer::RenderLoop()
{
	{
		// The total is known before the checks, so progress can be shown while they open files.
		RenderWalk walk(fTimeline, fSettings->rate);
		fTotalFrames = walk.TotalFrames();
	}
	fDecodeTally = std::make_shared<DecodeTally>();
	std::string error;
	const char* project = fProjectPath.empty() ? nullptr : fProjectPath.c_str();
	// With a frame hook there is no output file, so the checks, the temporary file and the commit
	// are all left out.
	const bool toMemory = static_cast<bool>(fFrameHook);
	status_t status = toMemory ? B_OK
		: check_render(fTimeline, fSettings, fForce, project, &error, &fCanceled);
	if (status != B_OK)
		Fail(status, error);
	if (status == B_OK) {
		status = resolve_output_format(fTimeline, *fSettings, &fFormat, &error);
		if (status != B_OK)
			Fail(status, error);
	}
	if (status == B_OK && fCanceled)
		status = Fail(B_CANCELED, "the render was canceled");

	// The movie is written into a file of its own beside the output and
	// moved over it once complete: a failed render keeps what was there.
	TemporaryOutput partial;
	if (status == B_OK && !toMemory) {
		status = partial.Create(fSettings->output_ref.path(), &error);
		if (status != B_OK)
			Fail(status, error);
	}
	if (status == B_OK)
		status = WriteMovie(toMemory ? std::string() : partial.Path());
	// The last look at the flag before the output is replaced; a later cancel no longer stops the
	// movie.
	if (status == B_OK && fCanceled)
		status = Fail(B_CANCELED, "the render was canceled");
	if (status == B_OK && !toMemory) {
		status = partial.Commit(&error);
		if (status != B_OK)
			Fail(status, error);
	}
	// Does nothing after a commit. After a failure it removes the file before the done hook runs.
	partial.Discard();

	if (status != B_OK && ErrorText().empty())
		Fail(status, strerror_status(status));
	fStatus = status;
	std::function<void(status_t, const std::string&)> hook;
	{
		// The hook is copied under the lock but called without it, since ErrorText takes the same
		// mutex and would otherwise block forever.
		std::lock_guard<std::mutex> lock(fLock);
		hook = fDoneHook;
	}
	fDone = true;
	if (hook)
		hook(status, ErrorText());
	return status == B_OK ? 0 : status;
}

// Effect nodes.

void
VirtualRenderer::FindFilter(int32 type, media_node* node)
{
	make_filter_node(type, node);
}

void
VirtualRenderer::FindTransition(int32 type, media_node* node)
{
	make_transition_node(type, node);
}

void
VirtualRenderer::SetFilterParameters(media_node node, parameter_list* list)
{
	// Without a list the node keeps the values it has.
	if (list == nullptr || list->CountItems() == 0)
		return;
	BParameterWeb* web = nullptr;
	if (patiently([&] { return BMediaRoster::Roster()->GetParameterWebFor(node, &web); }) != B_OK
		|| web == nullptr)
		return;
	BParameterGroup* group = web->GroupAt(0);
	for (int32 i = 0; group != nullptr && i < group->CountParameters(); i++) {
		BParameter* parameter = group->ParameterAt(i);
		// Parameters are matched by id, not by position. The first element with the id wins, and a
		// parameter that has none is left as it is.
		for (int32 j = 0; j < list->CountItems(); j++) {
			parameter_list_elem* elem = list->ItemAt(j);
			if (elem != nullptr && elem->id == parameter->ID()) {
				patiently([&] { return parameter->SetValue(elem->value, elem->size, system_time()); });
				break;
			}
		}
	}
	// The web from GetParameterWebFor belongs to the caller; its group and parameters go with it.
	delete web;
}
