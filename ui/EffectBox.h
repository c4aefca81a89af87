// What the filter box and the transition box share: one description per
// box (title, place, catalogue, drag message) and the window, list and
// entry that read it. Fxwin and Transitwin only pick their description.
#pragma once

#include "platform/interface/ListItem.h"
#include "platform/interface/ListView.h"
#include "platform/interface/Window.h"

class BBitmap;
class BWindow;
struct effect_catalogue_entry;

struct effect_box {
	const char* title;
	float top;  // the window's top; its left is the screen's right - 170
	// The entry listed at a position of the box, null past the end.
	const effect_catalogue_entry* (*entry_at)(int32 position);
	uint32 drag_code;
	const char* length_field;
	const char* value_field;
};

extern const effect_box kFilterBox;
extern const effect_box kTransitionBox;

// Every effect item dropped on the timeline starts ten seconds long.
constexpr int32 kEffectLength = 10000000;

class EffectListItem : public BListItem {
public:
	EffectListItem(const char* name, int32 type);
	~EffectListItem() override;

	void Update(BView* owner, const BFont* font) override;
	void DrawItem(BView* owner, BRect frame, bool complete = false) override;

	char* name;
	int32 type;
	BBitmap* icon;  // null when the resource is missing
};

class EffectListView : public BListView {
public:
	EffectListView(BRect frame, const char* name, const effect_box& box);

	// The entries go with the list.
	~EffectListView() override;

	void AttachedToWindow() override;
	void FrameResized(float width, float height) override;
	virtual void FixupScrollBars();
	bool InitiateDrag(BPoint where, int32 index, bool wasSelected) override;
	// A name the entry cuts shows whole in a tooltip.
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

	const effect_box& Box() const { return box; }

	BWindow* window;

protected:
	// The entry of the box's own kind.
	virtual EffectListItem* MakeItem(const char* name, int32 type) = 0;

private:
	const effect_box& box;
};

// Builds the box's window around `list`, which it names "List" and sizes.
class EffectWindow : public BWindow {
public:
	EffectWindow(const effect_box& box, EffectListView* list);
};
