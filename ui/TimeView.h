// The timeline canvas: a seconds ruler over three bands (first video track,
// the middle band of filters and transitions, second video track). Owns the
// timeline's EventList; clips, filters and transitions arrive by drag and
// drop, and the mouse selects, moves and resizes them.
#pragma once

#include <unordered_set>
#include <vector>

#include "model/EventList.h"
#include "platform/interface/View.h"

class BMessage;

class TimeView : public BView {
public:
	explicit TimeView(BRect frame);
	~TimeView() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void MouseWheel(BPoint where, float deltaX, float deltaY) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;
	void FrameResized(float newWidth, float newHeight) override;
	void AttachedToWindow() override;

	void FixupScrollBars();
	// Takes the scale from the zoom slider and redraws.
	void Rescale();
	// Sets the scale; the scroll position keeps the time under view x `anchorX`.
	void ZoomTo(int32 newScale, float anchorX);

	// Takes ownership of `items`; the old items, with their names, paths and
	// parameter lists, are freed. Clips whose file does not exist are marked.
	void ReplaceItems(EventList* items);
	bool IsMissing(const EventComposant* item) const;

	void SetSnapping(bool on) { snapping = on; }
	bool Snapping() const { return snapping; }

	bool hit;
	bigtime_t timeline_length;
	int32 scale;
	BRect* middle_band;
	BRect* video1_band;
	BRect* video2_band;
	EventList* event_list;
	EventComposant* new_item;
	bool shift_held;
	bool resizing;
	bool moving;
	float last_x;
	BMessage* inspect_message;

private:
	void Drop(BMessage* message);
	void DrawItem(const EventComposant* item);
	void DragFeedback(BPoint where, uint32 transit, const BMessage* drag);
	void ApplyMotion(float dx, bool snap);
	// Grows the timeline when the items need more room.
	void UpdateLength();
	void EditChanged();
	uint32 CurrentModifiers() const;

	// The state of a gesture: each selected item's position before snapping.
	struct gesture_item {
		EventComposant* item;
		bigtime_t start;
		bigtime_t duration;
		bigtime_t start_before;
		bigtime_t duration_before;
	};
	std::vector<gesture_item> gesture;
	std::unordered_set<const EventComposant*> missing;
	// Deleted items: the inspector may still show one, so they live as long as the view.
	std::vector<EventComposant*> deleted;
	bool snapping;
};
