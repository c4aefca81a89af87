// The timeline canvas: a seconds ruler over three bands (first video track,
// the middle band of filters and transitions, second video track). Owns the
// timeline's EventList; clips, filters and transitions arrive by drag and
// drop, and the mouse selects, moves and resizes them.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/ChangeItemsCommand.h"
#include "model/EventList.h"
#include "platform/interface/View.h"
#include "ui/PlaybackClock.h"

class BMessage;
class EditClipboard;
class EditHistory;

class MessageTicker;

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
	void ZoomTo(double newScale, float anchorX);
	// "Zoom to Fit": the whole edit in the view.
	void ZoomToFit();
	// Scrolls so that the playhead shows.
	void ShowPlayhead();

	// Takes ownership of `items`; the old items, with their names, paths and
	// parameter lists, are freed, and the history starts again. Clips whose
	// file does not exist are marked.
	void ReplaceItems(EventList* items);

	// Places the playhead (kept within the timeline) and redraws.
	void SetPlayhead(bigtime_t time);
	bool IsMissing(const EventComposant* item) const;

	void SetSnapping(bool on) { snapping = on; }
	bool Snapping() const { return snapping; }

	bool hit;
	bigtime_t timeline_length;
	// Pixels per second.
	double scale;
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
	// Every change to the items goes through the history, one step per gesture.
	EditHistory* history;
	// What Copy and Cut took, for Paste.
	EditClipboard* clipboard;
	// The current time: Paste and Split work there. There is none until the
	// user places it (a click on the ruler, Home, End or an arrow key).
	bigtime_t playhead;
	bool has_playhead;
	// Space: the playhead runs in real time from where it is (from the
	// start when it is at the end) to the end of the edit; Space again stops.
	void TogglePlayback();
	// J and L (`direction` -1 and +1): play backwards or forwards, faster
	// on each press the same way, at normal speed on a turn; K (0) pauses.
	void Shuttle(int direction);
	bool IsPlaying() const { return playback.Playing(); }
	// 1.0 forwards at normal speed, 2, 4, 8 faster, negative backwards, 0
	// when not playing.
	double PlaybackSpeed() const { return playback.Speed(); }
	PlaybackClock playback;

private:
	void Drop(BMessage* message);
	// The menu of the item under a right click: Copy, Cut, Delete, Split
	// (there), Inspector.
	void ItemMenu(BPoint where);
	void DropFiles(BMessage* message);
	void ScrollToX(float x);
	// Plays at `speed` (0 stops), from the playhead when not playing yet.
	void Play(double speed);
	void StopPlayback();
	// Tells the application where the playhead is and how it plays.
	void AnnouncePlayhead();
	void PlaybackTick();
	void FollowPlayhead();
	// What the playhead covers: its line, its head and, while playing, the
	// speed tag beside the head.
	BRect PlayheadArea() const;
	void DrawPlayhead(BRect updateRect);
	std::unique_ptr<MessageTicker> playback_ticker;
	void DrawItem(const EventComposant* item);
	// The font of the item labels, set on the view.
	void SetLabelFont();
	std::string Label(const EventComposant& item) const;
	// Does the item paint anything within the update rectangle?
	bool NeedsDrawing(const EventComposant& item, BRect updateRect) const;
	// The label's width in the label font, measured once per text.
	float LabelWidth(const std::string& label) const;
	mutable std::unordered_map<std::string, float> label_widths;
	void DragFeedback(BPoint where, uint32 transit, const BMessage* drag);
	void ApplyMotion(float dx, bool snap);
	// Grows the timeline when the items need more room.
	void UpdateLength();
	// Tells the application that the edit changed (`fromHistory`: by undo or redo).
	void EditChanged(bool fromHistory = false);
	// Records the move or resize under way as one step and ends it.
	void FinishGesture();
	// Does a command on the items and announces it.
	void Perform(std::unique_ptr<EditCommand> command);
	void StepHistory(bool undo);
	void Copy();
	void Cut();
	void Paste();
	void Split();
	uint32 CurrentModifiers() const;

	// The state of a gesture: each selected item's position before snapping.
	struct gesture_item {
		EventComposant* item;
		bigtime_t start;
		bigtime_t duration;
	};
	std::vector<gesture_item> gesture;
	ItemChangeRecorder gesture_changes;
	// The pointer went down on the ruler: it moves the playhead.
	bool scrubbing;
	// Paths of clips whose file was missing when the items were replaced.
	std::unordered_set<std::string> missing;
	bool snapping;
};
