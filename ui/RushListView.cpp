/*
 * Runs the clip bin's list, which owns its entries and turns keys and drags into requests. An
 * entry's id ties it to a clip of the document: Delete asks the document to remove that clip, and
 * a drag looks the clip up to reuse its measured length before it builds the message for the
 * timeline. With no document set, the list removes entries and measures files by itself.
 */
#include "ui/RushListView.h"

#include "media/MediaDuration.h"
#include "model/EditDocument.h"
#include "model/MessageCodes.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/interface/ScrollBar.h"
#include "ui/BoxGeometry.h"
#include "ui/RushListItem.h"

RushListView::RushListView(BRect frame, const char* name)
	: BListView(frame, name, B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES,
		  B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
	  window(nullptr)
{
}

RushListView::~RushListView()
{
	while (!IsEmpty())
		delete RemoveItem(CountItems() - 1);
}

void RushListView::AttachedToWindow()
{
	BListView::AttachedToWindow();
	FixupScrollBars();
	window = Window();
	MakeFocus(true);
}

void RushListView::FrameResized(float width, float height)
{
	BListView::FrameResized(width, height);
	FixupScrollBars();
}

void RushListView::FixupScrollBars()
{
	fixup_box_scroll_bar(this);
}

void RushListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes < 1 || bytes[0] != B_DELETE) {
		BListView::KeyDown(bytes, numBytes);
		return;
	}
	int32 index = CurrentSelection();
	if (index < 0)
		return;
	// The document takes the clip out; the bin then takes its entry out.
	auto* item = static_cast<RushListItem*>(ItemAt(index));
	// After B_OK the entry may already be gone, so `item` is not touched again.
	if (document == nullptr || document->RemoveClip(item->id) != B_OK)
		delete RemoveItem(index);
	int32 next = box_selection_after_removal(index, CountItems());
	if (next >= 0)
		Select(next, false);
}

void RushListView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BListView::MouseMoved(where, transit, dragMessage);
	follow_box_tooltip(this, where, [](BView* list, int32 index) -> const char* {
		auto* item = dynamic_cast<RushListItem*>(static_cast<BListView*>(list)->ItemAt(index));
		return item != nullptr && item->ref != nullptr ? item->ref->name() : nullptr;
	}, kClipTextLeft);
}

bool RushListView::InitiateDrag(BPoint, int32 index, bool wasSelected)
{
	// A drag starts only from an entry that was selected before the press.
	RushListItem* item = dynamic_cast<RushListItem*>(ItemAt(index));
	if (!wasSelected || item == nullptr)
		return wasSelected;
	// The length measured at the import; a file changed since is measured again.
	const project_clip* clip = document != nullptr ? document->FindClip(item->id) : nullptr;
	// Stored facts count only while the file still matches them. If they record no length, the
	// drag fails without measuring the file again.
	const bool known = clip != nullptr && clip->state == CLIP_READ
		&& facts_still_hold(clip->path, clip->facts);
	int64 length = known ? clip->facts.length : 0;
	status_t measured = known ? (clip->facts.has_length ? B_OK : B_ERROR)
		: MediaDuration(*item->ref, &length);
	if (measured != B_OK) {
		(new BAlert("Alert !!!!!!",
			 "This is not a good Media File, or the codec for this media is not available", "Sorry"))
			->Go();
		// True although no drag began: the press has been dealt with.
		return true;
	}
	if (!item->HasLength() || item->Length() != length) {
		item->SetLength(length);
		InvalidateItem(index);
	}
	BMessage drag(MSG_RUSH_DROP);
	// The 32-bit field keeps the low bits; the whole length travels beside it.
	drag.AddInt32("film_width", int32(uint32(uint64(length) & 0xffffffffu)));
	// A length of 5,000,000,000 leaves 705,032,704 in film_width, so this field is the one to read
	// for long clips.
	drag.AddInt64("film_length", length);
	drag.AddRef("ref", item->ref);
	DragMessage(&drag, box_drag_outline(Bounds(), index, item->Height()));
	return true;
}
