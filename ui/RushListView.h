// The clip bin's list: Delete removes the selected clip from the document;
// dragging a selected entry sends the clip to the timeline ('RuDp') with
// the length its import measured.
#pragma once

#include "platform/interface/ListView.h"

class BWindow;
class EditDocument;

class RushListView : public BListView {
public:
	RushListView(BRect frame, const char* name);

	// The entries go with the list.
	~RushListView() override;

	void AttachedToWindow() override;
	void FrameResized(float width, float height) override;
	virtual void FixupScrollBars();
	void KeyDown(const char* bytes, int32 numBytes) override;
	bool InitiateDrag(BPoint where, int32 index, bool wasSelected) override;
	// A name the entry cuts shows whole in a tooltip.
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

	BWindow* window;
	// The clips the list shows (set by the clip bin).
	EditDocument* document = nullptr;
};
