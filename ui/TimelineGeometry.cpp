/*
 * Converts between microseconds and pixels at a given scale, and builds the item rectangles, hit
 * tests, snapping, zoom, scrolling and label texts of the timeline. Nothing is stored between
 * calls, so a result depends on the arguments alone. Item rectangles come from one function that
 * the hit, fade and overlap code also uses, which keeps these in agreement to the pixel. Scales
 * must be above zero, since several conversions divide by them.
 */
#include "ui/TimelineGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/EventList.h"

namespace timeline {

int64 time_to_x(bigtime_t t, double scale)
{
	// Truncation loses part of a pixel: 1.5 seconds at scale 25 is 37.5 and gives 37, which
	// x_to_time turns back into 1.48 seconds.
	return int64(std::trunc(scale * double(t) / 1000000.0));
}

bigtime_t x_to_time(float x, double scale)
{
	return bigtime_t(double(x) * 1000000.0 / double(scale));
}

bigtime_t add_motion(bigtime_t value, float dx, double scale)
{
	// Only the sum is truncated, not the motion by itself. A motion of 3 pixels at scale 25 adds
	// 120,000 microseconds.
	return bigtime_t(double(value) + double(dx) * 1000000.0 / double(scale));
}

band band_of_kind(int32 kind)
{
	switch (kind) {
		case KIND_VIDEO1: return {kVideo1Top, kVideo1Bottom};
		case KIND_VIDEO2: return {kVideo2Top, kVideo2Bottom};
		case KIND_AUDIO: return {kAudioTop, kAudioBottom};
		// Filters and transitions share the middle band, and an unknown kind lands there too.
		default: return {kMiddleTop, kMiddleBottom};
	}
}

int32 clip_kind_for_drop(float y)
{
	// Only lower edges are tested, so a height in the ruler gives video 1 and one in the middle
	// band gives video 2.
	return y < kVideo1Bottom ? KIND_VIDEO1 : y < kVideo2Bottom ? KIND_VIDEO2 : KIND_AUDIO;
}

BRect track_mute_button(int32 track)
{
	const band b = band_of_kind(track == TRACK_VIDEO2 ? KIND_VIDEO2
			: track == TRACK_AUDIO ? KIND_AUDIO : KIND_VIDEO1);
	// Centres the button in its band: for video 1, (30 + 60 - 14) / 2 puts its top at 38.
	const float top = std::floor((b.top + b.bottom - kMuteButtonSize) / 2);
	return BRect(kMuteButtonLeft, top, kMuteButtonLeft + kMuteButtonSize, top + kMuteButtonSize);
}

int32 track_mute_at(BPoint point)
{
	// Tracks count from 1, which leaves 0 free to mean no button.
	for (int32 track = 1; track <= kSoundTrackCount; track++)
		if (track_mute_button(track).Contains(point))
			return track;
	return 0;
}

namespace {

// A fade's width in pixels on the item, at most the item's.
float fade_width(const EventComposant& item, bigtime_t fade, double scale)
{
	// The inner max keeps the upper limit from falling below 0, which std::clamp does not allow; a
	// negative duration permits no fade.
	const bigtime_t length = std::clamp<bigtime_t>(fade, 0, std::max<bigtime_t>(item.duration, 0));
	// Subtracts two absolute positions so that the ramp ends on the pixel grid of item_rect. At
	// scale 25, a start and a fade of 20,000 microseconds each give 1 - 0 = 1, where converting
	// the fade alone would give 0.
	return float(time_to_x(item.start + length, scale) - time_to_x(item.start, scale));
}

}  // namespace

// Each fade is limited to the item on its own, not their sum, so long fades can cross.
fade_ramps item_fade_ramps(const EventComposant& item, double scale)
{
	const BRect r = item_rect(item, scale);
	const float in = fade_width(item, item.fade_in, scale);
	const float out = fade_width(item, item.fade_out, scale);
	return {BPoint(r.left, r.bottom), BPoint(r.left + in, r.top), BPoint(r.right - out, r.top),
		BPoint(r.right, r.bottom)};
}

int32 fade_corner_at(const EventComposant& item, double scale, BPoint point)
{
	if (item.kind != KIND_AUDIO)
		return 0;
	const fade_ramps ramps = item_fade_ramps(item, scale);
	const BRect r = item_rect(item, scale);
	if (point.y < r.top || point.y > r.top + kResizeZone || point.x < r.left || point.x > r.right)
		return 0;
	const float toIn = std::fabs(point.x - ramps.in_top.x);
	const float toOut = std::fabs(point.x - ramps.out_top.x);
	// Where both ramp tops are equally near, as in the middle of a very short sound, the fade in
	// wins.
	if (toIn <= kResizeZone && toIn <= toOut)
		return -1;
	if (toOut <= kResizeZone)
		return 1;
	return 0;
}

bigtime_t fade_for_drag(const EventComposant& item, double scale, int32 corner, float x)
{
	const bigtime_t length = std::max<bigtime_t>(item.duration, 0);
	const bigtime_t at = x_to_time(x, scale);
	// For a sound from 2 to 10 seconds at scale 25, dragging the fade out to x 200 means 8 seconds
	// and gives a fade of 2. Dragging past either end is clamped to nothing or the whole length.
	const bigtime_t fade = corner < 0 ? at - item.start : item.start + length - at;
	return std::clamp<bigtime_t>(fade, 0, length);
}

BRect item_rect(const EventComposant& item, double scale)
{
	band b = band_of_kind(item.kind);
	// Both edges are converted from absolute times, so an item that starts exactly where another
	// ends shares its edge pixel.
	return BRect(float(time_to_x(item.start, scale)), b.top,
		float(time_to_x(item.start + item.duration, scale)), b.bottom);
}

bool item_hit(const EventComposant& item, double scale, BPoint point)
{
	return item_rect(item, scale).Contains(point);
}

bool item_touches(BRect rect, float labelWidth, BRect update)
{
	if (rect.top > update.bottom || rect.bottom < update.top)
		return false;
	// A label may be wider than its item: a rectangle from 100 to 120 with a label 60 wide reaches
	// from 78 to 142, overhang included.
	float centre = (rect.left + rect.right) / 2;
	float half = std::max(0.0f, labelWidth) / 2 + kLabelOverhang;
	// A negative duration turns the rectangle round.
	float left = std::min({rect.left, rect.right, centre - half});
	float right = std::max({rect.left, rect.right, centre + half});
	return left <= update.right && right >= update.left;
}

float label_width_bound(size_t bytes, float size)
{
	// A UTF-8 text has at least as many bytes as characters, so the byte count is a bound that
	// needs no font measuring: 10 bytes at size 12 give 240.
	return float(bytes) * 2 * size;
}

size_t item_label_bytes_bound(const EventComposant& item)
{
	// Must choose the text the same way as item_label, or the bound no longer covers the label.
	const char* text = item_has_file(&item) ? item.path : item.name;
	// " (", at most 20 digits, a point, two decimals, " sec)"; "missing: ".
	constexpr size_t kLength = 2 + 20 + 3 + 5, kMissing = 9;
	return (text != nullptr ? std::strlen(text) : 0) + kLength + kMissing;
}

std::vector<BRect> band_overlaps(const EventList* items, double scale)
{
	std::vector<BRect> result;
	if (items == nullptr)
		return result;
	for (int32 i = 0; i < items->CountItems(); i++) {
		const EventComposant* a = items->ItemAt(i);
		for (int32 j = i + 1; j < items->CountItems(); j++) {
			const EventComposant* b = items->ItemAt(j);
			// Bands are compared by their top, not by kind, so a filter over a transition counts
			// as an overlap.
			if (band_of_kind(a->kind).top != band_of_kind(b->kind).top)
				continue;
			BRect ra = item_rect(*a, scale), rb = item_rect(*b, scale);
			// Spans of 0 to 100 and 60 to 150 share 60 to 100. Three items over one another give
			// three parts, one for each pair.
			BRect shared(std::max(ra.left, rb.left), ra.top, std::min(ra.right, rb.right), ra.bottom);
			// Items that only touch at an edge do not cover each other.
			if (shared.right > shared.left)
				result.push_back(shared);
		}
	}
	return result;
}

std::vector<std::pair<BPoint, BPoint>> hatch_lines(BRect rect, float spacing)
{
	std::vector<std::pair<BPoint, BPoint>> lines;
	// A spacing of 0 would keep the loop below from ever advancing.
	if (spacing <= 0 || rect.right < rect.left || rect.bottom < rect.top)
		return lines;
	// Lines going up to the right: v = u - d, with u across and v up from
	// the bottom left corner, for offsets d from -h to the width.
	float w = rect.Width(), h = rect.Height();
	for (float d = -h; d <= w; d += spacing) {
		// Cuts the line where it enters and leaves the rectangle. With width 20, height 10 and d =
		// -5, it runs from the left edge at height 5 to the top edge at 5 across.
		float u0 = std::max(0.0f, d), u1 = std::min(w, d + h);
		lines.push_back({BPoint(rect.left + u0, rect.bottom - (u0 - d)),
			BPoint(rect.left + u1, rect.bottom - (u1 - d))});
	}
	return lines;
}

// The two lists run in parallel: selected[i] belongs to hits[i], not to item number i. For hits 2,
// 5, 7, a selected 7 gives 5, 5 gives 2, and 2 gives 7 again.
int32 pick_under_click(const std::vector<int32>& hits, const std::vector<bool>& selected)
{
	if (hits.empty())
		return -1;
	int32 chosen = -1, count = 0;
	for (size_t i = 0; i < hits.size(); i++)
		if (i < selected.size() && selected[i]) {
			chosen = int32(i);
			count++;
		}
	if (count != 1)
		return hits.back();
	// The one under the selected one; from the bottom, the top again.
	return chosen == 0 ? hits.back() : hits[chosen - 1];
}

bool in_resize_zone(const EventComposant& item, double scale, float x)
{
	// Only the right end is considered: on an item narrower than 5 pixels the zone reaches past
	// its left end, and the height is not tested.
	float end = float(time_to_x(item.start + item.duration, scale));
	return end - kResizeZone <= x && x <= end;
}

bool snap_shift(const std::vector<bigtime_t>& moving, const std::vector<bigtime_t>& fixed,
	double scale, bigtime_t* shift)
{
	// The fixed edges in time order with their places in `fixed`, so each
	// moving edge finds its nearest by halving. The outcome is that of trying
	// every pair in order: the nearest pair, of equally near ones the first
	// moving edge, and for it the fixed edge that comes first in `fixed`.
	using edge = std::pair<bigtime_t, size_t>;
	std::vector<edge> sorted;
	sorted.reserve(fixed.size());
	for (size_t i = 0; i < fixed.size(); i++)
		sorted.emplace_back(fixed[i], i);
	// Pairs sort by time, then by place, so equal times keep the order they have in `fixed`.
	std::sort(sorted.begin(), sorted.end());
	auto pixels = [scale](bigtime_t a, bigtime_t b) {
		return std::fabs(double(a - b)) * double(scale) / 1000000.0;
	};
	double best = -1;
	for (bigtime_t m : moving) {
		// Place 0 sorts before any equal time, so this finds the first fixed edge at or after m.
		auto above = std::lower_bound(sorted.begin(), sorted.end(), edge(m, 0));
		// The first place of the nearest time before m.
		auto below = sorted.end();
		// The entry before `above` may be the last of several equal times, so a second search goes
		// back to the first of them. For fixed 5, 3, 3 and m = 4, it moves from place 2 to place
		// 1; the tie with 5 then goes to 5, at place 0.
		if (above != sorted.begin())
			below = std::lower_bound(sorted.begin(), above, edge((above - 1)->first, 0));
		const edge* nearest = nullptr;
		if (above != sorted.end())
			nearest = &*above;
		if (below != sorted.end()) {
			double up = nearest != nullptr ? pixels(nearest->first, m) : -1;
			double down = pixels(below->first, m);
			if (nearest == nullptr || down < up || (down == up && below->second < nearest->second))
				nearest = &*below;
		}
		if (nearest == nullptr)
			continue;
		double distance = pixels(nearest->first, m);
		// The strict comparison keeps the earlier moving edge on a tie. At scale 25 the reach is
		// 200,000 microseconds, so an edge at 1.9 seconds snaps to one at 2.0 with a shift of
		// +100,000.
		if (distance <= kSnapDistance && (best < 0 || distance < best)) {
			best = distance;
			*shift = nearest->first - m;
		}
	}
	if (best < 0)
		*shift = 0;
	return best >= 0;
}

bigtime_t length_for_items(const EventList* items)
{
	bigtime_t length = kMinimumLength;
	if (items == nullptr)
		return length;
	// An item ending at 970 seconds makes the timeline 1030 long, while ends up to 940 leave it at
	// 1000. A negative duration counts as 0 and null entries are skipped.
	for (int32 i = 0; i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		if (item != nullptr)
			length = std::max(length, item->start + std::max<bigtime_t>(item->duration, 0) + kEndMargin);
	}
	return length;
}

float scroll_for_zoom(float scrollX, float pointerX, double oldScale, double newScale)
{
	// This time is in seconds, not microseconds. With scroll 100, pointer 150 and scale 25 to 50,
	// it is 6 seconds at offset 50, so the new scroll is 300 - 50 = 250. Only the lower end is
	// limited here.
	double time = double(pointerX) / double(oldScale);
	double offset = double(pointerX) - double(scrollX);
	return float(std::max(0.0, std::round(time * double(newScale) - offset)));
}

float scroll_to_follow(float scrollX, float width, float x, float maxScroll)
{
	if (x >= scrollX && x < scrollX + width)
		return scrollX;
	float margin = std::floor(width / 10);
	// With width 500 and scroll 0, x = 500 pages to 450 and shows 50 pixels from the left. Going
	// backwards from there, x = 449 pages to 0 and shows 50 from the right.
	float page = x >= scrollX + width ? x - margin : x - width + 1 + margin;
	return std::clamp(page, 0.0f, std::max(0.0f, maxScroll));
}

double scale_for_wheel(double scale, float notches)
{
	// The negated exponent makes negative notches enlarge the scale: from 25, one notch up gives
	// 31.25 and one down gives 20.
	return std::clamp(scale * std::pow(kWheelScaleFactor, -double(notches)), kMinScale, kMaxScale);
}

int32 slider_for_scale(double scale)
{
	double f = std::log(std::clamp(scale, kMinScale, kMaxScale) / kMinScale)
		/ std::log(kMaxScale / kMinScale);
	// Scale 25 lies at 0.6097 of the logarithmic range and gives position 610. Rounding makes the
	// way back inexact: 610 returns about 25.08.
	return int32(std::lround(f * kSliderSteps));
}

double scale_for_slider(int32 position)
{
	double f = double(std::clamp(position, int32(0), kSliderSteps)) / kSliderSteps;
	// The outer clamp removes any rounding error of the power at the ends of the range.
	return std::clamp(kMinScale * std::pow(kMaxScale / kMinScale, f), kMinScale, kMaxScale);
}

double fit_scale(bigtime_t end, float width)
{
	// Also keeps the division below from meeting a zero end. An edit of 60 seconds in 1000 pixels
	// gets a scale of about 15.83.
	if (end <= 0 || width <= 0)
		return kInitialScale;
	// A twentieth of the width stays free after the end.
	return std::clamp(double(width) * 0.95 * 1000000.0 / double(end), kMinScale, kMaxScale);
}

float scroll_to_show(float scrollX, float width, float x, float maxScroll)
{
	if (x >= scrollX && x < scrollX + width)
		return scrollX;
	float margin = std::floor(width / 10);
	// Unlike scroll_to_follow, this brings x in at the side it was beyond, so the view moves less:
	// with width 500 and scroll 0, x = 600 scrolls to 151, not 550.
	float to = x < scrollX ? x - margin : x - width + 1 + margin;
	return std::clamp(to, 0.0f, std::max(0.0f, maxScroll));
}

ruler_steps ruler_steps_for(double scale)
{
	constexpr bigtime_t ms = 1000, s = 1000000, m = 60 * s, h = 60 * m;
	// Each label step with the tick step between its labels.
	static const ruler_steps steps[] = {
		{10 * ms, 2 * ms}, {20 * ms, 5 * ms}, {50 * ms, 10 * ms}, {100 * ms, 20 * ms},
		{200 * ms, 50 * ms}, {500 * ms, 100 * ms}, {s, 500 * ms}, {2 * s, s}, {5 * s, s},
		{10 * s, 2 * s}, {15 * s, 5 * s}, {30 * s, 10 * s}, {m, 15 * s}, {2 * m, 30 * s},
		{5 * m, m}, {10 * m, 2 * m}, {15 * m, 5 * m}, {30 * m, 10 * m}, {h, 15 * m},
		{2 * h, 30 * m}, {5 * h, h}, {10 * h, 2 * h},
	};
	// The table must stay in rising order, as the first step wide enough wins. At scale 25, 2
	// seconds take only 50 pixels, so labels come every 5 seconds, 125 pixels apart, with ticks
	// every second.
	for (const ruler_steps& step : steps)
		if (double(step.label) * scale / 1000000.0 >= kRulerLabelGap)
			return step;
	return steps[std::size(steps) - 1];
}

std::string ruler_label(bigtime_t time, bigtime_t step)
{
	bool negative = time < 0;
	// The sign is taken off first so that the remainders below are not negative: -1.5 seconds at a
	// half-second step reads "-0:01.50". Fractions are cut, not rounded.
	bigtime_t t = negative ? -time : time;
	int64 hundredths = (t / 10000) % 100;
	int64 seconds = t / 1000000;
	char text[48];
	if (seconds >= 3600)
		std::snprintf(text, sizeof(text), "%s%lld:%02lld:%02lld", negative ? "-" : "",
			static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
			static_cast<long long>(seconds % 60));
	else
		std::snprintf(text, sizeof(text), "%s%lld:%02lld", negative ? "-" : "",
			static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
	std::string label = text;
	if (step < 1000000) {
		std::snprintf(text, sizeof(text), ".%02lld", static_cast<long long>(hundredths));
		label += text;
	}
	return label;
}

namespace {
constexpr float kHeadHalf = 3, kHeadBottom = 6;
constexpr float kTagGap = 5, kTagPadding = 3, kTagBottom = 13, kTagBaseline = 11;
}  // namespace

BRect playhead_head(float x)
{
	return BRect(x - kHeadHalf, 0, x + kHeadHalf, kHeadBottom);
}

BRect speed_tag_rect(float x, float textWidth)
{
	float left = x + kTagGap;
	// Text 12.3 wide at x = 100 gives a tag from 105 to 124: 13 for the text and 3 of padding on
	// each side.
	return BRect(left, 0, left + std::ceil(textWidth) + 2 * kTagPadding, kTagBottom);
}

BPoint speed_tag_pen(BRect tag)
{
	return BPoint(tag.left + kTagPadding, kTagBaseline);
}

BRect playhead_area(float x, float tagWidth, float bottom)
{
	BRect area(x - kHeadHalf, 0, x + kHeadHalf, bottom);
	// A negative width means no tag, while 0 still counts the tag's padding.
	if (tagWidth >= 0)
		area.right = std::max(area.right, speed_tag_rect(x, tagWidth).right);
	return area;
}

std::string speed_label(double speed)
{
	if (speed == 0)
		return "";
	char text[32];
	// The sign is printed apart from the size so that a true minus sign is used rather than a
	// hyphen, and %g drops needless zeros.
	std::snprintf(text, sizeof(text), "%s%g\u00d7", speed < 0 ? "\u2212" : "", std::fabs(speed));
	return text;
}

std::string movie_start_text(bigtime_t start)
{
	// The step of 10,000 is under a second, which makes ruler_label add hundredths.
	return start > 0 ? "from " + ruler_label(start, 10000) : "";
}

std::string item_label(const EventComposant& item)
{
	const char* text = item_has_file(&item) ? item.path : item.name;
	char length[64];
	std::snprintf(length, sizeof(length), " (%.2f sec)", double(item.duration) / 1000000.0);
	// An item with neither path nor name still gets its length, as in " (2.50 sec)".
	return std::string(text != nullptr ? text : "") + length;
}

}  // namespace timeline
