// The inspector "Info!": shows one timeline item, lets the user type its
// times and, for a filter or a transition, edit the effect's parameters in a
// view built from a live node of the item's kind. Every value the node
// announces is copied into the item's parameters.
#pragma once

#include "platform/interface/Window.h"
#include "ui/PopUpPanel.h"

class BMediaNode;
class BMediaRoster;
class BMessenger;
class BTextControl;
class EditHistory;
struct EventComposant;

class PopUpWin : public BWindow {
public:
	PopUpWin();
	~PopUpWin() override;

	// Shows `item`; called with the window locked. The inspector does not
	// own the item.
	void Adjust(EventComposant* item);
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
	// Where the edits become undo steps; without one they are made directly.
	EditHistory* history;

private:
	// Stops watching and releases the node.
	void ReleaseEffectNode();
	// Applies a typed time to `field`, or shows the field's value again.
	void EditTime(BMessage* message, bigtime_t* field, bool nonNegative, const char* stepName);
	PopUpPanel* CurrentPanel() const;
	// The item's changes go on the history: it is one of the timeline's.
	bool Recording() const;
	// How long the current clip's file plays (0 when it cannot be read).
	bigtime_t ClipFileLength() const;
	void EditVolume();
	void EditMute();
	// The values a node announces while one control is dragged make one
	// step: a new series starts with a new item or after a pause.
	int64 parameter_series;
	bigtime_t last_parameter_change;
};
