// The inspector "Info!": shows one timeline item, lets the user type its
// times and, for a filter or a transition, edit the effect's parameters in a
// view built from a live node of the item's kind. Every value the node
// announces is copied into the item's parameters.
#pragma once

#include "model/ItemState.h"
#include "platform/interface/Window.h"
#include "ui/PopUpPanel.h"

class BMediaNode;
class BMediaRoster;
class BMessenger;
class BTextControl;
class EditDocument;
struct EventComposant;

class PopUpWin : public BWindow {
public:
	PopUpWin();
	~PopUpWin() override;

	// Shows `item`; called with the window locked. The inspector does not
	// own the item.
	void Adjust(EventComposant* item);
	// A double click on `item`: shows it, the window shown once (a second
	// double click only re-targets it).
	void Inspect(EventComposant* item);
	// Shows nothing and hides.
	void LetGo();
	// After a change of the edit: an item no longer on the timeline is let
	// go; after an undo or a redo (`fromHistory`) the item's values show again.
	void FollowEdit(bool fromHistory);
	void MessageReceived(BMessage* message) override;
	// Copies the node's values of the web's first group into the item.
	void HandleMediaMessage(BMessage* message);
	// Makes effect_node for current_item (nothing outside the catalogue).
	void InstantiateNode();

	PopUpFiltre* filter_panel;
	PopUpVideo* clip_panel;
	PopUpTransition* transition_panel;
	EventComposant* current_item;
	BView* parameter_view;
	BMediaNode* effect_node;
	bool watching;
	BMediaRoster* media_roster;
	BMessenger* messenger;
	// The edit the item belongs to: every change is a request to it. Only a
	// window shown on its own (in its tests) changes the item in place.
	EditDocument* document;

private:
	// Stops watching and releases the node.
	void ReleaseEffectNode();
	// Applies a typed time to `field`, or shows the field's value again.
	void EditTime(BMessage* message, bigtime_t item_state::*field, bool nonNegative,
		const char* stepName);
	// Asks the document for the item's new state; false when it refuses.
	bool Request(const item_state& after, const char* stepName, int64 mergeKey = 0);
	PopUpPanel* CurrentPanel() const;
	// How long the current clip's file plays (0 when it cannot be read).
	bigtime_t ClipFileLength() const;
	// The typed volume, or the slider's (a drag's moves one step).
	void EditVolume();
	void SlideVolume(BMessage* message);
	void SetVolume(int32 percent, int64 mergeKey);
	void EditMute();
	// The merge key of the slider drag under way, 0 between drags.
	int64 volume_series = 0;
	// The values a node announces while one control is dragged make one
	// step: a new series (0 until it starts) comes with a new item or after
	// a pause.
	int64 parameter_series;
	bigtime_t last_parameter_change;
};
