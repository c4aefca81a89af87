/*
 * Builds the floating effect boxes from an effect_box description, which supplies the title,
 * position, entries and drag message fields. EffectWindow puts an EffectListView in a scroll view;
 * once attached, the list fills itself with EffectListItems from the description. Dragging a
 * selected entry sends its type and name in a message.
 */
#include "ui/EffectBox.h"

#include <cstring>

#include "model/EffectCatalogue.h"
#include "model/MessageCodes.h"
#include "platform/app/Message.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Screen.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/ScrollView.h"
#include "platform/translation/TranslationUtils.h"
#include "ui/BoxGeometry.h"

const effect_box kFilterBox = {
	"Fx BoX", 20, &filter_box_entry, MSG_FX_DROP, "filter_width", "filter_type"};
const effect_box kTransitionBox = {"TransitioN BoX", 300, &transition_box_entry,
	MSG_TRANSITION_DROP, "transition_width", "transition_type"};

namespace {
const rgb_color kSelectedFill = {215, 215, 255, 255};
const rgb_color kBlack = {0, 0, 0, 255};
}  // namespace

// The entry's name is also the name of its picture. The icon's initialiser reads the member
// `name`, so `name` must be declared before `icon` in the class. A null text becomes an empty
// string.
EffectListItem::EffectListItem(const char* text, int32 value)
	: BListItem(), name(strdup(text != nullptr ? text : "")), type(value),
	  icon(BTranslationUtils::GetBitmap(name))
{
}

EffectListItem::~EffectListItem()
{
	free(name);
	delete icon;
}

// The base class sets a height from the font, so the fixed height has to be set after it.
void EffectListItem::Update(BView* owner, const BFont* font)
{
	BListItem::Update(owner, font);
	SetHeight(kBoxItemHeight);
}

void EffectListItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	// The background is filled only for a selected entry or a complete redraw; otherwise the
	// outline, picture and name go over what is there.
	if (IsSelected() || complete) {
		owner->SetHighColor(IsSelected() ? kSelectedFill : owner->ViewColor());
		owner->FillRect(frame);
	}
	owner->SetHighColor(kBlack);
	owner->StrokeRect(frame);
	if (icon != nullptr)
		owner->DrawBitmap(icon, box_picture_rect(frame, 30));
	owner->SetHighColor(kBlack);
	owner->DrawString(name, BPoint(frame.left + kEffectTextLeft, (frame.top + frame.bottom) / 2));
}

EffectListView::EffectListView(BRect frame, const char* name, const effect_box& description)
	: BListView(frame, name, B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES,
		  B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
	  window(nullptr), box(description)
{
}

// BListView does not delete its items, so the list frees them itself, from the end.
EffectListView::~EffectListView()
{
	while (!IsEmpty())
		delete RemoveItem(CountItems() - 1);
}

void EffectListView::AttachedToWindow()
{
	BListView::AttachedToWindow();
	FixupScrollBars();
	window = Window();
	// entry_at ends the list by returning null.
	for (int32 i = 0; const effect_catalogue_entry* entry = box.entry_at(i); i++)
		AddItem(MakeItem(entry->name, entry->value));
}

void EffectListView::FrameResized(float width, float height)
{
	BListView::FrameResized(width, height);
	FixupScrollBars();
}

void EffectListView::FixupScrollBars()
{
	fixup_box_scroll_bar(this);
}

bool EffectListView::InitiateDrag(BPoint, int32 index, bool wasSelected)
{
	EffectListItem* item = dynamic_cast<EffectListItem*>(ItemAt(index));
	// Only an entry that was already selected can be dragged; pressing an unselected one returns
	// false and sends nothing.
	if (!wasSelected || item == nullptr)
		return wasSelected;
	BMessage drag(box.drag_code);
	drag.AddInt32(box.length_field, kEffectLength);
	drag.AddInt32(box.value_field, item->type);
	// "ref" holds the entry's name as a string here, not an entry_ref.
	drag.AddString("ref", item->name);
	DragMessage(&drag, box_drag_outline(Bounds(), index, item->Height()));
	return true;
}

void EffectListView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BListView::MouseMoved(where, transit, dragMessage);
	// The lambda captures nothing, so it converts to the plain function pointer that
	// follow_box_tooltip takes. An item of another class gives null and so no tooltip.
	follow_box_tooltip(this, where, [](BView* list, int32 index) -> const char* {
		auto* item = dynamic_cast<EffectListItem*>(static_cast<BListView*>(list)->ItemAt(index));
		return item != nullptr ? item->name : nullptr;
	}, kEffectTextLeft);
}

EffectWindow::EffectWindow(const effect_box& box, EffectListView* list)
	: BWindow(BRect(0, 0, 159, 249), box.title, B_FLOATING_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
		  B_NOT_CLOSABLE | B_ASYNCHRONOUS_CONTROLS)
{
	BRect screen = BScreen().Frame();
	SetZoomLimits(160, 250);
	// Wider for long names; the list follows.
	SetSizeLimits(160, screen.Width(), 60, screen.Height());
	ResizeTo(160, 250);
	// The screen inset by 5 is the reference for the right edge.
	screen.InsetBy(5, 5);
	// On a screen 1024 wide the inset right edge is 1018, so the window's left side is at 848.
	MoveTo(screen.right - 170, box.top);
	BRect frame = Bounds();
	// Leaves room for the vertical bar. The list gets its final size before BScrollView is made,
	// because the scroll view sizes itself around its target.
	frame.right -= B_V_SCROLL_BAR_WIDTH;
	list->ResizeTo(frame.Width(), frame.Height());
	list->MoveTo(frame.LeftTop());
	AddChild(new BScrollView("Main View", list, B_FOLLOW_ALL_SIDES, 0, false, true, B_FANCY_BORDER));
}
