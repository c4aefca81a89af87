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

	// Clears every item's renderer marks and collects the sorted boundaries;
	// the frames of the walk come at `rate`.
	explicit RenderWalk(EventList* list, frame_rate rate = frame_rate());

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

private:
	EventComposant* FindCurrent(bigtime_t time, bool* byStart) const;
	// A clip none of whose frames the walk makes, and that meets no effect.
	bool ShowsNoFrame(const EventComposant* item) const;
	// Ends the item in the chain, unless it was passed over at its start.
	void End(ChainEditor* editor, const EventComposant* item);

	EventList* fList;
	std::vector<bigtime_t> fBoundaries;
	OutputTiming fTiming;
	const EventComposant* fFailed;
	int64 fWindowFirst = 0;
	int64 fWindowEnd = INT64_MAX;
	std::set<const EventComposant*> fPassed;  // clips started without a reader
	std::vector<std::pair<bigtime_t, bigtime_t>> fEffects;  // filters' and transitions' spans
};
