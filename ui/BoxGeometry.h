// Geometry and texts shared by the clip bin and the effect boxes: the
// vertical scroll bar of their lists, the outline of a dragged entry, the
// entry selected after a delete and the length shown under a clip's name.
#pragma once

#include <string>

#include "platform/interface/Rect.h"
#include "platform/support/SupportDefs.h"

class BView;

// Every entry of the three lists is this high.
constexpr float kBoxItemHeight = 35;
// Where an entry's name starts, after its picture.
constexpr float kEffectTextLeft = 37, kClipTextLeft = 47;
// The content height the lists' scroll bars are set for.
constexpr float kBoxContentHeight = 236;

struct box_scroll_settings {
	float proportion;
	float min, max;
	float small_step, large_step;
};

// The vertical scroll bar of a list whose bounds are `height` high.
box_scroll_settings box_scroll_bar(float height);
// Sets the list's vertical scroll bar, if it has one, to box_scroll_bar.
void fixup_box_scroll_bar(BView* list);

// What a dragged entry shows: the list's width, the entry's rows.
BRect box_drag_outline(BRect listBounds, int32 index, float itemHeight = kBoxItemHeight);

// The entry to select after removing entry `removed`, with `remaining`
// entries left: the same index, the last one, or -1 for an empty list.
int32 box_selection_after_removal(int32 removed, int32 remaining);

// The tooltip of an entry whose name, `nameWidth` wide and drawn from
// `textLeft`, does not fit in the entry's frame: the whole name; "" when it fits.
std::string box_tooltip(const char* name, float nameWidth, BRect frame, float textLeft);
// Keeps the list's tooltip on the whole name of the entry under the pointer
// when the entry cuts it; `name` gives an entry's name.
void follow_box_tooltip(BView* list, BPoint where, const char* (*name)(BView* list, int32 index),
	float textLeft);

// Where the picture of an entry goes; `pictureWidth` is 40 for clips and 30 for effects.
BRect box_picture_rect(BRect frame, float pictureWidth);

// A length in µs as "m:ss.t" (or "h:mm:ss.t" from an hour on); negative
// lengths are written with a minus sign.
std::string clip_length_text(int64 microseconds);

// The size of a w x h picture made at most `limit` pixels wide and high,
// aspect kept, never enlarged; at least 1 x 1.
void thumbnail_size(int32 w, int32 h, int32 limit, int32* outW, int32* outH);
