/*
 * Drives the timeline window with made-up clicks, drags, drops, keys and wheel turns, then checks
 * the item records, the messages that reached the application and the pixels drawn. A typical test
 * drops items, makes a gesture, lets the queued events run and reads the result; reading before
 * process_gui_events would see the old state. Positions rest on the first zoom of 25 pixels a
 * second, so x 100 is 4 s, and on band lines at y 30, 60, 80, 110 and 140. Tables of cases reuse
 * one view and empty it with ReplaceItems(nullptr) before a case where leftovers would matter.
 */
#include "TimelineFixture.h"

#include <cstring>

#include "model/ProjectFile.h"
#include "model/parameter_list.h"
#include "platform/interface/Font.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/Screen.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/Slider.h"
#include "tests/render/MovieFixtures.h"
#include "ui/TimeControlView.h"

// The shared fixture header only declares these statics. They need one definition in the whole
// test program, so a second test source that includes the header must not define them again.
TimelineApp* TimelineTest::app = nullptr;
std::filesystem::path TimelineTest::folder;

using timeline::add_motion;
using timeline::band_of_kind;

namespace {

// Draws texts in the default font, for comparing with what a view drew.
class TextView : public BView {
public:
	// B_WILL_DRAW is needed for Draw to be called; without it the reference image would stay
	// blank.
	explicit TextView(BRect frame) : BView(frame, "text", B_FOLLOW_NONE, B_WILL_DRAW) {}
	void Draw(BRect) override
	{
		SetHighColor(0, 0, 0);
		for (const auto& [text, where] : texts)
			DrawString(text.c_str(), where);
	}
	// Each pair is a text and the left end of its baseline. Fill this before the window is shown,
	// so that the first drawing includes it.
	std::vector<std::pair<std::string, BPoint>> texts;
};

// All three channels must be below the middle, so the grey rim of smoothed black text counts, such
// as 120,120,120, while a strong single colour such as 200,40,40 does not.
bool is_dark(rgb c)
{
	return c.r < 128 && c.g < 128 && c.b < 128;
}

// The smallest rectangle around the pixels of a colour (or, for text drawn
// smoothed, the dark pixels), or an invalid one.
BRect bounds_of(const Pixels& pixels, BRect area, rgb colour, bool dark = false)
{
	// The box starts inside out, so the first match sets all four sides. With no match left stays
	// above right, which callers catch with ASSERT_LT on the two; a match one pixel wide fails
	// that check too.
	BRect box(1e9, 1e9, -1e9, -1e9);
	// Both ends of the area are included, so a caller has to leave outlines out by shrinking the
	// rectangle itself.
	for (float y = area.top; y <= area.bottom; y++)
		for (float x = area.left; x <= area.right; x++)
			if (dark ? is_dark(pixels.At(x, y)) : pixels.At(x, y) == colour) {
				box.left = std::min(box.left, x);
				box.right = std::max(box.right, x);
				box.top = std::min(box.top, y);
				box.bottom = std::max(box.bottom, y);
			}
	return box;
}

}  // namespace

// Pins the state of a freshly opened window: its place and limits, the zoom slider, the empty view
// and the scroll ranges that follow from the first scale.
TEST_F(TimelineTest, TheWindowSitsAtTheScreensFootWithHeaderAndScrollingCanvas)
{
	BRect screen = BScreen(window).Frame();
	EXPECT_STREQ(window->Title(), "TimeLinE BoX");
	EXPECT_EQ(window->Look(), B_FLOATING_WINDOW_LOOK);
	EXPECT_EQ(window->Feel(), B_NORMAL_WINDOW_FEEL);
	EXPECT_TRUE(window->Flags() & B_NOT_CLOSABLE);
	EXPECT_TRUE(window->Flags() & B_ASYNCHRONOUS_CONTROLS);
	// On a screen whose bottom is 767 the window runs from 537 to 717. That height of 180 is also
	// the largest allowed below.
	EXPECT_EQ(window->Frame(), BRect(50, screen.bottom - 230, screen.right - 50, screen.bottom - 50));
	float minW, maxW, minH, maxH;
	window->GetSizeLimits(&minW, &maxW, &minH, &maxH);
	EXPECT_EQ(minW, 20);
	// 1000000000 µs is 1000 s, and at 25 pixels a second that is 25000 pixels.
	EXPECT_EQ(maxW, 25000);  // the whole timeline at the first scale
	EXPECT_EQ(minH, 20);
	EXPECT_EQ(maxH, 180);

	TimeControlView* header = window->control_view;
	EXPECT_EQ(header->Frame(), BRect(0, 0, 120, 180));
	BSlider* slider = header->slider;
	EXPECT_STREQ(slider->Name(), "Scale Slider");
	EXPECT_STREQ(slider->Label(), "Zoom out/in");
	// Under the last band, at the size its label and bar need.
	{
		float w, h;
		slider->GetPreferredSize(&w, &h);
		BRect frame = slider->Frame();
		EXPECT_GT(frame.top, timeline::kAudioBottom);
		EXPECT_GE(frame.Height(), h);
		EXPECT_GE(frame.Width(), w);
		EXPECT_TRUE(header->Bounds().Contains(frame));
	}
	int32 low, high;
	slider->GetLimits(&low, &high);
	EXPECT_EQ(low, 0);
	EXPECT_EQ(high, timeline::kSliderSteps);
	// The slider holds a position among its steps, not a scale, so a scale has to be converted
	// before the two are compared.
	EXPECT_EQ(slider->Value(), timeline::slider_for_scale(25));
	EXPECT_EQ(slider->Style(), B_TRIANGLE_THUMB);
	ASSERT_NE(slider->Message(), nullptr);
	EXPECT_EQ(slider->Message()->what, MSG_NEW_SCALE);
	ASSERT_NE(slider->ModificationMessage(), nullptr);
	// The same message goes out while the thumb is dragged and when it is released, so the zoom
	// follows the thumb live.
	EXPECT_EQ(slider->ModificationMessage()->what, MSG_NEW_SCALE);

	EXPECT_STREQ(view->Name(), "TimeView");
	// The cast gives null if the view's parent is of another class, which the next line turns into
	// a clean stop.
	BScrollView* scroller = dynamic_cast<BScrollView*>(view->Parent());
	ASSERT_NE(scroller, nullptr);
	EXPECT_STREQ(scroller->Name(), "Main View");
	EXPECT_EQ(view->scale, 25);
	EXPECT_EQ(view->timeline_length, 1000000000);
	EXPECT_EQ(view->Items()->CountItems(), 0);
	EXPECT_TRUE(view->IsFocus());

	BScrollBar* h = view->ScrollBar(B_HORIZONTAL);
	BScrollBar* v = view->ScrollBar(B_VERTICAL);
	ASSERT_NE(h, nullptr);
	ASSERT_NE(v, nullptr);
	float w = view->Bounds().Width(), ht = view->Bounds().Height();
	float min, max;
	h->GetRange(&min, &max);
	EXPECT_EQ(min, 0);
	// The range ends where the timeline's end meets the window's right edge. For a view 1000 wide
	// that is 24000, with a proportion of 0.04, a small step of 125 and a large one of about 833.
	EXPECT_EQ(max, 25000 - w);
	EXPECT_FLOAT_EQ(h->Proportion(), w / 25000);
	float small, large;
	h->GetSteps(&small, &large);
	EXPECT_FLOAT_EQ(small, w * 0.125f);
	EXPECT_FLOAT_EQ(large, w / 1.2f);
	v->GetRange(&min, &max);
	// The canvas needs 136 pixels of height. A view at least that tall has nothing to scroll, so
	// the range is held at zero instead of going negative.
	EXPECT_EQ(max, std::max(136 - ht, 0.0f));
}

// A label's left end comes from the width of its `measured` text, not of the text drawn, so the
// drawn label reaches past x 60 by the difference.
TEST_F(TimelineTest, TheHeaderDrawsBandLinesAndLabelsPlacedByTheirShorterTexts)
{
	BView* header = window->control_view;
	Pixels pixels(header);
	EXPECT_EQ(pixels.At(10, 20), (rgb{216, 216, 216}));
	for (float y : {30.f, 60.f, 80.f, 110.f, 140.f}) {
		EXPECT_EQ(pixels.At(3, y), kBlack) << y;
		EXPECT_EQ(pixels.At(117, y), kBlack) << y;
	}
	struct Label {
		const char* text;
		const char* measured;
		float baseline;
	};
	const Label labels[] = {
		{"Video 1:", "Video1", 50}, {"Transition:", "Transition", 75}, {"Video 2:", "Video2", 100},
		{"Audio:", "Audio", 130}};
	for (const Label& l : labels) {
		// If "Video1" measures 40, the pen starts at 20 and "Video 1:" runs on from there for its
		// own, larger width.
		float pen = 60 - header->StringWidth(l.measured);
		// Left of the tracks' mute buttons.
		BRect box = bounds_of(pixels, BRect(0, l.baseline - 9, timeline::kMuteButtonLeft - 1,
			l.baseline + 2), kBlack, true);
		// Equal or reversed sides mean that no label was found in the rows around the baseline.
		ASSERT_LT(box.left, box.right) << l.text;
		EXPECT_NEAR(box.left, pen, 2) << l.text;
		EXPECT_NEAR(box.right, pen + header->StringWidth(l.text), 4) << l.text;
		EXPECT_LE(box.bottom, l.baseline + 1) << l.text;  // nothing hangs below the baseline
	}
}

// Checks ticks by their lengths, then compares the labels pixel by pixel with the same texts drawn
// by a plain view in a second window.
TEST_F(TimelineTest, TheRulerTicksEverySecondAndLabelsEveryFifth)
{
	// At the first zoom (25 pixels a second): a short tick every second, a
	// long one under each label, every fifth second.
	Pixels pixels(view);
	float right = view->Bounds().right;
	// One step is one second. The loop stops while the midpoint 12 pixels further on is still
	// inside the view.
	for (float x = 0; x + 12 < right; x += 25) {
		// Five seconds are 125 pixels, so x 0, 125 and 250 carry labels and x 25 does not.
		bool labelled = int(x) % 125 == 0;
		for (float y = 0; y <= 5; y++)
			EXPECT_EQ(pixels.At(x, y), kBlack) << x << "," << y;
		// Short ticks end above row 8, so this row alone tells a long tick from a short one.
		EXPECT_EQ(pixels.At(x, 8), labelled ? kBlack : kWhite) << x;
		EXPECT_EQ(pixels.At(x + 12, 3), kWhite) << x + 12;
	}
	for (float y : {30.f, 60.f, 80.f, 110.f})
		EXPECT_EQ(pixels.At(right / 2, y), kBlack) << y;
	EXPECT_EQ(pixels.At(right / 2, 45), kWhite);

	// Every fifth second carries its label, the same as the text drawn centred there.
	BWindow* other = new BWindow(BRect(0, 0, view->Bounds().Width(), 40), "reference",
		B_TITLED_WINDOW, 0);
	// The reference is as wide as the timeline view, so both can be read at the same x.
	TextView* reference = new TextView(BRect(0, 0, view->Bounds().Width(), 40));
	const char* texts[] = {"0:00", "0:05", "0:10", "0:15", "0:20", "0:25", "0:30"};
	int checked = 0;
	// Takes only labels whose right half fits in the view. The first would start left of zero when
	// centred on x 0, so its pen is held at 0.
	for (int i = 0; i < 7 && i * 125 + 15 < right; i++)
		reference->texts.push_back(
			{texts[i], BPoint(std::max(0.0f, i * 125 - reference->StringWidth(texts[i]) / 2), 20)});
	other->AddChild(reference);
	other->Show();
	process_gui_events();
	Pixels expected(reference);
	for (size_t i = 0; i < reference->texts.size(); i++) {
		float x = i * 125.f;
		int dark = 0;
		for (float y = 11; y <= 24; y++)
			for (float dx = -14; dx <= 14; dx++) {
				// The first label's left half lies outside both images and can't be read.
				if (x + dx < 0)
					continue;
				EXPECT_EQ(pixels.At(x + dx, y), expected.At(x + dx, y)) << texts[i] << " at " << dx << "," << y;
				dark += is_dark(pixels.At(x + dx, y));
			}
		// Two blank images would match as well, so enough dark pixels must be found to show that a
		// label is there.
		EXPECT_GT(dark, 5) << texts[i];
		checked++;
	}
	// A very narrow window would pass with few labels compared, so at least three are required.
	EXPECT_GE(checked, 3);
	// No label between them.
	EXPECT_EQ(pixels.Count(BRect(40, 11, 110, 24), kBlack), 0);
	// The window has to be locked for Quit, which also destroys the reference view inside it.
	other->Lock();
	other->Quit();
}

// Each case drops one item from 2 s to 6 s, x 50 to 150, selects it with a click if asked, and
// reads fill, outline and label from a fresh image.
TEST_F(TimelineTest, ItemsAreFilledOutlinedAndLabelledByKindAndSelection)
{
	const std::string clip = Clip("colours.mov");
	struct Case {
		const char* what;
		BMessage drag;
		float y;
		bool selected;
		rgb fill;
		rgb label;
	};
	// Selection replaces the fill of every kind by one green and turns the label black; unselected
	// kinds differ in fill and share the yellow label.
	const Case cases[] = {
		{"clip on track 1", ClipDrag(clip, 4000000), 45, false, kClipGrey, kLabelYellow},
		{"selected clip on track 1", ClipDrag(clip, 4000000), 45, true, kSelectedGreen, kBlack},
		{"clip on track 2", ClipDrag(clip, 4000000), 95, false, kClipGrey, kLabelYellow},
		{"selected clip on track 2", ClipDrag(clip, 4000000), 95, true, kSelectedGreen, kBlack},
		{"filter", EffectDrag(MSG_FX_DROP, 3, "Blur", 4000000), 70, false, kFilterBlue, kLabelYellow},
		{"selected filter", EffectDrag(MSG_FX_DROP, 3, "Blur", 4000000), 70, true, kSelectedGreen, kBlack},
		{"transition", EffectDrag(MSG_TRANSITION_DROP, 1, "Wipe", 4000000), 70, false, kTransitionGreen,
			kLabelYellow},
		{"selected transition", EffectDrag(MSG_TRANSITION_DROP, 1, "Wipe", 4000000), 70, true,
			kSelectedGreen, kBlack},
	};
	BFont labelFont(be_plain_font);
	labelFont.SetSize(10);
	for (const Case& c : cases) {
		view->ReplaceItems(nullptr);
		EventComposant* item = DropAt(c.drag, 2000000, c.y);
		ASSERT_NE(item, nullptr) << c.what;
		// 3 s is x 75, inside the item and clear of its right end, where a press would resize.
		if (c.selected)
			Click(BPoint(X(3000000), c.y));
		ASSERT_EQ(item->selected, c.selected) << c.what;
		timeline::band b = band_of_kind(item->kind);
		Pixels pixels(view);
		float left = X(item->start), right = X(item->start + item->duration);
		EXPECT_EQ(left, 50);
		EXPECT_EQ(right, 150);
		EXPECT_EQ(pixels.At(left + 2, b.top + 2), c.fill) << c.what;
		EXPECT_EQ(pixels.At(right - 2, b.bottom - 2), c.fill) << c.what;
		// (A clip's long label runs over its ends at the label's rows.)
		for (float y : {b.top, b.top + 3, b.top + 6, b.bottom - 2, b.bottom}) {
			EXPECT_EQ(pixels.At(left, y), kBlack) << c.what << " left edge " << y;
			EXPECT_EQ(pixels.At(right, y), kBlack) << c.what << " right edge " << y;
		}
		// Before the item the movie has not started yet.
		EXPECT_EQ(pixels.At(left - 1, b.top + 2), kBeforeMovie) << c.what;
		EXPECT_EQ(pixels.At(right + 1, b.top + 2), kWhite) << c.what;
		// The label is centred on the item, baseline at the band's middle plus 5.
		BRect inside(left + 1, b.top + 1, right - 1, b.bottom - 1);
		// The area leaves out the outline, whose black would otherwise be taken for the black
		// label of a selected item.
		BRect box = bounds_of(pixels, inside, c.label);
		ASSERT_LT(box.left, box.right) << c.what;
		float width = labelFont.StringWidth(timeline::item_label(*item).c_str());
		EXPECT_NEAR((box.left + box.right) / 2, 100, 3) << c.what;
		// A label wider than the item is seen only between the outlines, here at most 98 of its
		// pixels.
		EXPECT_NEAR(box.right - box.left, std::min(width, right - left - 2), 4) << c.what;
		// For the band from 30 to 60 the middle is 45 and the baseline 50, and two more rows are
		// allowed.
		EXPECT_LE(box.bottom, (b.top + b.bottom) / 2 + 5 + 2) << c.what;
		EXPECT_EQ(pixels.Count(inside, c.selected ? kLabelYellow : kSelectedGreen), 0) << c.what;
		// Nothing of it in the other bands.
		for (int32 kind : {KIND_VIDEO1, KIND_FILTER, KIND_VIDEO2}) {
			timeline::band other = band_of_kind(kind);
			// A transition shares the filter's band, so bands are compared by their top and not by
			// kind.
			if (other.top != b.top) {
				EXPECT_EQ(pixels.At(left + 2, other.top + 2), kWhite) << c.what << " band " << kind;
			}
		}
	}
}

// Builds each drop message by hand and checks the record made from it: kind from the height, start
// from x, and length, path or effect data from the message.
TEST_F(TimelineTest, DropsCreateItemsFromTheirMessages)
{
	const std::string clip = Clip("drop.mov");
	struct Case {
		const char* what;
		BMessage drag;
		float y;
		int32 kind;
		bigtime_t duration;
		int32 type;
		const char* name;
	};
	// Clips choose their track by height: above 60 the first, from 60 down through the second band
	// the second, and lower the audio track. The ruler counts as the first track. Effects ignore
	// the height, and those dropped without a length last 10 s.
	const Case cases[] = {
		{"clip high on the first track", ClipDrag(clip, 3000000), 31, KIND_VIDEO1, 3000000, 0, nullptr},
		{"clip at 59.9", ClipDrag(clip, 3000000), 59.9f, KIND_VIDEO1, 3000000, 0, nullptr},
		{"clip at 60", ClipDrag(clip, 3000000), 60, KIND_VIDEO2, 3000000, 0, nullptr},
		{"clip on the middle band", ClipDrag(clip, 3000000), 70, KIND_VIDEO2, 3000000, 0, nullptr},
		{"clip at 109.9", ClipDrag(clip, 3000000), 109.9f, KIND_VIDEO2, 3000000, 0, nullptr},
		{"clip on the audio track", ClipDrag(clip, 3000000), 130, KIND_AUDIO, 3000000, 0, nullptr},
		{"clip below the audio track", ClipDrag(clip, 3000000), 150, KIND_AUDIO, 3000000, 0, nullptr},
		{"clip on the ruler", ClipDrag(clip, 3000000), 5, KIND_VIDEO1, 3000000, 0, nullptr},
		// A negative length is refused: nothing is dropped.
		{"negative 32-bit width", ClipDrag(clip, -5), 45, KIND_VIDEO1, -5, 0, nullptr},
		{"filter at 100", EffectDrag(MSG_FX_DROP, 7, "Emboss"), 100, KIND_FILTER, 10000000, 7, "Emboss"},
		{"filter on track 1", EffectDrag(MSG_FX_DROP, 0, "Blur"), 40, KIND_FILTER, 10000000, 0, "Blur"},
		{"transition", EffectDrag(MSG_TRANSITION_DROP, 6, "Wipe"), 100, KIND_TRANSITION, 10000000, 6,
			"Wipe"},
	};
	for (const Case& c : cases) {
		view->ReplaceItems(nullptr);
		// Through the view's screen position, so fractions survive.
		BMessage drop(c.drag);
		// The split between the two video tracks lies exactly at 60, so 59.9 must not be rounded
		// on its way to the view. The point is sent as two floats in screen coordinates.
		BPoint where = view->ConvertToScreen(BPoint(100, c.y));
		float xy[2] = {where.x, where.y};
		drop.AddData("_drop_point_", B_POINT_TYPE, xy, sizeof(xy));
		window->PostMessage(&drop, view);
		process_gui_events();
		if (c.duration < 0) {
			// A refused drop leaves the list empty and `new_item` null, so there is no record to
			// look at.
			EXPECT_EQ(view->Items()->CountItems(), 0) << c.what;
			EXPECT_EQ(view->new_item, nullptr) << c.what;
			continue;
		}
		ASSERT_EQ(view->Items()->CountItems(), 1) << c.what;
		EventComposant* item = view->Items()->ItemAt(0);
		EXPECT_EQ(view->new_item, item) << c.what;
		EXPECT_EQ(item->kind, c.kind) << c.what;
		EXPECT_EQ(item->start, 4000000) << c.what;  // x 100 at 25 px/s
		EXPECT_EQ(item->duration, c.duration) << c.what;
		EXPECT_FALSE(item->selected) << c.what;
		// A case without a name is a clip, which carries a path and starts at the beginning of its
		// source. The others are effects, which carry a type, a name and an empty parameter list.
		if (c.name == nullptr) {
			ASSERT_NE(item->path, nullptr);
			EXPECT_STREQ(item->path, clip.c_str()) << c.what;
			EXPECT_EQ(item->source_begin, 0) << c.what;
		} else {
			EXPECT_STREQ(item->name, c.name) << c.what;
			EXPECT_EQ(item->effect_type, c.type) << c.what;
			ASSERT_NE(item->parameters, nullptr) << c.what;
			EXPECT_EQ(item->parameters->CountItems(), 0) << c.what;
		}
	}
	// A filter dropped low is drawn in the middle band.
	view->ReplaceItems(nullptr);
	DropAt(EffectDrag(MSG_FX_DROP, 7, "Emboss"), 2000000, 100);
	Pixels pixels(view);
	EXPECT_EQ(pixels.At(X(2000000) + 2, 62), kFilterBlue);
	// Row 82 is in the second track, close to where the filter was let go, and has to stay empty.
	EXPECT_EQ(pixels.At(X(2000000) + 2, 82), kWhite);
}

// The canvas is scrolled before the first drop; after it come messages that must not make items,
// with one valid filter drop among them.
TEST_F(TimelineTest, DropsCountTheScrollPositionAndIgnoreWhatIsNotADrop)
{
	const std::string clip = Clip("scroll.mov");
	view->ScrollBar(B_HORIZONTAL)->SetValue(250);
	process_gui_events();
	ASSERT_EQ(view->Bounds().left, 250);
	EventComposant* item = Drop(ClipDrag(clip, 1000000), BPoint(350, 40));
	ASSERT_NE(item, nullptr);
	// The point is in the view's own coordinates, which include the scroll: x 350 at 25 pixels a
	// second is 14 s, although it lies just 100 pixels from the window's left edge.
	EXPECT_EQ(item->start, 14000000);

	// Not dropped, without "ref", or beside the canvas: no item.
	BMessage posted = ClipDrag(clip, 1000000);
	// The message is complete but was posted rather than dropped, so it has no drop point and
	// makes no item.
	window->PostMessage(&posted, view);
	// This drop is good. It shows that the view was still taking drops while the ones around it
	// were turned away.
	EXPECT_TRUE(drop_message(view, BPoint(400, 40), EffectDrag(MSG_FX_DROP, 1, "Blur")));
	BMessage noRef(MSG_RUSH_DROP);
	noRef.AddInt32("film_width", 1000000);
	// True here means that the message was delivered, not that it made an item; refused drops
	// return true as well.
	EXPECT_TRUE(drop_message(view, BPoint(400, 40), noRef));
	EXPECT_TRUE(drop_message(window->control_view, BPoint(40, 40), ClipDrag(clip, 1000000)));
	BMessage other('abcd');
	EXPECT_TRUE(drop_message(view, BPoint(400, 40), other));
	process_gui_events();
	EXPECT_EQ(view->Items()->CountItems(), 2);  // the first and the filter
}

// Each length is sent as 32 bits, and in some cases as 64 bits too. The larger field has to win
// when it is there.
TEST_F(TimelineTest, AClipUsesItsWholeLengthWhenTheDragCarriesIt)
{
	const std::string clip = Clip("long.mov");
	struct Case {
		const char* what;
		bigtime_t length;  // the clip's real length
		bool carried;      // the drag has "film_length"
		bigtime_t expected;
	};
	// 3000000000 doesn't fit a signed 32-bit number and reads back as 3000000000 - 4294967296 =
	// -1294967296. One minute, 60000000, fits, so both senders give the same result.
	const Case cases[] = {
		{"50 minutes", 3000000000, true, 3000000000},
		// The old sender's 32 bits make a negative length, which the edit refuses.
		{"50 minutes, old sender", 3000000000, false, int64(int32(uint32(3000000000u)))},
		{"one minute", 60000000, true, 60000000},
		{"one minute, old sender", 60000000, false, 60000000},
	};
	for (const Case& c : cases) {
		view->ReplaceItems(nullptr);
		BMessage drag = ClipDrag(clip, int32(uint32(uint64(c.length))));
		if (c.carried)
			drag.AddInt64("film_length", c.length);
		// The negative case is checked apart, since DropAt's result is used as an item in the
		// others.
		if (c.expected < 0) {
			EXPECT_TRUE(drop_message(view, BPoint(X(1000000), 45), drag)) << c.what;
			process_gui_events();
			EXPECT_EQ(view->Items()->CountItems(), 0) << c.what;
			EXPECT_EQ(view->new_item, nullptr) << c.what;
			continue;
		}
		EventComposant* item = DropAt(drag, 1000000, 45);
		ASSERT_NE(item, nullptr) << c.what;
		EXPECT_EQ(item->duration, c.expected) << c.what;
		// The timeline can be scrolled to the item's end.
		EXPECT_GE(view->timeline_length, item->start + std::max<bigtime_t>(c.expected, 0)) << c.what;
	}
}

// The item spans x 50 to 150. A press near its right end changes the length and a press further
// left moves it; the first three cases lie on either side of that limit.
TEST_F(TimelineTest, MovesAndResizesFollowThePointer)
{
	const std::string clip = Clip("motion.mov");
	// With snapping on, an edge that comes close to another edge or to zero would jump, and the
	// exact times below would no longer follow from the distance.
	view->SetSnapping(false);
	struct Case {
		const char* what;
		float from;
		float dx;
		int steps;
		bigtime_t start, duration;
	};
	// One pixel is 40000 µs: 10 pixels add 0.4 s, 30 pixels 1.2 s, and 20 pixels to the left take
	// 0.8 s from the start. Splitting a drag into steps must not change the sum through rounding.
	const Case cases[] = {
		{"x 146 resizes", 146, 10, 1, 2000000, 4400000},
		{"x 150 resizes", 150, -25, 1, 2000000, 3000000},
		{"x 144 moves", 144, 10, 1, 2400000, 4000000},
		{"25 px is one second", 100, 25, 1, 3000000, 4000000},
		{"in small steps", 100, 25, 25, 3000000, 4000000},
		{"left", 100, -20, 4, 1200000, 4000000},
		{"resize in steps", 148, 30, 6, 2000000, 5200000},
	};
	for (const Case& c : cases) {
		view->ReplaceItems(nullptr);
		EventComposant* item = DropAt(ClipDrag(clip, 4000000), 2000000, 45);
		ASSERT_NE(item, nullptr);
		Drag(BPoint(c.from, 45), c.dx, c.steps);
		EXPECT_EQ(item->start, c.start) << c.what;
		EXPECT_EQ(item->duration, c.duration) << c.what;
		// Once the button is up, neither the gesture nor the item that was hit may linger, or the
		// next movement would go on dragging.
		EXPECT_FALSE(view->Gesturing() || view->hit) << c.what;
	}
}

// First a clip and a filter move as one selection, then a single clip is dragged left past zero.
TEST_F(TimelineTest, SelectedItemsMoveTogetherAndANegativeStartOnlyMovesRight)
{
	const std::string clip = Clip("together.mov");
	view->SetSnapping(false);
	EventComposant* a = DropAt(ClipDrag(clip, 2000000), 2000000, 45);
	EventComposant* b = DropAt(EffectDrag(MSG_FX_DROP, 1, "Blur", 2000000), 6000000, 70);
	Click(BPoint(X(3000000), 45));
	Click(BPoint(X(7000000), 70), 1, B_SHIFT_KEY);
	ASSERT_TRUE(a->selected && b->selected);
	ResetClicks();
	// Shift stays down for the press, so both items remain selected and the 25 pixels add 1 s to
	// each.
	mouse_down(view, BPoint(X(7000000), 70), 1, B_SHIFT_KEY);
	mouse_moved(view, BPoint(X(7000000) + 25, 70), true);
	mouse_up(view, BPoint(X(7000000) + 25, 70));
	process_gui_events();
	EXPECT_EQ(a->start, 3000000);
	EXPECT_EQ(b->start, 7000000);

	// Dragged below zero, an item goes right but no further left.
	view->ReplaceItems(nullptr);
	EventComposant* c = DropAt(ClipDrag(clip, 2000000), 1000000, 95);
	Drag(BPoint(X(1500000), 95), -50);
	// The first drag takes 2 s from a start at 1 s. A start at or above zero may thus pass below
	// it within one drag.
	EXPECT_EQ(c->start, -1000000);
	// The clip now begins at x -25, so 30 pixels further is x 5, visible and inside it. A negative
	// start refuses the move to the left.
	Drag(BPoint(X(c->start) + 30, 95), -25);
	EXPECT_EQ(c->start, -1000000);
	Drag(BPoint(X(c->start) + 30, 95), 25);
	// Moving right is still allowed: 25 pixels bring the start from -1 s to 0.
	EXPECT_EQ(c->start, 0);
}

// A length can shrink to zero but not below, and an item of no length must still be drawn and
// grabbed.
TEST_F(TimelineTest, AResizeStopsAtZeroAndTheEmptyItemCanGrowAgain)
{
	const std::string clip = Clip("zero.mov");
	view->SetSnapping(false);
	// In one motion past the start, or in several.
	for (int steps : {1, 3, 8}) {
		view->ReplaceItems(nullptr);
		EventComposant* item = DropAt(ClipDrag(clip, 2000000), 4000000, 45);
		float end = X(item->start + item->duration);
		// The clip lasts 2 s and 200 pixels are 8 s, so the plain sum would be -6 s. The number of
		// steps varies because the limit may be reached in the middle of the gesture.
		Drag(BPoint(end, 45), -200, steps);
		EXPECT_EQ(item->duration, 0) << steps;
		{
			Pixels pixels(view);
			float x = X(item->start);
			EXPECT_EQ(pixels.At(x, 35), kBlack) << steps;  // still there, one pixel wide
			EXPECT_EQ(pixels.At(x + 1, 35), kWhite) << steps;
		}
		// Start and end now share one x. The press has to count as a resize, since a move would
		// shift the start and leave the length at zero.
		Drag(BPoint(X(item->start), 45), 25);
		EXPECT_EQ(item->duration, 1000000) << steps;
		EXPECT_EQ(item->start, 4000000) << steps;
	}
}

// The steps form one sequence, and each starts from the selection the one before it left. Adding a
// step in the middle changes what the later ones expect.
TEST_F(TimelineTest, ClicksSelectAndClearTheSelection)
{
	const std::string clip = Clip("select.mov");
	EventComposant* a = DropAt(ClipDrag(clip, 2000000), 2000000, 45);
	EventComposant* b = DropAt(ClipDrag(clip, 2000000), 2000000, 95);
	// Both clips span 2 s to 4 s on different tracks, so the two points share x 75 and differ in
	// height. 10 s is past both.
	BPoint onA(X(3000000), 45), onB(X(3000000), 95), empty(X(10000000), 45);
	struct Step {
		const char* what;
		BPoint where;
		int32 clicks;
		uint32 modifiers;
		bool a, b;
	};
	const Step steps[] = {
		{"click a", onA, 1, 0, true, false},
		{"shift click b adds it", onB, 1, B_SHIFT_KEY, true, true},
		{"click b alone", onB, 1, 0, false, true},
		{"click empty clears", empty, 1, 0, false, false},
		{"click a again", onA, 1, 0, true, false},
		{"shift click empty clears too", empty, 1, B_SHIFT_KEY, false, false},
		{"double click selects", onB, 2, 0, false, true},
		{"triple click clears", onA, 3, 0, false, false},
	};
	for (const Step& s : steps) {
		Click(s.where, s.clicks, s.modifiers);
		EXPECT_EQ(a->selected, s.a) << s.what;
		EXPECT_EQ(b->selected, s.b) << s.what;
	}
	// A Shift click on nothing keeps the selection until the button comes up.
	Click(onA);
	ResetClicks();
	// Press and release are sent separately here so that the selection can be looked at in
	// between.
	mouse_down(view, empty, 1, B_SHIFT_KEY);
	process_gui_events();
	EXPECT_TRUE(a->selected);
	mouse_up(view, empty);
	process_gui_events();
	EXPECT_FALSE(a->selected);
}

// The view sends the item's pointer to the application and keeps the message in `inspect_message`;
// both ends are checked for the same item.
TEST_F(TimelineTest, ADoubleClickAsksTheApplicationToInspectTheItem)
{
	EventComposant* item = DropAt(EffectDrag(MSG_TRANSITION_DROP, 2, "Wipe"), 1000000, 70);
	// The drop itself announced a change. Clearing the record makes the later count of zero speak
	// for the double click alone.
	app->codes.clear();
	Click(BPoint(X(2000000), 70), 2);
	ASSERT_EQ(app->inspected.size(), 1u);
	EXPECT_EQ(app->inspected[0], item);
	ASSERT_NE(view->inspect_message, nullptr);
	EXPECT_EQ(view->inspect_message->what, MSG_INSPECT_ITEM);
	void* pointer = nullptr;
	EXPECT_EQ(view->inspect_message->FindPointer("Composant", &pointer), B_OK);
	EXPECT_EQ(pointer, item);
	EXPECT_EQ(app->Count(MSG_EDIT_CHANGED), 0);
	Click(BPoint(X(2000000), 70), 1);
	// A later single click must not ask again, so the count stays at one.
	EXPECT_EQ(app->inspected.size(), 1u);
}

// Presses Delete with nothing selected, then another key with two clips selected, then Delete
// again. Only the last may change the edit.
TEST_F(TimelineTest, DeleteRemovesEverySelectedItem)
{
	const std::string clip = Clip("delete.mov");
	EventComposant* a = DropAt(ClipDrag(clip, 2000000), 2000000, 45);
	EventComposant* b = DropAt(ClipDrag(clip, 2000000), 4000000, 45);
	EventComposant* c = DropAt(EffectDrag(MSG_FX_DROP, 1, "Blur"), 2000000, 70);
	app->codes.clear();
	key_down(view, "\x7f");  // nothing selected
	process_gui_events();
	EXPECT_EQ(view->Items()->CountItems(), 3);
	Click(BPoint(X(3000000), 45));
	// Shift adds the second clip, so both are selected when the key comes.
	Click(BPoint(X(5000000), 45), 1, B_SHIFT_KEY);
	key_down(view, "a");
	process_gui_events();
	EXPECT_EQ(view->Items()->CountItems(), 3);
	// Selecting items and typing an unrelated key are no edits, so nothing has been announced up
	// to here.
	EXPECT_EQ(app->Count(MSG_EDIT_CHANGED), 0);
	key_down(view, "\x7f");
	process_gui_events();
	EXPECT_EQ(Items(), std::vector<EventComposant*>{c});
	// Two items go, but in one change, so one message is expected.
	EXPECT_EQ(app->Count(MSG_EDIT_CHANGED), 1);
	// The removed records stay readable (the inspector may hold one).
	EXPECT_EQ(a->start, 2000000);
	EXPECT_EQ(b->start, 4000000);
	Pixels pixels(view);
	EXPECT_EQ(pixels.At(X(3000000), 35), kWhite);
}

// The application should hear of a gesture once, however many motions it took, and not at all when
// the edit stays as it was.
TEST_F(TimelineTest, EveryChangeToTheEditIsAnnouncedOnce)
{
	const std::string clip = Clip("announce.mov");
	view->SetSnapping(false);
	struct Step {
		const char* what;
		std::function<void()> act;
		int announced;
	};
	EventComposant* item = nullptr;
	// All steps act on the one clip made by the first, through the captured `item`. It moves 30
	// pixels, from 2 s to 3.2 s, then its length grows by 20 pixels, from 2 s to 2.8 s. Later
	// steps read the record for where to press.
	const Step steps[] = {
		{"drop", [&] { item = DropAt(ClipDrag(clip, 2000000), 2000000, 45); }, 1},
		{"click", [&] { Click(BPoint(X(3000000), 45)); }, 0},
		{"move in ten motions", [&] { Drag(BPoint(X(3000000), 45), 30, 10); }, 1},
		{"resize", [&] { Drag(BPoint(X(item->start + item->duration), 45), 20, 4); }, 1},
		{"drag there and back", [&] { Drag(BPoint(X(item->start) + 10, 45), 0, 1); }, 0},
		{"click empty", [&] { Click(BPoint(X(15000000), 95)); }, 0},
		{"delete", [&] { Click(BPoint(X(item->start) + 5, 45)); key_down(view, "\x7f"); process_gui_events(); }, 1},
	};
	for (const Step& s : steps) {
		// Cleared before the step and not after it, so messages left by the previous step don't
		// count.
		app->codes.clear();
		s.act();
		process_gui_events();
		EXPECT_EQ(app->Count(MSG_EDIT_CHANGED), s.announced) << s.what;
	}
}

// Changes the scale first through the slider and then through the wheel, and checks that view,
// slider and scroll range agree after either.
TEST_F(TimelineTest, TheZoomSliderAndTheWheelChangeTheScaleTogether)
{
	const std::string clip = Clip("zoom.mov");
	EventComposant* item = DropAt(ClipDrag(clip, 4000000), 2000000, 45);
	BSlider* slider = window->control_view->slider;
	slider->DragThumbTo(timeline::slider_for_scale(50));
	process_gui_events();
	// The slider has whole steps, so the scale lands near 50 and seldom on it. The checks below
	// use the scale actually reached.
	EXPECT_NEAR(view->scale, 50, 0.5);
	const double scale = view->scale;
	{
		Pixels pixels(view);
		auto x = [&](bigtime_t t) { return float(timeline::time_to_x(t, scale)); };
		// Above the label, which is centred on the item and may run past its
		// edges (it holds the clip's path, whose length varies by machine).
		EXPECT_EQ(pixels.At(x(2000000), 33), kBlack);   // left edge at 2 s
		EXPECT_EQ(pixels.At(x(6000000), 33), kBlack);   // right edge at 6 s
		EXPECT_EQ(pixels.At(x(5000000), 35), kClipGrey);
	}
	// The whole timeline stays scrollable at the new scale.
	float min, max;
	view->ScrollBar(B_HORIZONTAL)->GetRange(&min, &max);
	EXPECT_EQ(max, float(timeline::time_to_x(1000000000, scale)) - view->Bounds().Width());
	// Released only now, so that the checks above prove the zoom already happened during the drag.
	slider->ReleaseThumb();
	process_gui_events();

	// Ctrl and the wheel zoom around the pointer; the slider follows.
	view->ScrollBar(B_HORIZONTAL)->SetValue(100);
	process_gui_events();
	BPoint pointer(300, 50);
	struct Case {
		float notches;
		uint32 modifiers;
	};
	// Positive notches zoom out and negative ones in. Three notches without the key must leave the
	// scale alone, and the large last turns run into the limits, ending at the smallest scale.
	const Case cases[] = {
		{-1, B_COMMAND_KEY}, {-2, B_COMMAND_KEY}, {1, B_COMMAND_KEY}, {3, 0},
		{-60, B_COMMAND_KEY}, {80, B_COMMAND_KEY},
	};
	for (const Case& c : cases) {
		// Remembers the time under the pointer and the pointer's distance from the window's left
		// edge. After the zoom the same distance should still show the same time.
		bigtime_t time = timeline::x_to_time(pointer.x, view->scale);
		float offset = pointer.x - view->Bounds().left;
		double expected = c.modifiers != 0 ? timeline::scale_for_wheel(view->scale, c.notches)
										   : view->scale;
		mouse_wheel(view, pointer, c.notches, c.modifiers);
		process_gui_events();
		EXPECT_DOUBLE_EQ(view->scale, expected) << c.notches;
		EXPECT_EQ(slider->Value(), timeline::slider_for_scale(expected)) << c.notches;
		// The view may have scrolled to hold the time in place, so the pointer's x on the canvas
		// is worked out afresh while its place in the window stays.
		pointer.x = view->Bounds().left + offset;
		// At the left end the view can't scroll further, so the time under the pointer may shift
		// and isn't checked. Elsewhere one pixel of error is allowed, which at scale 50 is 20000
		// µs.
		if (view->Bounds().left > 0) {
			EXPECT_NEAR(double(timeline::x_to_time(pointer.x, view->scale)), double(time),
				1000000.0 / view->scale) << c.notches;
		}
	}
	EXPECT_EQ(view->scale, timeline::kMinScale);
	view->ZoomTo(50, 0);
	view->ScrollBar(B_HORIZONTAL)->SetValue(0);
	process_gui_events();
	Pixels pixels(view);
	EXPECT_EQ(pixels.At(X(item->start), 33), kBlack);
	EXPECT_EQ(pixels.At(X(item->start + item->duration), 33), kBlack);
}

// Five pixels are 0.2 s at this scale. A moved item may snap by its start or its end, a resized
// one by its end, and the target can be on another track or at zero.
TEST_F(TimelineTest, EdgesSnapWithinFivePixelsUnlessAltIsHeldOrSnappingIsOff)
{
	const std::string clip = Clip("snap.mov");
	// A fixed item on track 1 from 10 s to 14 s (x 250 to 350); the moved
	// one on track 2 from 2 s to 6 s (x 50 to 150).
	struct Case {
		const char* what;
		float from;
		float dx;
		int steps;
		uint32 modifiers;
		bool snapping;
		bigtime_t start, duration;
	};
	// With 97 pixels the moved end reaches x 247, 3 short of 250, so the item jumps to 6 s. With
	// 94 it reaches 244, 6 short, and stays at the plain 5.76 s. The 120-pixel drag passes through
	// the snap and must come out with its full distance, as if it had not stuck on the way.
	const Case cases[] = {
		{"end 3 px before the other start", 100, 97, 1, 0, true, 6000000, 4000000},
		{"end 3 px past the other start", 100, 103, 1, 0, true, 6000000, 4000000},
		{"end 6 px away", 100, 94, 1, 0, true, add_motion(2000000, 94, 25), 4000000},
		{"in many small steps", 100, 97, 20, 0, true, 6000000, 4000000},
		{"out of reach again", 100, 120, 24, 0, true, add_motion(2000000, 120, 25), 4000000},
		{"start onto the other end", 100, 298, 1, 0, true, 14000000, 4000000},
		{"Alt held", 100, 97, 1, B_OPTION_KEY, true, add_motion(2000000, 97, 25), 4000000},
		{"snapping off", 100, 97, 1, 0, false, add_motion(2000000, 97, 25), 4000000},
		{"start onto zero", 100, -48, 1, 0, true, 0, 4000000},
		{"resize onto the other start", 148, 99, 1, 0, true, 2000000, 8000000},
		{"resize onto the other end", 148, 203, 3, 0, true, 2000000, 12000000},
		{"resize with Alt", 148, 99, 1, B_OPTION_KEY, true, 2000000, add_motion(4000000, 99, 25)},
	};
	for (const Case& c : cases) {
		view->ReplaceItems(nullptr);
		// The view keeps this setting when its items are replaced, so it is set again for each
		// case.
		view->SetSnapping(c.snapping);
		DropAt(ClipDrag(clip, 4000000), 10000000, 45);
		EventComposant* moved = DropAt(ClipDrag(clip, 4000000), 2000000, 95);
		Drag(BPoint(c.from, 95), c.dx, c.steps, c.modifiers);
		EXPECT_EQ(moved->start, c.start) << c.what;
		EXPECT_EQ(moved->duration, c.duration) << c.what;
	}
}

// Holds drags over the canvas without letting go and reads one pixel in each band.
TEST_F(TimelineTest, DragsOverTheCanvasLightTheBandTheyWouldLandIn)
{
	const std::string clip = Clip("feedback.mov");
	BMessage rush = ClipDrag(clip, 1000000);
	BMessage fx = EffectDrag(MSG_FX_DROP, 1, "Blur");
	BMessage transition = EffectDrag(MSG_TRANSITION_DROP, 1, "Wipe");
	BMessage other('abcd');
	struct Case {
		const char* what;
		const BMessage* drag;
		float y;
		rgb video1, middle, video2, audio;
	};
	// Lighting is narrower than dropping. A clip held at 70 or a filter held over a track lights
	// nothing, although the same drops make items, as DropsCreateItemsFromTheirMessages shows.
	const Case cases[] = {
		{"clip over track 1", &rush, 45, kClipGrey, kWhite, kWhite, kWhite},
		{"clip over track 2", &rush, 95, kWhite, kWhite, kClipGrey, kWhite},
		{"clip over the audio track", &rush, 125, kWhite, kWhite, kWhite, kClipGrey},
		{"clip over the middle band", &rush, 70, kWhite, kWhite, kWhite, kWhite},
		{"filter over the middle band", &fx, 70, kWhite, kFilterBlue, kWhite, kWhite},
		{"transition over the middle band", &transition, 70, kWhite, kFilterBlue, kWhite, kWhite},
		{"filter over track 1", &fx, 45, kWhite, kWhite, kWhite, kWhite},
		{"filter over the audio track", &fx, 125, kWhite, kWhite, kWhite, kWhite},
		{"another drag", &other, 45, kWhite, kWhite, kWhite, kWhite},
	};
	// The pointer is at x 100 and the pixels are read at 300, so a band has to be lit well beyond
	// the pointer to pass.
	float x = 300;
	for (const Case& c : cases) {
		drag_message_over(view, BPoint(100, c.y), *c.drag);
		process_gui_events();
		Pixels pixels(view);
		EXPECT_EQ(pixels.At(x, 40), c.video1) << c.what;
		EXPECT_EQ(pixels.At(x, 70), c.middle) << c.what;
		EXPECT_EQ(pixels.At(x, 95), c.video2) << c.what;
		EXPECT_EQ(pixels.At(x, 125), c.audio) << c.what;
		// Leaving the canvas takes the feedback away.
		drag_leave(view);
		process_gui_events();
		Pixels after(view);
		EXPECT_EQ(after.At(x, 40), kWhite) << c.what;
		EXPECT_EQ(after.At(x, 70), kWhite) << c.what;
		EXPECT_EQ(after.At(x, 95), kWhite) << c.what;
		EXPECT_EQ(after.At(x, 125), kWhite) << c.what;
	}
	// Holding a drag over the canvas must not create an item.
	EXPECT_EQ(view->Items()->CountItems(), 0);
}

// The band lit follows the pointer from band to band, and goes when the
// drag is let go, even where nothing lands.
TEST_F(TimelineTest, TheLitBandFollowsTheDragAndGoesWhenItIsLetGo)
{
	BMessage rush = ClipDrag(Clip("follow.mov"), 1000000);
	const float x = 300;
	const struct {
		float y;
		rgb video1, video2, audio;
	} path[] = {
		{45, kClipGrey, kWhite, kWhite},
		{125, kWhite, kWhite, kClipGrey},
		{95, kWhite, kClipGrey, kWhite},
		{70, kWhite, kWhite, kWhite},
	};
	for (const auto& p : path) {
		drag_message_over(view, BPoint(100, p.y), rush);
		process_gui_events();
		Pixels pixels(view);
		EXPECT_EQ(pixels.At(x, 40), p.video1) << p.y;
		EXPECT_EQ(pixels.At(x, 95), p.video2) << p.y;
		EXPECT_EQ(pixels.At(x, 125), p.audio) << p.y;
	}
	// Let go over the audio track: the clip's sound lands there, and
	// nothing stays lit.
	drag_message_over(view, BPoint(100, 125), rush);
	process_gui_events();
	// The clip lands from x 50 to 75, so the pixel read at x 300 belongs to the empty part of the
	// track, where leftover lighting would show.
	Drop(rush, BPoint(X(2000000), 125));
	Pixels after(view);
	EXPECT_EQ(after.At(x, 113), kWhite);  // above the new sound's label
}

// A clip dragged down onto the Audio track leaves its picture behind and
// plays its sound alone there, and back up it is a clip again; a file
// without a picture is refused by the video tracks, dropped or moved, and
// stays where it was. Each move is one step that undo takes back.
TEST_F(TimelineTest, ClipsAndSoundsMoveBetweenTheVideoTracksAndTheAudioTrack)
{
	const std::string movie = Clip("walk.mov"), music = Clip("music.mka");
	EditDocument& edit = view->Document();
	// Describes a file that opens and has a length and sound, with nothing said of a picture.
	// Teaching the document these facts beforehand is what lets it refuse the file on a video
	// track.
	clip_facts sound_only;
	sound_only.opens = sound_only.has_length = sound_only.has_sound = true;
	sound_only.length = 4000000;
	ASSERT_EQ(edit.LearnClip(edit.AddClip(music), sound_only), B_OK);
	EventComposant* clip = DropAt(ClipDrag(movie, 4000000), 2000000, 45);
	ASSERT_NE(clip, nullptr);

	// Down onto the audio track, then up onto the second video track.
	struct Step {
		const char* what;
		float from_y, to_y;
		int32 kind;
	} const steps[] = {
		{"down to the audio track", 45, 125, KIND_AUDIO},
		{"up to the second track", 125, 95, KIND_VIDEO2},
		{"up to the first track", 95, 45, KIND_VIDEO1},
	};
	// The steps build on each other: each begins on the track where the last one ended, one second
	// later, so the clip goes from 2 s to 5 s in all.
	for (const Step& s : steps) {
		const int32 before = clip->kind;
		const bigtime_t start = clip->start;
		const float x = X(start + 1000000);
		ResetClicks();
		mouse_down(view, BPoint(x, s.from_y));
		// A stop halfway makes the pointer cross bands during the gesture. The 25 pixels to the
		// right add one second, so track and time change together.
		mouse_moved(view, BPoint(x + 25, (s.from_y + s.to_y) / 2), true);
		mouse_moved(view, BPoint(x + 25, s.to_y), true);
		mouse_up(view, BPoint(x + 25, s.to_y));
		process_gui_events();
		EXPECT_EQ(clip->kind, s.kind) << s.what;
		EXPECT_EQ(clip->start, start + 1000000) << s.what;
		// One Undo has to bring back both the track and the start. Redo then restores the move,
		// which the next step needs as its starting point.
		ASSERT_TRUE(edit.Undo()) << s.what;
		EXPECT_EQ(clip->kind, before) << s.what;
		EXPECT_EQ(clip->start, start) << s.what;
		ASSERT_TRUE(edit.Redo()) << s.what;
		EXPECT_EQ(clip->kind, s.kind) << s.what;
	}

	// Music over a video track lights nothing, and dropped there is refused;
	// on the audio track it lands.
	drag_message_over(view, BPoint(X(10000000), 45), ClipDrag(music, 4000000));
	process_gui_events();
	EXPECT_EQ(Pixels(view).At(X(14000000), 33), kWhite);  // above the labels
	drag_leave(view);
	const int32 count = edit.Items()->CountItems();
	// The drop is delivered, so this is true; the refusal shows in the unchanged count.
	ASSERT_TRUE(drop_message(view, BPoint(X(10000000), 45), ClipDrag(music, 4000000)));
	process_gui_events();
	EXPECT_EQ(edit.Items()->CountItems(), count);
	EventComposant* sound = DropAt(ClipDrag(music, 4000000), 10000000, 125);
	ASSERT_NE(sound, nullptr);
	EXPECT_EQ(sound->kind, KIND_AUDIO);
	// Dragged up, it moves along its own track only.
	ResetClicks();
	mouse_down(view, BPoint(X(11000000), 125));
	mouse_moved(view, BPoint(X(11000000) + 25, 45), true);
	mouse_up(view, BPoint(X(11000000) + 25, 45));
	process_gui_events();
	EXPECT_EQ(sound->kind, KIND_AUDIO);
	// The sideways part of the drag still counts, 25 pixels or one second, although the change of
	// track was refused.
	EXPECT_EQ(sound->start, 11000000);
}

// Replaces an edit that holds an effect with a parameter by a hand-made list of three clips, one
// of whose files doesn't exist and one of which lies past the usual end.
TEST_F(TimelineTest, ReplacingTheItemsFreesTheOldOnesAndMarksMissingClips)
{
	const std::string present = Clip("present.mov");
	const std::string absent = (folder / "absent.mov").string();
	DropAt(EffectDrag(MSG_FX_DROP, 1, "Blur"), 1000000, 70);
	view->Items()->ItemAt(0)->parameters->AddItem(make_parameter_list_elem(1, "abcd", 4));

	EventList* list = new EventList;
	auto clip = [](int32 kind, bigtime_t start, const std::string& path) {
		EventComposant* item = new EventComposant;
		// Clears the record so that the pointers not set here, such as the name and the
		// parameters, are null. The cast tells the compiler that writing raw bytes over a class is
		// intended.
		std::memset(static_cast<void*>(item), 0, sizeof(*item));
		item->kind = kind;
		item->start = start;
		item->duration = 4000000;
		item->path = strdup(path.c_str());
		return item;
	};
	EventComposant* ok = clip(KIND_VIDEO1, 2000000, present);
	EventComposant* gone = clip(KIND_VIDEO2, 2000000, absent);
	EventComposant* late = clip(KIND_VIDEO1, 1200000000, present);
	list->AddItem(ok);
	list->AddItem(gone);
	list->AddItem(late);
	view->ReplaceItems(list);
	process_gui_events();
	// The view takes over this very list and not a copy of it, so the test must not free it.
	EXPECT_EQ(view->Items(), list);
	EXPECT_EQ(view->new_item, nullptr);
	EXPECT_FALSE(view->IsMissing(ok));
	EXPECT_TRUE(view->IsMissing(gone));
	EXPECT_FALSE(view->IsMissing(late));
	// The late clip ends at 1200 s + 4 s = 1204 s, beyond the 1000 s that an empty timeline has.
	EXPECT_GE(view->timeline_length, 1204000000);
	Pixels pixels(view);
	// Both areas lie just inside the clips' outlines at x 50 and 150. Red marks the label of the
	// missing file in place of yellow.
	EXPECT_EQ(pixels.Count(BRect(51, 31, 149, 59), kMissingRed), 0);
	EXPECT_GT(pixels.Count(BRect(51, 81, 149, 109), kMissingRed), 5);
	EXPECT_EQ(pixels.Count(BRect(51, 81, 149, 109), kLabelYellow), 0);

	// The end of the late item can be scrolled to.
	BScrollBar* bar = view->ScrollBar(B_HORIZONTAL);
	float min, max;
	bar->GetRange(&min, &max);
	EXPECT_GE(max + view->Bounds().Width(), X(late->start + late->duration));
	float end = X(late->start + late->duration);
	// Puts the clip's end in the middle of the window, so the pixels on either side of it can be
	// read.
	bar->SetValue(end - view->Bounds().Width() / 2);
	process_gui_events();
	EXPECT_LT(view->Bounds().left, end);
	EXPECT_GT(view->Bounds().right, end);
	Pixels far(view);
	EXPECT_EQ(far.At(end, 35), kBlack);
	EXPECT_EQ(far.At(end - 2, 35), kClipGrey);

	view->ReplaceItems(nullptr);
	EXPECT_EQ(view->Items()->CountItems(), 0);
	// The length falls back to 1000 s once the late clip has gone.
	EXPECT_EQ(view->timeline_length, 1000000000);
}

// The start is set through the document rather than with the pointer, so the view has to notice
// changes it didn't make itself.
TEST_F(TimelineTest, TheTimelineGrowsWhenAnItemIsDraggedPastItsEnd)
{
	const std::string clip = Clip("grow.mov");
	view->SetSnapping(false);
	EventComposant* item = DropAt(ClipDrag(clip, 4000000), 2000000, 45);
	// Begins with the item's present state and alters one field, so that the change leaves the
	// others as they are.
	item_state later = capture_item_state(item);
	later.start = 999000000;  // as the inspector would set it
	ASSERT_EQ(view->Document().ChangeItem(item, later, "Change Time"), B_OK);
	process_gui_events();
	// 999 s + 4 s is 1003 s, past the first length of 1000 s. Both the stored length and the
	// scroll range have to follow.
	EXPECT_GE(view->timeline_length, item->start + item->duration);
	float min, max;
	view->ScrollBar(B_HORIZONTAL)->GetRange(&min, &max);
	EXPECT_GE(max + view->Bounds().Width(), X(item->start + item->duration));
}

// The edit lasts 2000 s, or 50000 pixels at the first zoom, so neither End nor zooming to fit can
// pass by chance.
TEST_F(TimelineTest, ZoomToFitShowsTheWholeEditAndHomeAndEndBringThePlayheadIntoView)
{
	const std::string clip = Clip("long.mov");
	// Half an hour and more: at the first zoom it spans many windows.
	DropAt(ClipDrag(clip, 2000000000), 0, 45);
	const float width = view->Bounds().Width();
	// This is the code of the End key, and 0x01 below is that of Home.
	key_down(view, "\x04");
	process_gui_events();
	float x = float(timeline::time_to_x(view->playhead, view->scale));
	EXPECT_GE(x, view->Bounds().left);
	EXPECT_LE(x, view->Bounds().right);
	key_down(view, "\x01");
	process_gui_events();
	EXPECT_EQ(view->Bounds().left, 0);

	// The backslash key zooms to fit. The scale must match fit_scale for the view's width,
	// measured before any key was pressed.
	key_down(view, "\\");
	process_gui_events();
	EXPECT_DOUBLE_EQ(view->scale, timeline::fit_scale(2000000000, width));
	EXPECT_EQ(view->Bounds().left, 0);
	// The end of the edit is in the window, near its right side.
	float end = float(timeline::time_to_x(2000000000, view->scale));
	EXPECT_LE(end, view->Bounds().right);
	// The end has to fall in the last tenth of the window: a scale far too small would also show
	// the whole edit, but would waste the space.
	EXPECT_GE(end, view->Bounds().right * 0.9f);
	EXPECT_EQ(window->control_view->slider->Value(), timeline::slider_for_scale(view->scale));
	view->ZoomTo(timeline::kInitialScale, 0);
}

// Both effects share the middle band, so where they overlap one hides the other. The hatching
// shows this and repeated clicks reach the hidden one.
TEST_F(TimelineTest, ItemsOverEachOtherAreHatchedAndClicksCycleThroughThem)
{
	// A Blur from 2 s to 8 s, then a Cross Fader over its middle, 4 s to 6 s.
	EventComposant* blur = DropAt(EffectDrag(MSG_FX_DROP, KIND_FILTER, "Blur", 6000000), 2000000, 70);
	EventComposant* fader =
		DropAt(EffectDrag(MSG_TRANSITION_DROP, KIND_TRANSITION, "Cross Fader", 2000000), 4000000, 70);
	ASSERT_NE(blur, nullptr);
	ASSERT_NE(fader, nullptr);
	{
		// The shared part is crossed by dark lines; the Blur's own part is not.
		Pixels pixels(view);
		// The areas are drawn in from the items' edges, so the black outlines don't count as
		// hatching. The second stops 12 pixels before the overlap.
		int darkShared = pixels.Count(BRect(X(4000000) + 2, 62, X(6000000) - 2, 78), kBlack);
		int darkOwn = pixels.Count(BRect(X(2000000) + 2, 62, X(4000000) - 12, 78), kBlack);
		EXPECT_GT(darkShared, 20);
		EXPECT_EQ(darkOwn, 0);
	}
	BPoint shared(X(5000000), 70);
	// The item dropped last comes first, then the one beneath, and then it starts over. The clicks
	// fall on one point, and each must take the selection from the other item.
	const EventComposant* expected[] = {fader, blur, fader, blur};
	for (const EventComposant* item : expected) {
		Click(shared);
		EXPECT_TRUE(item->selected) << item->name;
		EXPECT_FALSE((item == fader ? blur : fader)->selected) << item->name;
	}
	// Outside the shared part a click picks the one item there.
	Click(BPoint(X(3000000), 70));
	EXPECT_TRUE(blur->selected);
	EXPECT_FALSE(fader->selected);
}

// Drops three files at once on the second track: a text file followed by the same two-second movie
// twice.
TEST_F(TimelineTest, FilesDroppedFromTheFileManagerArePlacedWhereTheyFall)
{
	std::string movie = test_folder() + "/dropped.mkv";
	ASSERT_EQ(write_solid_clip(movie, 64, 48, 25, 50, 0x4080c0), B_OK);  // 2 s
	std::string notes = Clip("notes.txt");  // no movie
	int before = view->Items()->CountItems();
	ASSERT_TRUE(drop_files(view, BPoint(X(3000000), 95), {notes, movie, movie}));
	process_gui_events();
	std::vector<EventComposant*> items = Items();
	ASSERT_EQ(int(items.size()), before + 2);
	// On the second track, one after the other from the drop point; the
	// clip bin is asked to import all three (it refuses what is no movie).
	bigtime_t start = timeline::x_to_time(X(3000000), Scale());
	// Counts the movies met so far in list order, which gives the start expected for each.
	int placed = 0;
	for (EventComposant* item : items) {
		if (item->path == nullptr || std::string(item->path) != movie)
			continue;
		EXPECT_EQ(item->kind, KIND_VIDEO2);
		// The first begins at the drop point and the second 2 s later. The text file came first in
		// the drop but takes up no time.
		EXPECT_EQ(item->start, start + placed * 2000000);
		EXPECT_EQ(item->duration, 2000000);
		placed++;
	}
	EXPECT_EQ(placed, 2);
	// The whole drop makes one import message, however many files it holds.
	EXPECT_EQ(app->Count(MSG_IMPORT_FILES), 1);
	EXPECT_GE(app->Count(MSG_EDIT_CHANGED), 1);
}

// A chooser stands in for the user at the pop-up menu, so each right click picks the entry named
// in `pick` without waiting for input.
TEST_F(TimelineTest, ARightClickOnAnItemOffersItsMenu)
{
	const std::string clip = Clip("menu.mov");
	EventComposant* item = DropAt(ClipDrag(clip, 4000000), 2000000, 45);
	ASSERT_NE(item, nullptr);
	std::vector<std::string> labels;
	std::string pick;
	set_popup_chooser([&](const BPopUpMenu& menu) {
		labels.clear();
		// -1 means no choice and stays if no label matches `pick`. The labels are kept so that the
		// order of the menu can be checked too.
		int32 chosen = -1;
		for (int32 i = 0; i < menu.CountItems(); i++) {
			labels.push_back(menu.ItemAt(i)->Label());
			if (labels.back() == pick)
				chosen = i;
		}
		return chosen;
	});
	BPoint on(X(3000000), 45);
	pick = "Inspector";
	right_click(view, on);
	process_gui_events();
	EXPECT_EQ(labels, (std::vector<std::string>{"Copy", "Cut", "Delete", "Split", "", "Inspector"}));
	// The clip was not selected before; the right click itself selects it.
	EXPECT_TRUE(item->selected);
	ASSERT_EQ(app->inspected.size(), 1u);
	EXPECT_EQ(app->inspected[0], item);

	// Split where the menu was opened: two parts, 2 s to 3 s and 3 s to 6 s.
	pick = "Split";
	right_click(view, on);
	process_gui_events();
	ASSERT_EQ(Items().size(), 2u);
	// The split must lose no time: the parts' lengths still add up to the 4 s of the whole.
	EXPECT_EQ(Items()[0]->duration + Items()[1]->duration, 4000000);
	EXPECT_EQ(Items()[1]->start, timeline::x_to_time(on.x, Scale()));

	// Delete the part under the pointer; nothing picked leaves all as it was.
	pick = "";
	right_click(view, BPoint(X(5000000), 45));
	process_gui_events();
	EXPECT_EQ(Items().size(), 2u);
	// On a selected item the menu acts on the whole selection: one part alone.
	Click(BPoint(X(5000000), 45));
	pick = "Delete";
	right_click(view, BPoint(X(5000000), 45));
	process_gui_events();
	ASSERT_EQ(Items().size(), 1u);
	// The part from 3 s on is gone, and the one that begins at 2 s was not selected and stays.
	EXPECT_EQ(Items()[0]->start, 2000000);
	// The chooser refers to locals of this test, so it has to be removed before they go out of
	// scope.
	set_popup_chooser(nullptr);
}

// The movie starts with its earliest item, here at 0.36 s or x 9, and the empty stretch before
// that is shaded in every band.
TEST_F(TimelineTest, TheTimeBeforeTheMovieStartsIsShaded)
{
	const std::string clip = Clip("late.mov");
	DropAt(ClipDrag(clip, 2000000), 360000, 45);  // the first item at 0.36 s
	Pixels pixels(view);
	float start = X(360000);
	for (float y : {35.0f, 70.0f, 100.0f}) {
		EXPECT_EQ(pixels.At(1, y), kBeforeMovie) << y;
		EXPECT_EQ(pixels.At(start - 2, y), kBeforeMovie) << y;
	}
	// x 69 lies past the start of the movie. The second track has no item there, yet it is white,
	// since the shading depends on the movie's start and not on the track's.
	EXPECT_EQ(pixels.At(start + 60, 100), kWhite);  // after the start, on the empty track
	EXPECT_NE(pixels.At(1, 5), kBeforeMovie);      // the ruler is not shaded
	EXPECT_EQ(timeline::movie_start_text(360000), "from 0:00.36");
	EXPECT_EQ(timeline::movie_start_text(0), "");
}

// A click on a track's mute button mutes that track of the edit (a new
// version, so a render hears it) and shows it; a second click unmutes it.
TEST_F(TimelineTest, MuteButtonsBesideTheLabelsMuteTheirTrack)
{
	TimeControlView* header = window->control_view;
	EditDocument& edit = view->Document();
	const BRect audio = timeline::track_mute_button(TRACK_AUDIO);
	// A point near the button's corner shows its fill.
	const BPoint inside(audio.left + 2, audio.top + 2);
	// Taken before the first click, so the test needs no fixed colour for the unmuted state.
	const rgb unmuted = Pixels(header).At(inside.x, inside.y);
	for (bool muted : {true, false}) {
		const int64 version = edit.Version();
		// The header's handler is called directly at the button's centre. The first round mutes
		// the track and the second unmutes it, with the other track checked to stay untouched.
		header->MouseDown(BPoint((audio.left + audio.right) / 2, (audio.top + audio.bottom) / 2));
		process_gui_events();
		EXPECT_EQ(edit.TrackMuted(TRACK_AUDIO), muted);
		EXPECT_FALSE(edit.TrackMuted(TRACK_VIDEO1));
		EXPECT_NE(edit.Version(), version);
		// The snapshot has to carry the mute, since it is a copy of the edit and not the document
		// itself.
		EXPECT_EQ(edit.Snapshot()->TrackMuted(TRACK_AUDIO), muted);
		Pixels pixels(header);
		// The colour must differ from the unmuted one exactly when the track is muted, so both
		// rounds share this line.
		EXPECT_EQ(pixels.At(inside.x, inside.y) != unmuted, muted);
	}
	// Beside the buttons nothing happens.
	const int64 version = edit.Version();
	// Three pixels left of the button is a miss, and a miss must not make a new version.
	header->MouseDown(BPoint(audio.left - 3, audio.top + 2));
	process_gui_events();
	EXPECT_EQ(edit.Version(), version);
}

// The buttons show the document's mutes whoever changes them: a project
// opened with muted tracks, the document asked directly, a new list.
TEST_F(TimelineTest, MuteButtonsFollowTheDocumentAtOnce)
{
	TimeControlView* header = window->control_view;
	// Takes a new image of the header at each call, so the answer shows what is drawn now.
	const auto shown_muted = [&](int32 track) {
		const BRect button = timeline::track_mute_button(track);
		// A muted button is filled red.
		return Pixels(header).At(button.left + 2, button.top + 2) == rgb{200, 40, 40};
	};
	// Drawn once as they are, so that only a redraw shows a change.
	for (int32 track = 1; track <= kSoundTrackCount; track++)
		ASSERT_FALSE(shown_muted(track)) << track;

	// The mutes are set on the list before the view gets it, the way an opened project would bring
	// them.
	EventList* opened = new EventList;
	opened->SetTrackMuted(TRACK_VIDEO2, true);
	opened->SetTrackMuted(TRACK_AUDIO, true);
	view->ReplaceItems(opened);
	process_gui_events();
	EXPECT_FALSE(shown_muted(TRACK_VIDEO1));
	EXPECT_TRUE(shown_muted(TRACK_VIDEO2));
	EXPECT_TRUE(shown_muted(TRACK_AUDIO));

	// Changed on the document without a click on the header, so the button can follow only if the
	// header is told to redraw.
	view->Document().SetTrackMuted(TRACK_AUDIO, false);
	process_gui_events();
	EXPECT_FALSE(shown_muted(TRACK_AUDIO));
	// The second track was still muted here. A new list comes with no mutes, so its button must go
	// back as well.
	view->ReplaceItems(new EventList);
	process_gui_events();
	EXPECT_FALSE(shown_muted(TRACK_VIDEO2));
}
