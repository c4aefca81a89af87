/*
 * Turns a timeline into sound pieces and cross-fades counted in output samples, then mixes that
 * plan block by block. The pieces come straight from the items. The fades come from running the
 * picture's own RenderWalk and ChainEditor over a backend that makes no nodes, so that sound and
 * picture agree on which transition plays where. The hooks note one entry for each segment rolled,
 * and the entries holding a transition become fades. All positions count from the walk's origin.
 */
#include "render/SoundPlan.h"

#include <map>
#include <set>

#include "model/EventList.h"
#include "render/ChainEditor.h"
#include "render/ItemFields.h"
#include "render/RenderChecks.h"
#include "render/RenderWalk.h"

namespace {

// Wires nothing: the walk only tells what the chain would hold.
class PlanBackend : public ChainBackend {
public:
	chain_node CreateReader(const EventComposant* item) override { return Make(item); }
	chain_node CreateFilter(const EventComposant* item) override { return Make(item); }
	chain_node CreateTransition(const EventComposant* item) override { return Make(item); }
	chain_node CreateBlack(chain_node) override { return Make(nullptr); }
	status_t Connect(chain_node, chain_node, int32) override { return B_OK; }
	void Disconnect(chain_node, chain_node, int32) override {}
	void Release(chain_node) override {}
	void Roll(chain_node, bigtime_t, bigtime_t, bigtime_t) override {}
	// The editor must get the answer a real render would get, or it would build another chain here
	// than the picture's.
	bool ShowsPicture(const EventComposant* clip) override { return fPictures.Shows(clip); }

	// Hands out a new number for each node and remembers its item, so that PlanHooks can go from
	// the chain's transition node back to the timeline item. Black has a null item.
	chain_node Make(const EventComposant* item)
	{
		items[fNext] = item;
		return fNext++;
	}
	std::map<chain_node, const EventComposant*> items;

private:
	chain_node fNext = 1;
	ClipPictures fPictures;
};

// Notes, for every segment, the frames it holds and the transition that
// mixes the tracks there.
class PlanHooks : public RenderWalk::Hooks {
public:
	struct segment {
		int64 first, end;
		const EventComposant* transition;
		int main;
	};

	PlanHooks(const ChainEditor* editor, const PlanBackend* backend,
		const std::atomic<bool>* canceled)
		: fEditor(editor), fBackend(backend), fCanceled(canceled) {}
	// There is no writer to wait for; this only lets a cancel end the walk.
	status_t AcquireSegment() override
	{
		return fCanceled != nullptr && *fCanceled ? B_CANCELED : B_OK;
	}
	// The walk calls this after a boundary's ends and start are applied and before the roll, so
	// the editor's state read here is the one that holds for this segment.
	void SegmentStarting(int32, int64 first, int64 end, bigtime_t, bigtime_t) override
	{
		const EventComposant* transition = nullptr;
		if (fEditor->TransitionActive()) {
			auto found = fBackend->items.find(fEditor->Transition());
			if (found != fBackend->items.end())
				transition = found->second;
		}
		segments.push_back({first, end, transition, fEditor->MainTrack()});
	}
	std::vector<segment> segments;

private:
	const ChainEditor* fEditor;
	const PlanBackend* fBackend;
	const std::atomic<bool>* fCanceled;
};

}  // namespace

sound_plan plan_timeline_sound(const EventList* timeline, const frame_rate& rate, int32 sampleRate,
	int32 channels, const std::atomic<bool>* canceled)
{
	sound_plan plan;
	plan.rate = sampleRate;
	plan.channels = channels;
	RenderWalk walk(timeline, rate);
	const OutputTiming& timing = walk.Timing();
	// The length follows the whole frames, not the last item's end, so that sound and picture stop
	// together: 10 frames at 25 a second are 19200 samples at 48000 Hz.
	plan.length = sound_samples_for_frames(walk.TotalFrames(), rate, sampleRate);
	const bigtime_t origin = timing.Origin();

	for (int32 i = 0; i < timeline->CountItems(); i++) {
		const EventComposant* item = timeline->ItemAt(i);
		if (!item_has_file(item) || item->path == nullptr || item->duration <= 0)
			continue;
		sound_piece piece;
		piece.path = item->path;
		piece.track = item_sound_track(item->kind);
		// Start and end are each converted from their own time, so clips that meet in time also
		// meet on the same sample, with no gap or overlap.
		piece.first = sound_sample_at(item->start - origin, sampleRate);
		piece.end = std::min(sound_sample_at(item_end(item) - origin, sampleRate), plan.length);
		piece.source_begin = item->source_begin;
		// A muted piece stays in the plan at volume 0, so plan_has_sound still counts its file.
		const bool silent = item->mute || timeline->TrackMuted(piece.track);
		piece.volume = silent ? 0.0f : float(clip_volume(item)) / 100.0f;
		if (item->kind == KIND_AUDIO) {
			// Each fade as long as the item at most, from its own start or to its own end.
			const int64 itemEnd = sound_sample_at(item_end(item) - origin, sampleRate);
			const bigtime_t in = std::min(item->fade_in, item->duration);
			const bigtime_t out = std::min(item->fade_out, item->duration);
			if (in > 0)
				piece.fade_in = {sound_sample_at(item->start - origin, sampleRate),
					sound_sample_at(item->start + in - origin, sampleRate), false};
			// Both ends come from the item and not from piece.end, which may have been cut to
			// plan.length; cutting the piece must not move its fade.
			if (out > 0)
				piece.fade_out = {sound_sample_at(item_end(item) - out - origin, sampleRate), itemEnd, true};
		}
		// A piece before the render's start is cut there.
		if (piece.first < 0) {
			// The source moves on by what is cut off: 480 samples at 48000 Hz are 10000
			// microseconds.
			piece.source_begin += sound_time_of(-piece.first, sampleRate);
			piece.first = 0;
		}
		if (piece.end > piece.first)
			plan.pieces.push_back(piece);
	}

	// The transitions, as the render's chain holds them: only a timeline
	// with transitions (and sound) needs the walk.
	bool transitions = false;
	for (int32 i = 0; i < timeline->CountItems() && !transitions; i++)
		transitions = timeline->ItemAt(i)->kind == KIND_TRANSITION;
	if (!transitions || plan.pieces.empty())
		return plan;
	PlanBackend backend;
	ChainEditor editor(&backend, backend.Make(nullptr));
	PlanHooks hooks(&editor, &backend, canceled);
	// The status is not needed: after a cancel, the segments noted so far still give their fades.
	walk.Run(&editor, &hooks);
	for (const PlanHooks::segment& s : hooks.segments) {
		if (s.transition == nullptr)
			continue;
		// Its pictures run from 0 at its first frame to 100 % at its last.
		const int64 firstFrame = timing.FramesBefore(s.transition->start);
		const int64 endFrame = timing.FramesBefore(item_end(s.transition));
		const int64 lastFrame = endFrame - 1;
		sound_fade fade;
		fade.first = sound_samples_for_frames(s.first, rate, sampleRate);
		fade.end = sound_samples_for_frames(s.end, rate, sampleRate);
		// The sound between the transition's own start (or end) and the
		// nearest picture on the frame grid fades too.
		if (s.first <= firstFrame)
			fade.first = std::min(fade.first, sound_sample_at(s.transition->start - origin, sampleRate));
		if (s.end >= endFrame)
			fade.end = std::max(fade.end, sound_sample_at(item_end(s.transition) - origin, sampleRate));
		// A transition split by other boundaries gives one fade for each segment, all with the
		// same zero and full. With frames 10 to 19 at 1920 samples a frame, zero is 19200 and full
		// is 36480. The max below keeps full from falling before zero when the transition covers
		// no frame.
		fade.zero = sound_samples_for_frames(firstFrame, rate, sampleRate);
		fade.full = sound_samples_for_frames(std::max(lastFrame, firstFrame), rate, sampleRate);
		fade.main_track = s.main;
		if (fade.end > fade.first)
			plan.fades.push_back(fade);
	}
	return plan;
}

bool plan_has_sound(const sound_plan& plan, const sound_opener& opener)
{
	std::set<std::string> looked;
	for (const sound_piece& piece : plan.pieces) {
		if (!looked.insert(piece.path).second)
			continue;
		bool hasSound = false;
		std::string error;
		// A file whose sound cannot be opened counts: the render warns of it.
		if (opener(piece.path, plan.rate, plan.channels, &hasSound, &error) == nullptr || hasSound)
			return true;
	}
	return false;
}

status_t render_timeline_sound(const sound_plan& plan,
	const std::function<status_t(const float* planes, int32 count)>& sink,
	std::vector<std::string>* warnings, const sound_opener& opener)
{
	constexpr int32 kBlock = 4096;
	SoundMixer mixer(plan, opener);
	std::vector<float> planes(size_t(kBlock) * plan.channels);
	status_t status = B_OK;
	// A plan of no length never calls the sink and gives B_OK. The buffer is filled again on each
	// turn, so the sink must use the samples before it returns.
	while (status == B_OK && mixer.Position() < plan.length) {
		const int32 count = mixer.Mix(planes.data(), kBlock);
		status = sink(planes.data(), count);
	}
	if (warnings != nullptr)
		*warnings = mixer.Warnings();
	return status;
}
