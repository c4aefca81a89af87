// The timeline's arithmetic: time and position at a zoom scale (pixels per
// second), the bands, the hit tests, edge snapping and the labels. Pure
// functions, shared by the timeline view and its tests.
#pragma once

#include <string>
#include <vector>

#include "model/EventComposant.h"
#include "platform/interface/Rect.h"

class EventList;

namespace timeline {

// Fixed rows of the canvas, top to bottom.
constexpr float kRulerBottom = 30;
constexpr float kVideo1Top = 30, kVideo1Bottom = 60;
constexpr float kMiddleTop = 60, kMiddleBottom = 80;
constexpr float kVideo2Top = 80, kVideo2Bottom = 110;
constexpr float kContentHeight = 136;
// The lines that separate the bands, in the header and on the canvas.
constexpr float kBandLines[] = {30, 60, 80, 110};

// The shortest timeline, and the room kept after the last item's end.
constexpr bigtime_t kMinimumLength = 1000000000;
constexpr bigtime_t kEndMargin = 60000000;

constexpr int32 kMinScale = 10, kMaxScale = 100, kInitialScale = 25;
// Pixels from an item's right end that start a length change.
constexpr float kResizeZone = 5;
// Distance in pixels at which a dragged edge lands on another edge.
constexpr float kSnapDistance = 5;
// Scale change of one notch of the mouse wheel.
constexpr int32 kWheelScaleStep = 5;

struct band {
	float top;
	float bottom;
};

// Position of a time: scale * t / 1,000,000 in 64-bit integers, truncated.
int64 time_to_x(bigtime_t t, int32 scale);
// Time of a position: x * 1,000,000 / scale in floating point, truncated.
bigtime_t x_to_time(float x, int32 scale);
// `value` moved by a pointer motion of dx pixels, truncated.
bigtime_t add_motion(bigtime_t value, float dx, int32 scale);

// The band that shows items of `kind`.
band band_of_kind(int32 kind);
// The track a clip dropped at height y goes to.
int32 clip_kind_for_drop(float y);

// The item's rectangle: x(start) to x(start + duration) over its band.
BRect item_rect(const EventComposant& item, int32 scale);
// Does the item's rectangle hold the point (edges included)?
bool item_hit(const EventComposant& item, int32 scale, BPoint point);
// Drawing only what an update needs: could an item with rectangle `rect`
// and a label `labelWidth` wide (centred on it, within its band) paint
// anything inside `update`? Glyphs may reach kLabelOverhang beyond their
// advance.
constexpr float kLabelOverhang = 2;
bool item_touches(BRect rect, float labelWidth, BRect update);
// How wide a label of `bytes` bytes of UTF-8 can be at font size `size`:
// no glyph is wider than two ems.
float label_width_bound(size_t bytes, float size);
// The most bytes the item's label can have, with a "missing: " before it.
size_t item_label_bytes_bound(const EventComposant& item);

// Is x within the last kResizeZone pixels (inclusive) of the item's right end?
bool in_resize_zone(const EventComposant& item, int32 scale, float x);

// The shift that brings the nearest of `moving` onto one of `fixed`, when
// the two are no more than kSnapDistance pixels apart at `scale`; 0 and
// false when none is that close.
bool snap_shift(const std::vector<bigtime_t>& moving, const std::vector<bigtime_t>& fixed,
	int32 scale, bigtime_t* shift);

// How long the timeline must be for its items: at least kMinimumLength,
// and the latest item end plus kEndMargin.
bigtime_t length_for_items(const EventList* items);

// Zoom around a point: the scroll position that keeps the time under
// pointer x (view coordinates at `oldScale`) under the pointer at `newScale`.
float scroll_for_zoom(float scrollX, float pointerX, int32 oldScale, int32 newScale);
// The scale after `notches` of the wheel (negative: towards the user's
// screen top, zooming in), kept within the slider's range.
int32 scale_for_wheel(int32 scale, float notches);
// Following a playing playhead at view x `x`: the scroll position that
// keeps it in a view `width` wide scrolled to `scrollX`. Unchanged while it
// is in view; a page on when it leaves, so that it comes back in at the
// margin it entered from (the left one forwards, the right one backwards).
float scroll_to_follow(float scrollX, float width, float x, float maxScroll);

// The playhead at x: its head in the ruler, and while playing a tag beside
// the head that shows the speed (text `textWidth` wide).
constexpr float kSpeedTagFontSize = 10;
BRect playhead_head(float x);
BRect speed_tag_rect(float x, float textWidth);
// Where the tag's text starts (the left end of its baseline).
BPoint speed_tag_pen(BRect tag);
// Everything the playhead paints down to `bottom`: line, head and, when
// `tagWidth` is 0 or more, the tag.
BRect playhead_area(float x, float tagWidth, float bottom);
// The speed as the tag shows it: "1×", "2×", "−4×" ("" at 0).
std::string speed_label(double speed);

// The ruler's text for whole seconds s: minutes ":" seconds, no padding.
std::string ruler_label(int64 seconds);
// An item's label: the clip's path or the effect's name, then its length.
std::string item_label(const EventComposant& item);

}  // namespace timeline
