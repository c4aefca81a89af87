// The filter box: one entry per filter kind; dragging a selected entry onto
// the timeline creates a filter item ten seconds long.
#pragma once

#include "ui/EffectBox.h"

class FxListItem : public EffectListItem {
public:
	FxListItem(const char* name, int32 type) : EffectListItem(name, type) {}
};

class FxListView : public EffectListView {
public:
	FxListView(BRect frame, const char* name) : EffectListView(frame, name, kFilterBox) {}

protected:
	EffectListItem* MakeItem(const char* name, int32 type) override
	{
		return new FxListItem(name, type);
	}
};

class Fxwin : public EffectWindow {
public:
	Fxwin();

	FxListView* list_view;

private:
	explicit Fxwin(FxListView* list);
};
