// The walk over a timeline's boundaries: at each one the ends and the start
// found there are acted on, and the chain is rolled over the segment to the
// next boundary. The walk waits for the previous segment through its hooks.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "render/OutputTiming.h"

class ChainEditor;
class EventList;
struct EventComposant;

class RenderWalk {
public:
	class Hooks {
	public:
		virtual ~Hooks() = default;
		// Waits until the previous segment is written; an error ends the walk.
		virtual status_t AcquireSegment() = 0;
		// The chain is about to be rolled over segment `index`, which holds
		// frames [first, end), from performance time `start` to `stop`.
		virtual void SegmentStarting(int32 /*index*/, int64 /*first*/, int64 /*end*/,
			bigtime_t /*start*/, bigtime_t /*stop*/) {}
		// Asked at every boundary, rolled or not: B_OK goes on, anything
		// else ends the walk (a cancel answered however many items meet at
		// one time).
		virtual status_t Continue() { return B_OK; }
	};

	// Collects the sorted boundaries of `list`, which the walk only reads;
	// the frames of the walk come at `rate`.
	explicit RenderWalk(const EventList* list, frame_rate rate = frame_rate());

	const std::vector<bigtime_t>& Boundaries() const { return fBoundaries; }
	const OutputTiming& Timing() const { return fTiming; }
	int64 TotalFrames() const;

	// B_OK at the end of the walk; an error when a hook fails or the node of a
	// clip or an effect cannot be made (the failing item is then FailedItem()).
	status_t Run(ChainEditor* editor, Hooks* hooks);
	// Rolls only frames [first, end) of the whole render, on the same frame
	// grid; the walk ends once they are made.
	void SetFrameWindow(int64 first, int64 end) { fWindowFirst = first; fWindowEnd = end; }
	const EventComposant* FailedItem() const { return fFailed; }
	// Whether the walk has acted on the start (the end) of item `index` of
	// the list: the marks are the walk's own, so that a render never writes
	// the items it reads and several walks may read one list at once.
	bool StartDone(int32 index) const { return fStartDone.at(size_t(index)) != 0; }
	bool EndDone(int32 index) const { return fEndDone.at(size_t(index)) != 0; }

private:
	// The index of the item acted on at `time`, or -1.
	int32 FindCurrent(bigtime_t time, bool* byStart) const;
	// A clip none of whose frames the walk makes, and that meets no effect.
	bool ShowsNoFrame(const EventComposant* item) const;
	// Ends the item in the chain, unless it was passed over at its start.
	void End(ChainEditor* editor, const EventComposant* item);

	const EventList* fList;
	std::vector<uint8> fStartDone;  // by list index
	std::vector<uint8> fEndDone;
	std::vector<bigtime_t> fBoundaries;
	OutputTiming fTiming;
	const EventComposant* fFailed;
	int64 fWindowFirst = 0;
	int64 fWindowEnd = INT64_MAX;
	std::set<const EventComposant*> fPassed;  // clips started without a reader
	std::vector<std::pair<bigtime_t, bigtime_t>> fEffects;  // filters' and transitions' spans
};
