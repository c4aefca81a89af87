#include "render/RenderWalk.h"

#include <algorithm>

#include "model/EventList.h"
#include "render/ChainEditor.h"
#include "render/ItemFields.h"

RenderWalk::RenderWalk(const EventList* list, frame_rate rate)
	:
	fList(list),
	fStartDone(size_t(list->CountItems()), 0),
	fEndDone(size_t(list->CountItems()), 0),
	fTiming(0, rate),
	fFailed(nullptr)
{
	for (int32 i = 0; i < fList->CountItems(); i++) {
		const EventComposant* item = fList->ItemAt(i);
		fBoundaries.push_back(item->start);
		fBoundaries.push_back(item_end(item));
		if (item->kind == KIND_FILTER || item->kind == KIND_TRANSITION)
			fEffects.emplace_back(item->start, item_end(item));
	}
	std::sort(fBoundaries.begin(), fBoundaries.end());
	if (!fBoundaries.empty())
		fTiming = OutputTiming(fBoundaries.front(), rate);
}

bool
RenderWalk::ShowsNoFrame(const EventComposant* item) const
{
	if (!item_is_clip(item))
		return false;
	const int64 first = std::max(fTiming.FramesBefore(item->start), fWindowFirst);
	const int64 end = std::min(fTiming.FramesBefore(item_end(item)), fWindowEnd);
	if (end > first)
		return false;
	// An effect meeting the clip may take it into the chain, which decides
	// what the effect does later (which track a transition hands over to).
	for (const auto& [start, stop] : fEffects) {
		if (start <= item_end(item) && item->start <= stop)
			return false;
	}
	return true;
}

void
RenderWalk::End(ChainEditor* editor, const EventComposant* item)
{
	if (fPassed.erase(item) == 0)
		editor->EndItem(item);
}

int64
RenderWalk::TotalFrames() const
{
	return fBoundaries.empty() ? 0 : fTiming.FramesBefore(fBoundaries.back());
}

// At one time, clips start before effects so that an effect finds the
// pictures it works on; otherwise the first item in list order is taken,
// its start before its end. Sounds of the audio track have no picture: they
// take no part in the walk but for the length of the render.
int32
RenderWalk::FindCurrent(bigtime_t time, bool* byStart) const
{
	int32 count = fList->CountItems();
	for (int32 i = 0; i < count; i++) {
		const EventComposant* item = fList->ItemAt(i);
		if (item->kind == KIND_AUDIO)
			continue;
		if (item_is_clip(item) && !StartDone(i) && item->start == time) {
			*byStart = true;
			return i;
		}
	}
	for (int32 i = 0; i < count; i++) {
		const EventComposant* item = fList->ItemAt(i);
		if (item->kind == KIND_AUDIO)
			continue;
		if (!StartDone(i) && item->start == time) {
			*byStart = true;
			return i;
		}
		if (StartDone(i) && !EndDone(i) && item_end(item) == time) {
			*byStart = false;
			return i;
		}
	}
	return -1;
}

status_t
RenderWalk::Run(ChainEditor* editor, Hooks* hooks)
{
	size_t count = fBoundaries.size();
	// A segment without frames is not rolled: every node would still make
	// a frame at its start, which a transition or a motion filter counts.
	// There is then no writer's stop to wait for at the next boundary.
	bool rolled = true;
	for (size_t j = 0; j < count; j++) {
		if (rolled) {
			status_t status = hooks->AcquireSegment();
			if (status != B_OK)
				return status;
		}
		rolled = false;
		if (status_t status = hooks->Continue(); status != B_OK)
			return status;
		bigtime_t time = fBoundaries[j];
		if (fTiming.FramesBefore(time) >= fWindowEnd)
			break;
		editor->BeginBoundary();

		bool byStart = false;
		const int32 found = FindCurrent(time, &byStart);
		const EventComposant* current = found >= 0 ? fList->ItemAt(found) : nullptr;
		if (found >= 0)
			(byStart ? fStartDone : fEndDone)[size_t(found)] = 1;

		// Every end due here, in list order. An item is never ended before
		// it has started: a zero-length item ends at the next entry of its time.
		if (current != nullptr && !byStart)
			End(editor, current);
		for (int32 i = 0; i < fList->CountItems(); i++) {
			const EventComposant* item = fList->ItemAt(i);
			if (i == found || !StartDone(i) || EndDone(i))
				continue;
			if (item_end(item) <= time) {
				fEndDone[size_t(i)] = 1;
				End(editor, item);
			}
		}

		if (j == count - 1)
			break;

		if (current != nullptr && byStart && ShowsNoFrame(current)
			&& editor->Reader(item_track(current)) == kNoChainNode) {
			// A clip between two frames of the grid, on a track that is
			// empty, changes no frame: no reader is made, connected and
			// dropped for it.
			fPassed.insert(current);
		} else if (current != nullptr && byStart) {
			status_t status = editor->StartItem(current);
			if (status != B_OK) {
				fFailed = current;
				return status;
			}
		}
		int64 first = std::max(fTiming.FramesBefore(time), fWindowFirst);
		int64 end = std::min(fTiming.FramesBefore(fBoundaries[j + 1]), fWindowEnd);
		// Black is made only for a segment that is rolled: the chain of one
		// without frames is edited again at the next boundary.
		if (end <= first) {
			editor->Arrange();
			continue;
		}
		editor->FillBlack();
		int32 segment = static_cast<int32>(j);
		bigtime_t start = fTiming.RollStart(first, segment);
		bigtime_t stop = fTiming.RollStop(first, end, segment);
		hooks->SegmentStarting(segment, first, end, start, stop);
		editor->Roll(start, stop, fTiming.FrameTime(first));
		rolled = true;
	}
	return B_OK;
}
