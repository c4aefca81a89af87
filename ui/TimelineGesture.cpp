/*
 * Turns a press and the pointer motion after it into new states for the affected items, which the
 * caller must apply. Press records the dragged items with their times and sets what kind of drag
 * it is; Motion adds each step to those records and builds the states from them; End clears both.
 * Motion therefore depends on an earlier Press, and the recorded item pointers must stay valid
 * until End.
 */
#include "ui/TimelineGesture.h"

#include <algorithm>

#include "model/EventList.h"
#include "ui/TimelineGeometry.h"

using namespace timeline;

EventComposant* TimelineGesture::Pick(const EventList* items, BPoint where, double scale,
	int32 clicks)
{
	// Of items over each other, one is picked: the top one, then on each
	// click the next one under it. A double click opens the one the first
	// click picked.
	std::vector<int32> hits;
	// Runs parallel to hits: selected[i] belongs to the item at index hits[i].
	std::vector<bool> selected;
	for (int32 i = 0; i < items->CountItems(); i++) {
		if (item_hit(*items->ItemAt(i), scale, where)) {
			hits.push_back(i);
			selected.push_back(items->ItemAt(i)->selected);
		}
	}
	int32 picked = -1;
	if (clicks == 1) {
		picked = pick_under_click(hits, selected);
	} else if (!hits.empty()) {
		// Later items lie on top, so the last hit is the default, and a selected hit replaces it.
		// With hits 2, 5 and 7 and only 5 selected, 5 is picked; with none selected, 7.
		picked = hits.back();
		for (size_t i = 0; i < hits.size(); i++)
			if (selected[i])
				picked = hits[i];
	}
	return picked >= 0 ? items->ItemAt(picked) : nullptr;
}

TimelineGesture::press TimelineGesture::Press(const EventList* items, BPoint where, double scale,
	int32 clicks, bool shift)
{
	// Drops what an earlier gesture left, since the code below only adds to the records and sets
	// flags.
	End();
	press result;
	EventComposant* item = Pick(items, where, scale, clicks);
	if (item != nullptr) {
		result.hit = true;
		// The assignment runs only for a single click, so otherwise the corner stays 0 from End. A
		// fade leaves moving and resizing false, which keeps the loop below from adding other
		// selected items to the drag.
		if (clicks == 1 && (fade_corner = fade_corner_at(*item, scale, where)) != 0) {
			fade_x = where.x;
			items_.push_back({item, item->start, item->duration, item->kind});
		} else if (clicks == 1) {
			grabbed_file = item_kind_has_file(item->kind);
			if (in_resize_zone(*item, scale, where.x))
				resizing = true;
			else
				moving = true;
		} else if (clicks == 2) {
			result.inspect.push_back(item);
		}
	}
	for (int32 i = 0; i < items->CountItems(); i++) {
		EventComposant* candidate = items->ItemAt(i);
		if (!(shift && candidate->selected) && !(candidate == item && (clicks == 1 || clicks == 2)))
			continue;
		result.selection.push_back(candidate);
		if (moving || resizing)
			items_.push_back({candidate, candidate->start, candidate->duration, candidate->kind});
	}
	return result;
}

TimelineGesture::item_changes TimelineGesture::Motion(float dx, bool snap, double scale,
	const EventList* items, float y, const picture_check& shows_picture)
{
	if (fade_corner != 0) {
		fade_x += dx;
		item_changes changes;
		for (const dragged& d : items_) {
			item_state state = capture_item_state(d.item);
			(fade_corner < 0 ? state.fade_in : state.fade_out)
				= fade_for_drag(*d.item, scale, fade_corner, fade_x);
			changes.emplace_back(d.item, std::move(state));
		}
		return changes;
	}
	for (dragged& d : items_) {
		// At duration 0 only rightward motion counts, so the item grows again at once when the
		// pointer turns back. Likewise a start that one step took below 0 goes no further left.
		if (resizing && (d.duration > 0 || dx > 0))
			d.duration = std::max<bigtime_t>(0, add_motion(d.duration, dx, scale));
		if (moving && (d.start >= 0 || dx > 0))
			d.start = add_motion(d.start, dx, scale);
	}

	// One shift for the whole gesture, so the dragged items keep their spacing.
	bigtime_t shift = 0;
	if (snap && resizing != moving) {
		std::vector<bigtime_t> edges;
		// A move can snap either edge, but a resize only the end, because the start stays put.
		for (const dragged& d : items_) {
			if (moving)
				edges.push_back(d.start);
			edges.push_back(d.start + d.duration);
		}
		// Dragged items are left out, as they would otherwise snap to their own edges.
		std::vector<bigtime_t> fixed{0};
		for (int32 i = 0; i < items->CountItems(); i++) {
			const EventComposant* item = items->ItemAt(i);
			if (std::any_of(items_.begin(), items_.end(),
					[item](const dragged& d) { return d.item == item; }))
				continue;
			fixed.push_back(item->start);
			fixed.push_back(item->start + item->duration);
		}
		// The shift goes into the returned states only, not into the records. A start of 1000 with
		// a shift of -40 is returned as 960, yet the next step counts from 1000, so small steps
		// can still pull free of an edge.
		snap_shift(edges, fixed, scale, &shift);
	}
	// The track under the pointer, for what a move of a clip or sound drags
	// there; over the middle band each stays where it was.
	int32 track = -1;
	if (moving && !resizing && y >= 0 && grabbed_file && (y < kMiddleTop || y >= kMiddleBottom))
		track = clip_kind_for_drop(y);
	item_changes changes;
	for (const dragged& d : items_) {
		item_state state = capture_item_state(d.item);
		if (track >= 0 && item_kind_has_file(d.kind)) {
			// Without a check function no file is refused. A refused one gets the kind recorded at
			// the press, whatever track the item has been on since.
			const bool refused = track != KIND_AUDIO && shows_picture && !shows_picture(*d.item);
			state.kind = refused ? d.kind : track;
			if (state.kind != KIND_AUDIO)
				state.fade_in = state.fade_out = 0;
		}
		if (moving)
			state.start = d.start + (resizing ? 0 : shift);
		if (resizing)
			state.duration = std::max<bigtime_t>(0, d.duration + (moving ? 0 : shift));
		changes.emplace_back(d.item, std::move(state));
	}
	return changes;
}

void TimelineGesture::End()
{
	items_.clear();
	moving = resizing = grabbed_file = false;
	fade_corner = 0;
}

const char* TimelineGesture::Name() const
{
	// Must come first: during a fade both other flags are false, which would read as "Resize".
	if (fade_corner != 0)
		return "Change Fade";
	return moving && resizing ? "Move and Resize" : moving ? "Move" : "Resize";
}
