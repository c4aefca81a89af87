// The timeline canvas: a seconds ruler over three bands (first video track,
// the middle band of filters and transitions, second video track). Shows the
// edit document's items; clips, filters and transitions arrive by drag and
// drop, and the mouse selects, moves and resizes them, each gesture one
// request to the document.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/EditDocument.h"
#include "platform/interface/View.h"
#include "ui/PlaybackClock.h"
#include "ui/TimelineGesture.h"
#include "ui/TimelinePainter.h"
#include "ui/TimelinePlayer.h"
#include "ui/TimelineZoom.h"

class BMessage;
class PeakCache;
class PlaybackSound;
struct SoundPeaks;


class TimeView : public BView {
public:
	// Shows `document`, or a document of its own when null.
	explicit TimeView(BRect frame, std::shared_ptr<EditDocument> document = nullptr);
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

	void FixupScrollBars() { zoom.FixupScrollBars(); }
	// Takes the scale from the zoom slider and redraws.
	void Rescale() { zoom.Rescale(); }
	// Sets the scale; the scroll position keeps the time under view x `anchorX`.
	void ZoomTo(double newScale, float anchorX) { zoom.ZoomTo(newScale, anchorX); }
	// "Zoom to Fit": the whole edit in the view.
	void ZoomToFit() { zoom.ZoomToFit(); }
	// Scrolls so that the playhead shows.
	void ShowPlayhead() { zoom.ShowPlayhead(); }

	EditDocument& Document() const { return *document; }
	const EventList* Items() const { return document->Items(); }
	// The document takes `items` in place of its own (EditDocument::Replace);
	// playback, the gesture and the playhead start again.
	void ReplaceItems(EventList* items);

	// Places the playhead (kept within the timeline) and redraws.
	void SetPlayhead(bigtime_t time);
	// The user places the playhead: playing, playback goes on from there;
	// stopped, a burst of the sound there is heard.
	void SeekTo(bigtime_t time)
	{
		SetPlayhead(time);
		player.Scrubbed();
	}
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
	// The item the last drop made, while it is on the timeline.
	EventComposant* new_item;
	float last_x;
	BMessage* inspect_message;
	// A move or resize is under way.
	bool Gesturing() const { return gesture.Active(); }
	// The current time: Paste and Split work there. There is none until the
	// user places it (a click on the ruler, Home, End or an arrow key).
	bigtime_t playhead;
	bool has_playhead;
	// Space: the playhead runs in real time from where it is (from the
	// start when it is at the end) to the end of the edit; Space again stops.
	void TogglePlayback() { player.Toggle(); }
	// J and L (`direction` -1 and +1): play backwards or forwards, faster
	// on each press the same way, at normal speed on a turn; K (0) pauses.
	void Shuttle(int direction) { player.Shuttle(direction); }
	bool IsPlaying() const { return playback.Playing(); }
	// 1.0 forwards at normal speed, 2, 4, 8 faster, negative backwards, 0
	// when not playing.
	double PlaybackSpeed() const { return playback.Speed(); }
	PlaybackClock playback;
	// Where the clips' waveforms come from (null: none are drawn). Asked
	// when an item is drawn; the item is drawn again when they arrive.
	void SetPeakCache(std::shared_ptr<PeakCache> cache);
	// The reading of the clock `playback` runs on.
	bigtime_t PlaybackReading() const { return player.Reading(); }
	// Where playback's sound goes (null: playback is silent), and what the
	// clips' sound is read with.
	void SetSound(std::shared_ptr<PlaybackSound> sound, sound_opener opener = file_sound_opener())
	{
		player.Sound().SetOutput(std::move(sound), std::move(opener));
	}

private:
	friend class TimelinePlayer;
	friend class TimelineZoom;
	void Drop(BMessage* message);
	// The menu of the item under a right click: Copy, Cut, Delete, Split
	// (there), Inspector.
	void ItemMenu(BPoint where);
	void DropFiles(BMessage* message);
	// Tells the application where the playhead is and how it plays.
	void AnnouncePlayhead();
	// What the playhead covers: its line, its head and, while playing, the
	// speed tag beside the head.
	BRect PlayheadArea() const;
	float PlayheadBottom() const;
	void DragFeedback(BPoint where, uint32 transit, const BMessage* drag);
	// Grows the timeline when the items need more room.
	void UpdateLength();
	// Tells the application that the edit changed (`fromHistory`: by undo or redo).
	void EditChanged(bool fromHistory = false);
	// Records the move or resize under way as one step and ends it.
	void FinishGesture();
	// Announces a request of the view's own that made a step.
	void Requested(status_t status);
	// The document changed (by any window): the view follows.
	void DocumentChanged();
	void StepHistory(bool undo);
	void Paste();
	void Split();
	uint32 CurrentModifiers() const;
	// The clip's waveform when it is known; else asked of the cache.
	std::shared_ptr<const SoundPeaks> Peaks(const EventComposant* item);

	std::shared_ptr<EditDocument> document;
	std::shared_ptr<PeakCache> peak_cache;
	int32 observer;
	TimelineGesture gesture;
	TimelinePlayer player;
	TimelineZoom zoom{*this};
	TimelinePainter painter{*this};
	// The merge key of the gesture's steps and the version before it.
	int64 gesture_key = 0;
	int64 gesture_version = 0;
	// The band a drag under the pointer would land in (invalid: none).
	BRect drop_band;
	// The pointer went down on the ruler: it moves the playhead.
	bool scrubbing;
	bool snapping;
};
