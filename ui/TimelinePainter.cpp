/*
 * Draws the timeline in layers on a borrowed view, each limited as far as possible to the update
 * rectangle. Items sets the label font on the view, then tests each item with NeedsDrawing and
 * paints it with Item; both rely on LabelWidth, whose cache lasts as long as the painter. Hatching
 * for overlaps comes after the items. Playhead and PlayheadArea share the same font and label
 * text, so the area to redraw matches what is painted.
 */
#include "ui/TimelinePainter.h"

#include <algorithm>

#include "model/EventList.h"
#include "platform/interface/Font.h"
#include "platform/interface/View.h"
#include "ui/Playhead.h"
#include "ui/TimelineGeometry.h"
#include "ui/WaveformGeometry.h"

using namespace timeline;

namespace {

constexpr rgb_color kBlack = {0, 0, 0, 255};
constexpr rgb_color kClipFill = {150, 150, 150, 255};
constexpr rgb_color kFilterFill = {32, 70, 157, 255};
constexpr rgb_color kSoundFill = {120, 160, 120, 255};
constexpr rgb_color kFadeRamp = {20, 60, 20, 255};
constexpr rgb_color kTransitionFill = {0, 105, 4, 255};
constexpr rgb_color kSelectedFill = {150, 232, 173, 255};
constexpr rgb_color kLabel = {255, 255, 0, 255};
constexpr rgb_color kMissingLabel = {255, 0, 0, 255};
// The time before the movie starts.
constexpr rgb_color kBeforeMovie = {200, 200, 200, 255};
constexpr rgb_color kPlayhead = {220, 30, 30, 255};
constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr rgb_color kWaveform = {70, 70, 70, 255};
// When the cache holds this many widths it is emptied before the next is added, so it never grows
// beyond it.
constexpr size_t kLabelWidthsKept = 20000;

// Used both to measure and to draw the tag; a different font in one place would make the tag's
// rectangle and its text disagree.
BFont speed_tag_font()
{
	BFont font(be_plain_font);
	font.SetSize(kSpeedTagFontSize);
	font.SetFace(B_BOLD_FACE);
	return font;
}

// Kinds without a case of their own get the clip colour.
rgb_color fill_of_kind(int32 kind)
{
	switch (kind) {
		case KIND_FILTER: return kFilterFill;
		case KIND_TRANSITION: return kTransitionFill;
		case KIND_AUDIO: return kSoundFill;
		default: return kClipFill;
	}
}

}  // namespace

void TimelinePainter::Ruler(BRect update, double scale, bigtime_t movieStart)
{
	view.SetHighColor(kBlack);

	// Ruler: long ticks under the labels, short ones between, steps that suit the zoom.
	ruler_steps steps = ruler_steps_for(scale);
	// Labels centred on a tick outside the update may reach into it.
	const float reach = kRulerLabelGap;
	// Starts at 0 at the earliest, then rounds down to a whole tick so that ticks keep their
	// places whatever part is redrawn. With a tick of 500000, a first time of 1200000 becomes
	// 1000000.
	bigtime_t first = std::max<bigtime_t>(0, x_to_time(update.left - reach, scale));
	first -= first % steps.tick;
	bigtime_t last = x_to_time(update.right + reach, scale);
	// The array needs its size in advance. From 0 to 10 in steps of 5 there are three ticks and
	// the formula gives 4, so there is one to spare; the upper limit bounds the allocation.
	view.BeginLineArray(int32(std::min<bigtime_t>((last - first) / steps.tick + 2, 100000)));
	for (bigtime_t t = first; t <= last; t += steps.tick) {
		float x = float(time_to_x(t, scale));
		view.AddLine(BPoint(x, 0), BPoint(x, t % steps.label == 0 ? 10 : 5), view.HighColor());
	}
	view.EndLineArray();
	// Labels have their own, wider step, so the start is rounded down again, to a multiple of
	// that.
	for (bigtime_t t = first - first % steps.label; t <= last; t += steps.label) {
		std::string text = ruler_label(t, steps.label);
		float x = float(time_to_x(t, scale));
		// Centred on its tick; the first one starts at the edge rather than half outside.
		view.DrawString(text.c_str(), BPoint(std::max(0.0f, x - view.StringWidth(text.c_str()) / 2), 20));
	}

	// Before the first item nothing is rendered: the movie starts there.
	if (movieStart > 0) {
		// A rectangle includes its right edge, so one pixel is taken off to keep the shade out of
		// the first item's column.
		BRect before(0, kRulerBottom, float(time_to_x(movieStart, scale)) - 1, kContentHeight);
		// The result is invalid when the update lies wholly outside the shaded part, hence the
		// test before filling.
		before = before & update;
		if (before.IsValid()) {
			view.SetHighColor(kBeforeMovie);
			view.FillRect(before);
			// The band lines below are stroked in the current high colour and would otherwise turn
			// out grey.
			view.SetHighColor(kBlack);
		}
	}
	for (float y : kBandLines)
		view.StrokeLine(BPoint(update.left, y), BPoint(update.right, y));
}

void TimelinePainter::Items(const EventList* items, BRect update, double scale,
	const std::function<bool(const EventComposant*)>& missing, const peaks_function& peaks)
{
	if (items->CountItems() == 0)
		return;
	// The label font.
	BFont font;
	view.GetFont(&font);
	font.SetSize(10);
	font.SetFlags(B_DISABLE_ANTIALIASING);
	font.SetEncoding(B_UNICODE_UTF8);
	font.SetFace(B_REGULAR_FACE);
	font.SetSpacing(B_CHAR_SPACING);
	// Must precede the loop: label widths are measured with the view's current font. The view
	// keeps this font afterwards.
	view.SetFont(&font);
	rgb_color high = view.HighColor();
	// List order is paint order, so a later item covers an earlier one.
	for (int32 i = 0; i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		if (item == nullptr)
			continue;
		bool gone = missing(item);
		// The prefix is part of the text that is measured and cached, so a missing clip's label is
		// centred with it.
		std::string label = gone ? "missing: " + item_label(*item) : item_label(*item);
		if (NeedsDrawing(*item, label, update, scale)) {
			Item(*item, scale, label, gone, update, peaks);
			view.SetHighColor(high);
		}
	}
	// Where items lie over each other, hatching shows the one underneath.
	view.SetHighColor(kBlack);
	// Runs after all items are painted, since a fill drawn later would hide the hatching.
	for (BRect shared : band_overlaps(items, scale)) {
		if (!shared.Intersects(update))
			continue;
		for (const auto& line : hatch_lines(shared, 6))
			view.StrokeLine(line.first, line.second);
	}
}

// Items far from the update are skipped without measuring their labels;
// only those whose label might reach into it are measured.
bool TimelinePainter::NeedsDrawing(const EventComposant& item, const std::string& label,
	BRect update, double scale) const
{
	BRect rect = item_rect(item, scale);
	// A label width of 0 tests the rectangle alone, which settles items whose body is in view
	// without measuring text.
	if (item_touches(rect, 0, update))
		return true;
	BFont font;
	view.GetFont(&font);
	if (!item_touches(rect, label_width_bound(item_label_bytes_bound(item), font.Size()), update))
		return false;
	return item_touches(rect, LabelWidth(label), update);
}

float TimelinePainter::LabelWidth(const std::string& label) const
{
	// The text alone is the key, so a width is right only while the view has the same label font
	// as when it was measured.
	auto known = label_widths.find(label);
	if (known != label_widths.end())
		return known->second;
	// Labels come and go with every move and resize: forget them now and then.
	if (label_widths.size() >= kLabelWidthsKept)
		label_widths.clear();
	float width = view.StringWidth(label.c_str());
	label_widths.emplace(label, width);
	return width;
}

void TimelinePainter::Item(const EventComposant& item, double scale, const std::string& label,
	bool missing, BRect update, const peaks_function& peaks)
{
	BRect rect = item_rect(item, scale);
	// Being selected overrides the colour of the kind.
	view.SetHighColor(item.selected ? kSelectedFill : fill_of_kind(item.kind));
	view.FillRect(rect);
	view.SetHighColor(kBlack);
	view.StrokeRect(rect);
	// Calling an empty function object would throw, so peaks is tested before use.
	if (peaks && item_kind_has_file(item.kind) && !missing) {
		// A null result leaves out the waveform; the rest of the item is still painted.
		if (std::shared_ptr<const SoundPeaks> known = peaks(&item)) {
			view.SetHighColor(kWaveform);
			for (const auto& line : waveform_lines(*known, rect, item.source_begin, scale,
					 update.left, update.right))
				view.StrokeLine(BPoint(line.x, line.top), BPoint(line.x, line.bottom));
		}
	}
	// Drawn after the waveform so that the ramps stay visible over it, and before the label.
	if (item.kind == KIND_AUDIO)
		FadeRamps(item, scale);

	float width = LabelWidth(label);
	float center = (rect.left + rect.right) / 2;
	BFont font;
	view.GetFont(&font);
	// Text is placed by its baseline, so half the font size is added to the middle: for a top of
	// 20, a bottom of 60 and size 10 the baseline is 45.
	float baseline = (rect.top + rect.bottom) / 2 + font.Size() / 2;
	// Missing wins over selected, so a lost file stays red even in a selected item.
	view.SetHighColor(missing ? kMissingLabel : item.selected ? kBlack : kLabel);
	view.DrawString(label.c_str(), BPoint(center - width / 2, baseline));
}

void TimelinePainter::FadeRamps(const EventComposant& item, double scale)
{
	const fade_ramps ramps = item_fade_ramps(item, scale);
	view.SetHighColor(kFadeRamp);
	// A ramp without width is skipped, as it would show as a vertical line at the item's edge.
	if (ramps.in_top.x > ramps.in_bottom.x)
		view.StrokeLine(ramps.in_bottom, ramps.in_top);
	if (ramps.out_bottom.x > ramps.out_top.x)
		view.StrokeLine(ramps.out_top, ramps.out_bottom);
}

BRect TimelinePainter::PlayheadArea(float x, float bottom, double speed) const
{
	// At speed 0 no tag is drawn, and -1 is passed instead of a width.
	float tag = speed != 0 ? speed_tag_font().StringWidth(speed_label(speed).c_str()) : -1;
	return playhead_area(x, tag, bottom);
}

void TimelinePainter::Playhead(float x, float bottom, double speed)
{
	rgb_color high = view.HighColor();
	view.SetHighColor(kPlayhead);
	view.StrokeLine(BPoint(x, 0), BPoint(x, bottom));
	view.FillRect(playhead_head(x));
	if (speed != 0) {
		// The speed in a tag beside the head, so a user sees how it plays.
		BFont font = speed_tag_font();
		std::string label = speed_label(speed);
		BRect tag = speed_tag_rect(x, font.StringWidth(label.c_str()));
		view.FillRect(tag);
		// The tag's font is only borrowed: the view's own is put back below, so later text and
		// cached label widths are not affected.
		BFont old;
		view.GetFont(&old);
		view.SetFont(&font);
		view.SetHighColor(kWhite);
		view.DrawString(label.c_str(), speed_tag_pen(tag));
		view.SetFont(&old);
	}
	view.SetHighColor(high);
}

// Fills the whole band, covering what was there, and puts the high colour back.
void TimelinePainter::DropBand(BRect band, bool clip)
{
	rgb_color high = view.HighColor();
	view.SetHighColor(clip ? kClipFill : kFilterFill);
	view.FillRect(band);
	view.SetHighColor(high);
}
