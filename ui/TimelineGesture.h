// What the mouse does to the timeline's items, apart from any window: a
// press picks the selection and whether the drag moves or resizes, each
// motion gives the dragged items' new times (snapped together onto the other
// items' edges and zero), and the release ends the gesture. The view turns
// the outcome into requests to the edit document.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "model/ItemState.h"
#include "platform/interface/Point.h"

class EventList;

class TimelineGesture {
public:
	struct press {
		bool hit = false;                        // the press fell on an item
		std::vector<EventComposant*> selection;  // the selection after it, in list order
		std::vector<EventComposant*> inspect;    // a double click: the items to show
	};
	using item_changes = std::vector<std::pair<EventComposant*, item_state>>;
	// Whether a clip's or sound's file shows a picture (a video track takes
	// nothing else).
	using picture_check = std::function<bool(const EventComposant&)>;

	// The item a press with `clicks` at `where` picks of those under it, or null.
	static EventComposant* Pick(const EventList* items, BPoint where, double scale, int32 clicks);

	// A press at `where`: of the items under it one is picked (the top one,
	// then on each click the next one under it; a double click the one the
	// first click picked) and joins the selection, which shift keeps and
	// which is otherwise only that item. A single click on an item starts a
	// move, or a resize within its end's zone, of the whole selection. A
	// third click selects nothing. On a sound, a press in a top corner (see
	// timeline::fade_corner_at) drags that fade of that sound alone.
	press Press(const EventList* items, BPoint where, double scale, int32 clicks, bool shift);
	// The pointer moved by `dx` pixels: the dragged items' new states, with
	// one snapping shift for them all when `snap` is on. With the pointer's
	// height `y`, a move that grabbed a clip or sound takes the dragged clips
	// and sounds to the track under it (the audio track takes a movie's sound
	// alone; over the middle band they stay); a file without a picture stays
	// off the video tracks.
	item_changes Motion(float dx, bool snap, double scale, const EventList* items, float y = -1,
		const picture_check& shows_picture = {});
	void End();

	bool Active() const { return moving || resizing || fade_corner != 0; }
	bool Fading() const { return fade_corner != 0; }
	bool Moving() const { return moving; }
	bool Resizing() const { return resizing; }
	// The step's name: "Move", "Resize", "Move and Resize" or "Change Fade".
	const char* Name() const;

private:
	// Each dragged item's times as the pointer has taken them, before snapping.
	struct dragged {
		EventComposant* item;
		bigtime_t start;
		bigtime_t duration;
		int32 kind;  // when the gesture began
	};
	std::vector<dragged> items_;
	bool moving = false;
	bool resizing = false;
	// The item pressed is a clip or a sound: the move may change tracks.
	bool grabbed_file = false;
	// The fade being dragged: -1 the fade in, +1 the fade out, 0 none; and
	// where the pointer is.
	int32 fade_corner = 0;
	float fade_x = 0;
};
