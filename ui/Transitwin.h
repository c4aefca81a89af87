// The transition box: one entry per transition kind; dragging a selected entry onto
// the timeline creates a transition item ten seconds long.
#pragma once

#include "ui/EffectBox.h"

class TransitListItem : public EffectListItem {
public:
	TransitListItem(const char* name, int32 type) : EffectListItem(name, type) {}
};

class TransitListView : public EffectListView {
public:
	TransitListView(BRect frame, const char* name) : EffectListView(frame, name, kTransitionBox) {}

protected:
	EffectListItem* MakeItem(const char* name, int32 type) override
	{
		return new TransitListItem(name, type);
	}
};

class Transitwin : public EffectWindow {
public:
	Transitwin();

	TransitListView* list_view;

private:
	explicit Transitwin(TransitListView* list);
};
