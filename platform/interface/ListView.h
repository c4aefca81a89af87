// A column of list items with a selection. Items are drawn by their own
// DrawItem; a drag that starts on an item calls InitiateDrag.
#pragma once

#include <vector>

#include "platform/interface/Invoker.h"
#include "platform/interface/View.h"

class BListItem;

// The items are borrowed and must outlive their stay in the list, while both messages are owned.
class BListView : public BView, public BInvoker {
public:
	BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
	~BListView() override;

	// Hooks.
	virtual void SelectionChanged();
	// Gets the point and index of the press, not of the move that set off the drag, and whether
	// the item was selected before that press. The result is not used by MouseMoved.
	virtual bool InitiateDrag(BPoint where, int32 index, bool wasSelected);
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void AttachedToWindow() override;
	void FrameResized(float width, float height) override;
	void TargetedByScrollView(BScrollView* scrollView) override;

	bool AddItem(BListItem* item);
	bool AddItem(BListItem* item, int32 index);
	bool RemoveItem(BListItem* item);
	// Null when the index is out of range; otherwise the caller has the item back.
	BListItem* RemoveItem(int32 index);
	void MakeEmpty();
	bool IsEmpty() const { return fItems.empty(); }
	int32 CountItems() const { return int32(fItems.size()); }
	BListItem* ItemAt(int32 index) const;
	BListItem* FirstItem() const { return ItemAt(0); }
	// For an empty list this asks for index -1 and so gives null.
	BListItem* LastItem() const { return ItemAt(CountItems() - 1); }
	int32 IndexOf(const BListItem* item) const;
	int32 IndexOf(BPoint point) const;
	BRect ItemFrame(int32 index) const;
	void InvalidateItem(int32 index);

	// The index of the n-th selected item, or -1.
	int32 CurrentSelection(int32 n = 0) const;
	void Select(int32 index, bool extend = false);
	void Deselect(int32 index);
	void DeselectAll();
	bool IsItemSelected(int32 index) const;
	void ScrollToSelection();
	list_view_type ListType() const { return fType; }

	void SetSelectionMessage(BMessage* message);
	BMessage* SelectionMessage() const { return fSelectionMessage; }
	// Stored as the BInvoker message, which the invoker owns and deletes.
	void SetInvocationMessage(BMessage* message) { SetMessage(message); }
	BMessage* InvocationMessage() const { return Message(); }

protected:
	// The BView and BInvoker parts lie at different addresses, so whoever reads "source" must cast
	// the pointer to BView* first.
	void* InvokeSource() override { return static_cast<BView*>(this); }
	BMessenger DefaultTarget() const override;

private:
	void UpdateItems();
	void SelectionDone();

	// Order is top to bottom on the screen; the index is the place in this vector.
	std::vector<BListItem*> fItems;
	list_view_type fType;
	BMessage* fSelectionMessage;
	BScrollView* fScrollView;
	// This and the two press fields below have meaning only while fTracking is true.
	int32 fPressIndex;
	BPoint fPressPoint;
	bool fPressWasSelected;
	// True from a press on an item until the release, a move without buttons, the start of a drag
	// or the removal of the pressed item.
	bool fTracking;
};
