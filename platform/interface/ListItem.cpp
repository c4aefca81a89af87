/*
 * Measures list entries from the owner's font and draws the text ones. Update must run before
 * DrawItem, since it sets the row height and the baseline that drawing uses.
 */
#include "platform/interface/ListItem.h"

#include <cmath>

#include "platform/interface/View.h"

BListItem::BListItem(uint32 outlineLevel, bool)
	: fWidth(0), fHeight(0), fLevel(outlineLevel), fSelected(false), fEnabled(true)
{
}

BListItem::~BListItem() = default;

void BListItem::Update(BView* owner, const BFont* font)
{
	font_height height;
	font->GetHeight(&height);
	// Rounded up to whole pixels plus one spare: 9.3 + 2.5 + 0.4 = 12.2 gives 14.
	fHeight = std::ceil(height.ascent + height.descent + height.leading) + 1;
	if (owner != nullptr)
		fWidth = owner->Bounds().Width();
}

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
	: BListItem(outlineLevel, expanded), fText(text ? text : ""), fBaseline(0)
{
}

void BStringItem::Update(BView* owner, const BFont* font)
{
	BListItem::Update(owner, font);
	font_height height;
	font->GetHeight(&height);
	fBaseline = std::ceil(height.ascent);
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	rgb_color high = owner->HighColor();
	// A selected row is always filled; an unselected one only when `complete` asks for its
	// background to be repainted.
	if (IsSelected() || complete) {
		owner->SetHighColor(IsSelected() ? make_color(192, 192, 192) : owner->ViewColor());
		owner->FillRect(frame);
	}
	owner->SetHighColor(make_color(0, 0, 0));
	owner->DrawString(fText.c_str(), BPoint(frame.left + 4, frame.top + fBaseline));
	owner->SetHighColor(high);
}
