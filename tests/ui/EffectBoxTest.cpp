/*
 * Runs one set of checks against two tool windows, the effect box and the transition box, each
 * described by a row of a table. The fixture makes the window named by the current row, takes its
 * list through the row's accessor, and shows a second window that collects whatever is dropped on
 * it. The tests compare the list with the catalogue the row points at, drag entries to the second
 * window and read the message back, and sample drawn pixels. Events are pumped after showing,
 * resizing or clicking, so that the window has caught up before it is examined.
 */
#include "BoxTestSupport.h"
#include <cmath>

#include "model/EffectCatalogue.h"
#include "platform/interface/Screen.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/ScrollView.h"
#include "resources/KestrelResources.h"
#include "ui/BoxGeometry.h"
#include "ui/Fxwin.h"
#include "ui/Transitwin.h"

namespace {
struct BoxCase {
	const char* title;
	float top;
	int32 count;
	const char* first;
	const char* last;
	uint32 code;
	const char* length_field;
	const char* value_field;
	const effect_catalogue_entry* (*entry_at)(int32);
	BWindow* (*make)();
	EffectListView* (*list)(BWindow*);
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointers in
// BoxCase. Each list accessor casts to its own row's window class, so make and list must stay
// paired.
const BoxCase kBoxes[] = {
	{"Fx BoX", 20, 23, "Black and White", "RGB Threshold", 'FxDp', "filter_width", "filter_type",
		&filter_box_entry, [] { return static_cast<BWindow*>(new Fxwin); },
		[](BWindow* w) { return static_cast<EffectListView*>(static_cast<Fxwin*>(w)->list_view); }},
	{"TransitioN BoX", 300, 7, "Cross Fader", "Wipe", 'TsDp', "transition_width", "transition_type",
		&transition_box_entry, [] { return static_cast<BWindow*>(new Transitwin); },
		[](BWindow* w) {
			return static_cast<EffectListView*>(static_cast<Transitwin*>(w)->list_view);
		}},
};

class EffectBoxTest : public ::testing::TestWithParam<BoxCase> {
protected:
	static void SetUpTestSuite() { install_kestrel_resources(); }
	void SetUp() override
	{
		window = GetParam().make();
		window->Show();
		list = GetParam().list(window);
		target = new DropTarget;
		target->Show();
		process_gui_events();
	}
	void TearDown() override
	{
		// Quit needs the window locked and also disposes of it, so neither window is deleted here,
		// and list must not be used afterwards.
		for (BWindow* w : {window, static_cast<BWindow*>(target)}) {
			w->Lock();
			w->Quit();
		}
		process_gui_events();
	}
	BWindow* window = nullptr;
	EffectListView* list = nullptr;
	DropTarget* target = nullptr;
};
}  // namespace

TEST_P(EffectBoxTest, WindowSitsAtTheRightOfTheScreen)
{
	const BoxCase& box = GetParam();
	BRect screen = BScreen().Frame();
	EXPECT_STREQ(window->Title(), box.title);
	// The box is 160 wide and 250 high, 15 short of the right edge: on a screen whose right is
	// 1023 it spans 848 to 1008.
	EXPECT_EQ(window->Frame(), BRect(screen.right - 175, box.top, screen.right - 15, box.top + 250));
	EXPECT_EQ(window->Look(), B_FLOATING_WINDOW_LOOK);
	EXPECT_EQ(window->Feel(), B_NORMAL_WINDOW_FEEL);
	EXPECT_EQ(window->Flags(), uint32(B_NOT_CLOSABLE | B_ASYNCHRONOUS_CONTROLS));
	EXPECT_STREQ(list->Name(), "List");
	EXPECT_EQ(list->window, window);
	EXPECT_FALSE(list->IsFocus());
	BScrollView* scroll = dynamic_cast<BScrollView*>(list->Parent());
	ASSERT_NE(scroll, nullptr);
	EXPECT_STREQ(scroll->Name(), "Main View");
	EXPECT_EQ(scroll->ScrollBar(B_HORIZONTAL), nullptr);
	BScrollBar* bar = scroll->ScrollBar(B_VERTICAL);
	ASSERT_NE(bar, nullptr);
	box_scroll_settings want = box_scroll_bar(list->Bounds().Height());
	float min = -1, max = -1, small = 0, large = 0;
	bar->GetRange(&min, &max);
	bar->GetSteps(&small, &large);
	EXPECT_FLOAT_EQ(small, want.small_step);
	EXPECT_FLOAT_EQ(large, want.large_step);
	// A list shorter than its view gives a wanted proportion above 1, while the bar is expected to
	// stop at 1.
	EXPECT_FLOAT_EQ(bar->Proportion(), std::min(1.0f, want.proportion));
}

TEST_P(EffectBoxTest, AWiderWindowWidensTheListAndACutNameShowsWholeInATooltip)
{
	// The entry with the longest name, and how it fits at the first width.
	int32 longest = 0;
	for (int32 i = 1; i < list->CountItems(); i++)
		if (list->StringWidth(static_cast<EffectListItem*>(list->ItemAt(i))->name)
			> list->StringWidth(static_cast<EffectListItem*>(list->ItemAt(longest))->name))
			longest = i;
	const char* name = static_cast<EffectListItem*>(list->ItemAt(longest))->name;
	auto hover = [&](int32 index) {
		BRect frame = list->ItemFrame(index);
		mouse_moved(list, BPoint(frame.left + 20, (frame.top + frame.bottom) / 2));
		process_gui_events();
		return std::string(list->ToolTipText());
	};
	// Whether the name is cut depends on the font, so it is computed here and both outcomes are
	// accepted: the full name as tooltip, or an empty one.
	bool cut = kEffectTextLeft + list->StringWidth(name) > list->ItemFrame(longest).right - 2;
	EXPECT_EQ(hover(longest), cut ? name : "");
	// Rounded up to a whole number so that the width read back can be compared exactly. The extra
	// 40 leaves room for the scroll bar and the margin.
	float width = std::ceil(kEffectTextLeft + list->StringWidth(name) + 40);
	window->ResizeTo(width, window->Bounds().Height());
	process_gui_events();
	EXPECT_EQ(window->Bounds().Width(), width);
	EXPECT_GE(list->Frame().right, width - B_V_SCROLL_BAR_WIDTH - 2);
	// Whole now: no tooltip.
	EXPECT_EQ(hover(longest), "");
	// Back at the first width (the narrowest), as at the start.
	window->ResizeTo(100, window->Bounds().Height());
	process_gui_events();
	// 100 was asked for, but the window stops at its minimum, which equals its opening width.
	EXPECT_EQ(window->Bounds().Width(), 160);
	EXPECT_EQ(hover(longest), cut ? name : "");
}

TEST_P(EffectBoxTest, ListsEveryKindInBoxOrderWithItsIcon)
{
	const BoxCase& box = GetParam();
	// Must hold before the loop, which indexes the list up to box.count.
	ASSERT_EQ(list->CountItems(), box.count);
	for (int32 i = 0; i < box.count; i++) {
		EffectListItem* item = dynamic_cast<EffectListItem*>(list->ItemAt(i));
		ASSERT_NE(item, nullptr);
		const effect_catalogue_entry* entry = box.entry_at(i);
		EXPECT_STREQ(item->name, entry->name);
		EXPECT_EQ(item->type, entry->value);
		EXPECT_NE(item->icon, nullptr) << entry->name;
		EXPECT_EQ(item->Height(), 35);
	}
	EXPECT_STREQ(static_cast<EffectListItem*>(list->FirstItem())->name, box.first);
	EXPECT_STREQ(static_cast<EffectListItem*>(list->LastItem())->name, box.last);
	// Position and type are separate numbers: the filter at index 3 carries type 22, so a drag
	// must send the type and not the index.
	if (box.code == 'FxDp') {
		EXPECT_STREQ(static_cast<EffectListItem*>(list->ItemAt(3))->name, "Color");
		EXPECT_EQ(static_cast<EffectListItem*>(list->ItemAt(3))->type, 22);
	}
}

// The indexes must exist in both boxes; the shorter one has 7 entries, so 6 is the highest usable.
// Drops are cleared at the end of each pass, because every pass expects exactly one.
TEST_P(EffectBoxTest, DraggingASelectedEntrySendsItsKindAndTenSeconds)
{
	const BoxCase& box = GetParam();
	// Each of the first visible entries, and the one the user is most likely to reach for.
	for (int32 index : {0, 1, 3, 5}) {
		SCOPED_TRACE(index);
		ASSERT_TRUE(drag_entry(list, index, target));
		ASSERT_EQ(target->drops.size(), 1u);
		const BMessage& drop = target->drops[0];
		EXPECT_EQ(drop.what, box.code);
		int32 length = 0, value = -1;
		EXPECT_EQ(drop.FindInt32(box.length_field, &length), B_OK);
		EXPECT_EQ(length, 10000000);
		EXPECT_EQ(drop.FindInt32(box.value_field, &value), B_OK);
		EXPECT_EQ(value, box.entry_at(index)->value);
		std::string ref;
		EXPECT_EQ(drop.FindString("ref", &ref), B_OK);
		EXPECT_EQ(ref, box.entry_at(index)->name);
		target->drops.clear();
	}
}

TEST_P(EffectBoxTest, PressingAnUnselectedEntryAndDraggingAtOnceStartsNoDrag)
{
	list->DeselectAll();
	// With false the entry is not selected beforehand, so this press only selects it. The same
	// call below then succeeds, because the entry is selected by that time.
	EXPECT_FALSE(drag_entry(list, 2, target, false));
	EXPECT_TRUE(target->drops.empty());
	EXPECT_TRUE(list->IsItemSelected(2));  // the press still selects it
	EXPECT_TRUE(drag_entry(list, 2, target, false));
}

TEST_P(EffectBoxTest, SelectedEntryIsFilledAndOutlined)
{
	click(list, BPoint(100, list->ItemFrame(1).top + 5));
	process_gui_events();
	ASSERT_TRUE(list->IsItemSelected(1));
	BRect selected = list->ItemFrame(1), plain = list->ItemFrame(2);
	// Right of the name, inside the frame.
	EXPECT_EQ(view_pixel(list, int(selected.right) - 3, int(selected.top) + 3), 0xd7d7ffu);
	// Packs the view colour as 0xRRGGBB to match view_pixel: 216, 216, 216 becomes 0xd8d8d8.
	uint32 view = (uint32(list->ViewColor().red) << 16) | (uint32(list->ViewColor().green) << 8)
		| list->ViewColor().blue;
	EXPECT_EQ(view_pixel(list, int(plain.right) - 3, int(plain.top) + 3), view);
	EXPECT_EQ(view_pixel(list, int(selected.left), int(selected.top) + 10), 0u);
	EXPECT_EQ(view_pixel(list, int(selected.right), int(selected.top) + 10), 0u);
	// The icon is drawn: its rectangle is not the fill colour everywhere.
	BRect icon = box_picture_rect(selected, 30);
	int differing = 0;
	for (int x = int(icon.left) + 1; x < int(icon.right); x += 3)
		differing += view_pixel(list, x, int(icon.top + icon.bottom) / 2) != 0xd7d7ffu;
	EXPECT_GT(differing, 3);
}

// The suffix comes from the message code because test names allow no spaces, which both titles
// contain. It must differ for each row, so a third box would need its own name here.
INSTANTIATE_TEST_SUITE_P(Boxes, EffectBoxTest, ::testing::ValuesIn(kBoxes),
	[](const ::testing::TestParamInfo<BoxCase>& info) {
		return std::string(info.param.code == 'FxDp' ? "Filters" : "Transitions");
	});
