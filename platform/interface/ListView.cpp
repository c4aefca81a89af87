/*
 * Stacks items from the top, each as high as its own Height(), and keeps the selection in the
 * items themselves. Mouse and key input ends up in Select, and changes of the selection are
 * reported through SelectionDone, which runs the hook and then sends the selection message. A
 * double click or Enter sends the invocation message through BInvoker instead. Item heights come
 * from the view's font, so they are measured once the view has a window.
 */
#include "platform/interface/ListView.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Message.h"
#include "platform/interface/ListItem.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/Window.h"

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags), BInvoker(), fType(type),
	  fSelectionMessage(nullptr), fScrollView(nullptr), fPressIndex(-1), fPressWasSelected(false),
	  fTracking(false)
{
}

// The items are not deleted here; they stay with whoever added them.
BListView::~BListView()
{
	delete fSelectionMessage;
}

void BListView::SelectionChanged() {}

bool BListView::InitiateDrag(BPoint, int32, bool)
{
	return false;
}

// Without a window there is no target, and the messenger returned is an empty one.
BMessenger BListView::DefaultTarget() const
{
	return Window() != nullptr ? BMessenger(Window()) : BMessenger();
}

void BListView::UpdateItems()
{
	BFont font;
	GetFont(&font);
	for (BListItem* item : fItems)
		item->Update(this, &font);
}

// Items added before the view had a window were not measured by AddItem, so they are measured
// here.
void BListView::AttachedToWindow()
{
	UpdateItems();
	Invalidate();
}

void BListView::FrameResized(float, float) {}

void BListView::TargetedByScrollView(BScrollView* scrollView)
{
	fScrollView = scrollView;
}

void BListView::Draw(BRect updateRect)
{
	for (int32 i = 0; i < CountItems(); i++) {
		BRect frame = ItemFrame(i);
		// Frames run downwards, so no later item can reach the update area either.
		if (frame.top > updateRect.bottom)
			break;
		if (frame.Intersects(updateRect))
			fItems[i]->DrawItem(this, frame, true);
	}
}

void BListView::MouseDown(BPoint where)
{
	int32 index = IndexOf(where);
	int32 clicks = 1;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
	MakeFocus(true);
	if (index < 0)
		return;
	fPressIndex = index;
	fPressPoint = where;
	// Must be read before Select below changes it.
	fPressWasSelected = IsItemSelected(index);
	fTracking = true;
	bool extend = fType == B_MULTIPLE_SELECTION_LIST && (modifiers() & B_SHIFT_KEY);
	Select(index, extend);
	// The first press of a double click selects the item and the second finds it selected. Two
	// quick presses on different items thus don't invoke.
	if (clicks >= 2 && fPressWasSelected)
		Invoke();
}

void BListView::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!fTracking)
		return;
	int32 buttons = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("buttons", &buttons);
	// The button is no longer down, so the release happened without MouseUp being seen here.
	if (buttons == 0) {
		fTracking = false;
		return;
	}
	// A press that shakes is no drag: a move by (3, 3) is ignored, one by (4, 0) starts it.
	if (std::abs(where.x - fPressPoint.x) < 4 && std::abs(where.y - fPressPoint.y) < 4)
		return;
	// Cleared first, so one press starts at most one drag.
	fTracking = false;
	InitiateDrag(fPressPoint, fPressIndex, fPressWasSelected);
}

void BListView::MouseUp(BPoint)
{
	fTracking = false;
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes < 1 || IsEmpty())
		return;
	// With several items selected this is the topmost, and the arrow keys go on from it. With none
	// it is -1, and both arrows select item 0.
	int32 current = CurrentSelection();
	switch (bytes[0]) {
		case B_UP_ARROW:
			Select(current <= 0 ? 0 : current - 1);
			ScrollToSelection();
			break;
		case B_DOWN_ARROW:
			// Stops at the end: with 5 items and the last selected, min(5, 4) keeps index 4.
			Select(current < 0 ? 0 : std::min(current + 1, CountItems() - 1));
			ScrollToSelection();
			break;
		case B_HOME:
			Select(0);
			ScrollToSelection();
			break;
		case B_END:
			Select(CountItems() - 1);
			ScrollToSelection();
			break;
		case B_ENTER:
			if (current >= 0)
				Invoke();
			break;
		default:
			BView::KeyDown(bytes, numBytes);
			break;
	}
}

bool BListView::AddItem(BListItem* item)
{
	return AddItem(item, CountItems());
}

bool BListView::AddItem(BListItem* item, int32 index)
{
	// An index equal to the count is allowed and appends.
	if (item == nullptr || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	if (Window() != nullptr) {
		BFont font;
		GetFont(&font);
		item->Update(this, &font);
	}
	Invalidate();
	return true;
}

bool BListView::RemoveItem(BListItem* item)
{
	int32 index = IndexOf(item);
	return index >= 0 && RemoveItem(index) != nullptr;
}

// Hands the item back to the caller, deselected. The selection is reported after the erase, so the
// hook already sees the list without it.
BListItem* BListView::RemoveItem(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == nullptr)
		return nullptr;
	bool wasSelected = item->IsSelected();
	fItems.erase(fItems.begin() + index);
	item->Deselect();
	if (fPressIndex == index)
		fTracking = false;
	Invalidate();
	if (wasSelected)
		SelectionDone();
	return item;
}

void BListView::MakeEmpty()
{
	bool hadSelection = CurrentSelection() >= 0;
	// The items live on outside the list, so they must not stay marked as selected.
	for (BListItem* item : fItems)
		item->Deselect();
	fItems.clear();
	fTracking = false;
	Invalidate();
	if (hadSelection)
		SelectionDone();
}

BListItem* BListView::ItemAt(int32 index) const
{
	return index >= 0 && index < CountItems() ? fItems[index] : nullptr;
}

int32 BListView::IndexOf(const BListItem* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

// Only y counts. With rows 14 high, y = 13 is in item 0 and y = 14 in item 1; below the last item
// the result is -1.
int32 BListView::IndexOf(BPoint point) const
{
	float top = 0;
	for (int32 i = 0; i < CountItems(); i++) {
		float bottom = top + fItems[i]->Height() - 1;
		if (point.y >= top && point.y <= bottom)
			return i;
		top = bottom + 1;
	}
	return -1;
}

// Edges are inclusive: with rows 14 high, item 1 spans 14 to 27. The heights above are added up on
// each call, so the cost grows with the index.
BRect BListView::ItemFrame(int32 index) const
{
	float top = 0;
	for (int32 i = 0; i < index && i < CountItems(); i++)
		top += fItems[i]->Height();
	BRect bounds = Bounds();
	float height = index >= 0 && index < CountItems() ? fItems[index]->Height() : 0;
	return BRect(bounds.left, top, bounds.right, top + height - 1);
}

void BListView::InvalidateItem(int32 index)
{
	if (index >= 0 && index < CountItems())
		Invalidate(ItemFrame(index));
}

int32 BListView::CurrentSelection(int32 n) const
{
	for (int32 i = 0; i < CountItems(); i++)
		if (fItems[i]->IsSelected() && n-- == 0)
			return i;
	return -1;
}

// Reports once however many items change, and not at all when the outcome equals the old
// selection. A single selection list ignores `extend`.
void BListView::Select(int32 index, bool extend)
{
	if (index < 0 || index >= CountItems())
		return;
	bool changed = !fItems[index]->IsSelected();
	if (!extend || fType == B_SINGLE_SELECTION_LIST) {
		for (int32 i = 0; i < CountItems(); i++) {
			if (i != index && fItems[i]->IsSelected()) {
				fItems[i]->Deselect();
				InvalidateItem(i);
				changed = true;
			}
		}
	}
	fItems[index]->Select();
	InvalidateItem(index);
	if (changed)
		SelectionDone();
}

void BListView::Deselect(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == nullptr || !item->IsSelected())
		return;
	item->Deselect();
	InvalidateItem(index);
	SelectionDone();
}

void BListView::DeselectAll()
{
	bool changed = false;
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[i]->IsSelected()) {
			fItems[i]->Deselect();
			InvalidateItem(i);
			changed = true;
		}
	}
	if (changed)
		SelectionDone();
}

bool BListView::IsItemSelected(int32 index) const
{
	BListItem* item = ItemAt(index);
	return item != nullptr && item->IsSelected();
}

// Moves no further than needed. With bounds 0 to 99 and a frame ending at 111, it scrolls to 111 -
// 99 = 12, which puts the row at the bottom edge.
void BListView::ScrollToSelection()
{
	int32 index = CurrentSelection();
	if (index < 0)
		return;
	BRect frame = ItemFrame(index);
	BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(bounds.left, frame.top);
	else if (frame.bottom > bounds.bottom)
		ScrollTo(bounds.left, frame.bottom - bounds.Height());
}

// Takes ownership; null ends the messages but not the hook.
void BListView::SetSelectionMessage(BMessage* message)
{
	if (message != fSelectionMessage)
		delete fSelectionMessage;
	fSelectionMessage = message;
}

void BListView::SelectionDone()
{
	SelectionChanged();
	// The check matters: Invoke with null would send the invocation message instead.
	if (fSelectionMessage != nullptr)
		Invoke(fSelectionMessage);
}
