// The timeline's arithmetic: time and position at a zoom scale (pixels per
// second), the bands, the hit tests, edge snapping and the labels. Pure
// functions, shared by the timeline view and its tests.
#pragma once

#include <string>
#include <utility>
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
constexpr float kAudioTop = 110, kAudioBottom = 140;
constexpr float kContentHeight = 166;
// The lines that separate the bands, in the header and on the canvas.
constexpr float kBandLines[] = {30, 60, 80, 110, 140};

// The shortest timeline, and the room kept after the last item's end.
constexpr bigtime_t kMinimumLength = 1000000000;
constexpr bigtime_t kEndMargin = 60000000;

// Scales in pixels per second: from ten hours in 720 pixels to a frame of
// 30 per second 80 pixels wide.
constexpr double kMinScale = 0.02, kMaxScale = 2400, kInitialScale = 25;
// The zoom slider's positions, spread evenly over the scales' logarithm.
constexpr int32 kSliderSteps = 1000;
// Pixels from an item's right end that start a length change.
constexpr float kResizeZone = 5;
// Distance in pixels at which a dragged edge lands on another edge.
constexpr float kSnapDistance = 5;
// Scale factor of one notch of the mouse wheel.
constexpr double kWheelScaleFactor = 1.25;

struct band {
	float top;
	float bottom;
};

// Position of a time: scale * t / 1,000,000 in 64-bit integers, truncated.
int64 time_to_x(bigtime_t t, double scale);
// Time of a position: x * 1,000,000 / scale in floating point, truncated.
bigtime_t x_to_time(float x, double scale);
// `value` moved by a pointer motion of dx pixels, truncated.
bigtime_t add_motion(bigtime_t value, float dx, double scale);

// The band that shows items of `kind`.
band band_of_kind(int32 kind);
// The track a clip dropped at height y goes to: a video track, or the
// audio track below them (where a movie gives its sound alone).
int32 clip_kind_for_drop(float y);

// The mute button beside a track's label in the header (a sound_track),
// and the track whose button holds a point (0 for none).
constexpr float kMuteButtonLeft = 98, kMuteButtonSize = 14;
BRect track_mute_button(int32 track);
int32 track_mute_at(BPoint point);

// A sound's fade ramps on its rectangle: the fade in rises from the
// bottom-left corner to the top, the fade out falls from the top to the
// bottom-right corner; each at most the item's width.
struct fade_ramps {
	BPoint in_bottom, in_top;
	BPoint out_top, out_bottom;
};
fade_ramps item_fade_ramps(const EventComposant& item, double scale);
// Which top corner of a sound's rectangle a point grabs to drag a fade:
// -1 the fade in's (top left), +1 the fade out's (top right), 0 neither.
// The corner zone is kResizeZone pixels wide and high, at the end of the
// ramp (so that a fade already made is grabbed where its ramp reaches the top).
int32 fade_corner_at(const EventComposant& item, double scale, BPoint point);
// The fade length that a corner dragged to x gives: the time from the
// item's start (fade in) or to its end (fade out), within 0 and the length.
bigtime_t fade_for_drag(const EventComposant& item, double scale, int32 corner, float x);

// The item's rectangle: x(start) to x(start + duration) over its band.
BRect item_rect(const EventComposant& item, double scale);
// Does the item's rectangle hold the point (edges included)?
bool item_hit(const EventComposant& item, double scale, BPoint point);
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

// Where items of one band lie over each other: the shared part of every
// pair, in list order. Those parts are hatched, so that an item drawn
// under another still shows.
std::vector<BRect> band_overlaps(const EventList* items, double scale);
// Diagonal hatch lines across `rect`, `spacing` pixels apart, each cut to
// the rectangle: pairs of end points.
std::vector<std::pair<BPoint, BPoint>> hatch_lines(BRect rect, float spacing);
// Which of the items under a click to select: `hits` are their indexes in
// list order (the last drawn on top), `selected` whether each is selected
// now. The topmost, unless exactly one of them is selected: then the one
// under it, round to the top again, so that clicks cycle through them.
int32 pick_under_click(const std::vector<int32>& hits, const std::vector<bool>& selected);

// Is x within the last kResizeZone pixels (inclusive) of the item's right end?
bool in_resize_zone(const EventComposant& item, double scale, float x);

// The shift that brings the nearest of `moving` onto one of `fixed`, when
// the two are no more than kSnapDistance pixels apart at `scale`; 0 and
// false when none is that close.
bool snap_shift(const std::vector<bigtime_t>& moving, const std::vector<bigtime_t>& fixed,
	double scale, bigtime_t* shift);

// How long the timeline must be for its items: at least kMinimumLength,
// and the latest item end plus kEndMargin.
bigtime_t length_for_items(const EventList* items);

// Zoom around a point: the scroll position that keeps the time under
// pointer x (view coordinates at `oldScale`) under the pointer at `newScale`.
float scroll_for_zoom(float scrollX, float pointerX, double oldScale, double newScale);
// The scale after `notches` of the wheel (negative: towards the user's
// screen top, zooming in), kept within the slider's range.
double scale_for_wheel(double scale, float notches);
// The zoom slider's position for a scale and the scale at a position.
int32 slider_for_scale(double scale);
double scale_for_slider(int32 position);
// The scale that shows the edit (to `end`) whole in a view `width` wide,
// with a little room after it; the initial scale for an empty edit.
double fit_scale(bigtime_t end, float width);
// Scrolling so that x shows in a view `width` wide scrolled to `scrollX`:
// unchanged when it does, else x comes in a tenth of the width from the edge.
float scroll_to_show(float scrollX, float width, float x, float maxScroll);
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

// The ruler at a scale: a label every `label` microseconds, ticks every
// `tick`; labels at least kRulerLabelGap pixels apart.
constexpr float kRulerLabelGap = 70;
struct ruler_steps {
	bigtime_t label;
	bigtime_t tick;
};
ruler_steps ruler_steps_for(double scale);
// A time as the ruler shows it: "0:05", "1:00", "1:00:05"; with hundredths
// ("0:00.50") when `step` is under a second.
std::string ruler_label(bigtime_t time, bigtime_t step = 1000000);
// Where the movie starts, as the render window, the preview and the
// timeline say it: "from 0:00.36" ("" when it starts at 0).
std::string movie_start_text(bigtime_t start);

// An item's label: the clip's path or the effect's name, then its length.
std::string item_label(const EventComposant& item);

}  // namespace timeline
