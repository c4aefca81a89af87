/*
 * Works out positions, sizes and texts for list boxes. Most functions are plain arithmetic on
 * their arguments and touch no view. follow_box_tooltip and fixup_box_scroll_bar are the
 * exceptions: they read a live list, pass its measurements to box_tooltip and box_scroll_bar, and
 * apply the result to the view.
 */
#include "ui/BoxGeometry.h"

#include "platform/interface/ListView.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/View.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

// A list 118 high shows half of the 236 content height: proportion 0.5, range 0 to 118. The number
// of entries plays no part.
box_scroll_settings box_scroll_bar(float height)
{
	return {height / kBoxContentHeight, 0, kBoxContentHeight - height, 36, 78};
}

BRect box_drag_outline(BRect listBounds, int32 index, float itemHeight)
{
	return BRect(listBounds.left, index * itemHeight, listBounds.right, index * itemHeight + itemHeight);
}

// The entry that moved up into the gap is selected: removing 1 of 5 selects 1 again, removing the
// last, 4, selects 3.
int32 box_selection_after_removal(int32 removed, int32 remaining)
{
	if (remaining <= 0)
		return -1;
	return std::min(removed, remaining - 1);
}

std::string box_tooltip(const char* name, float nameWidth, BRect frame, float textLeft)
{
	// A few pixels stay free before the entry's outline.
	if (name == nullptr || textLeft + nameWidth <= frame.right - 2)
		return "";
	return name;
}

void follow_box_tooltip(BView* list, BPoint where, const char* (*name)(BView* list, int32 index),
	float textLeft)
{
	// The cast is unchecked, so `list` must be a BListView.
	BListView* view = static_cast<BListView*>(list);
	int32 index = view->IndexOf(where);
	std::string tip;
	if (index >= 0) {
		const char* text = name(list, index);
		BRect frame = view->ItemFrame(index);
		tip = box_tooltip(text, text != nullptr ? view->StringWidth(text) : 0, frame,
			frame.left + textLeft);
	}
	// Off any entry the tip is empty, which clears the old one. Moves that leave the text the same
	// do not set it again.
	if (tip != view->ToolTipText())
		view->SetToolTip(tip.c_str());
}

BRect box_picture_rect(BRect frame, float pictureWidth)
{
	return BRect(frame.left + 2, frame.top + 2, frame.left + 2 + pictureWidth, frame.bottom - 3);
}

std::string clip_length_text(int64 microseconds)
{
	const char* sign = microseconds < 0 ? "-" : "";
	// In tenths, rounded to the nearest.
	uint64 magnitude = microseconds < 0 ? uint64(-(microseconds + 1)) + 1 : uint64(microseconds);
	// Rounding comes before the split into units, so it carries: 59.96 s becomes 600 tenths and
	// reads "1:00.0", not "0:60.0".
	uint64 tenths = (magnitude + 50000) / 100000;
	uint64 seconds = tenths / 10, hours = seconds / 3600;
	char text[64];
	if (hours > 0)
		std::snprintf(text, sizeof(text), "%s%" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%" PRIu64, sign,
			hours, seconds / 60 % 60, seconds % 60, tenths % 10);
	else
		std::snprintf(text, sizeof(text), "%s%" PRIu64 ":%02" PRIu64 ".%" PRIu64, sign, seconds / 60,
			seconds % 60, tenths % 10);
	return text;
}

void thumbnail_size(int32 w, int32 h, int32 limit, int32* outW, int32* outH)
{
	w = std::max<int32>(w, 1);
	h = std::max<int32>(h, 1);
	if (w <= limit && h <= limit) {
		*outW = w;
		*outH = h;
		return;
	}
	// The longer side becomes `limit`; adding half the divisor rounds the other to the nearest.
	// 1920 x 1080 at limit 40 gives 40 x 23 (22.5 rounded up), and a very thin picture keeps one
	// pixel.
	if (w >= h) {
		*outW = limit;
		*outH = std::max<int32>(1, int32((int64(h) * limit + w / 2) / w));
	} else {
		*outH = limit;
		*outW = std::max<int32>(1, int32((int64(w) * limit + h / 2) / h));
	}
}

// Uses the list's present height, so it has to run again after each resize.
void fixup_box_scroll_bar(BView* list)
{
	BScrollBar* bar = list->ScrollBar(B_VERTICAL);
	if (bar == nullptr)
		return;
	box_scroll_settings s = box_scroll_bar(list->Bounds().Height());
	bar->SetRange(s.min, s.max);
	bar->SetSteps(s.small_step, s.large_step);
	bar->SetProportion(s.proportion);
}
