/*
 * Operates menus, text controls, sliders, lists and scroll bars the way a user would, then checks
 * what they show and which messages arrive at the window. Controls are built and added under the
 * window lock, and process_gui_events runs before the window's log is read, because messages are
 * handled there and not at the moment of the click or key. Expected code lists fix the order of
 * messages and also show that nothing else was sent. Small subclasses of slider, list and list
 * item record or supply what the hooks are asked for.
 */
#include "GuiFixture.h"

#include "platform/interface/Button.h"
#include "platform/interface/ListItem.h"
#include "platform/interface/ListView.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/Screen.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/Slider.h"
#include "platform/interface/TextControl.h"

class ControlsTest : public GuiTest {};

TEST_F(ControlsTest, MenuShortcutsUseCtrlAndCtrlShiftAndTheFirstItemWins)
{
	window->Lock();
	// The height of 10 is deliberately too small; the bar must grow beyond it once it has items.
	BMenuBar* bar = new BMenuBar(BRect(0, 0, 199, 10), "bar");
	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Open", new BMessage('open'), 'R'));
	file->AddItem(new BMenuItem("Render", new BMessage('RnDr'), 'R', B_SHIFT_KEY));
	BMenu* view = new BMenu("View");
	// Has the same key and modifiers as "Open". The File menu was added first, so "Open" must win
	// and 'RBox' must not appear in the log.
	view->AddItem(new BMenuItem("Rush", new BMessage('RBox'), 'R'));
	bar->AddItem(file);
	bar->AddItem(view);
	window->AddChild(bar);
	window->Unlock();
	EXPECT_GT(bar->Frame().Height(), 10);  // sized to fit its items
	uint32 mods = 0;
	// The item was made with B_SHIFT_KEY alone; the command key is added for it.
	EXPECT_EQ(file->ItemAt(1)->Shortcut(&mods), 'R');
	EXPECT_EQ(mods, uint32(B_COMMAND_KEY | B_SHIFT_KEY));

	// The lower-case letter matches the shortcut 'R'. The shifted one is typed first, so the log
	// must read 'RnDr', then 'open'.
	EXPECT_TRUE(type_shortcut(window, 'r', B_SHIFT_KEY));
	EXPECT_TRUE(type_shortcut(window, 'r'));
	EXPECT_FALSE(type_shortcut(window, 'z'));
	process_gui_events();
	EXPECT_EQ(window->log.Codes(), (std::vector<uint32>{'RnDr', 'open'}));
	// Points into the log's vector, so it holds only until another message is logged.
	const BMessage* sent = window->log.Last('open');
	ASSERT_NE(sent, nullptr);
	void* source = nullptr;
	EXPECT_EQ(sent->FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, file->ItemAt(0));
}

TEST_F(ControlsTest, RadioPopUpInAMenuFieldShowsTheMarkedItem)
{
	window->Lock();
	BPopUpMenu* menu = new BPopUpMenu("Format");
	menu->AddItem(new BMenuItem("QuickTime", new BMessage('fMTS')));
	menu->AddItem(new BMenuItem("Matroska", new BMessage('fMTS')));
	BMenuField* field = new BMenuField(BRect(0, 0, 199, 19), "format", "File format", menu);
	window->AddChild(field);
	// No item is marked yet, so the field has no text to show.
	EXPECT_STREQ(field->FieldText(), "");
	menu->ItemAt(0)->SetMarked(true);
	EXPECT_STREQ(field->FieldText(), "QuickTime");
	// Triggering does two things: it moves the mark, which changes the field's text, and it sends
	// the item's message.
	menu->ItemTriggered(menu->ItemAt(1));  // chosen by the user
	window->Unlock();
	EXPECT_FALSE(menu->ItemAt(0)->IsMarked());
	EXPECT_EQ(menu->FindMarked(), menu->ItemAt(1));
	EXPECT_STREQ(field->FieldText(), "Matroska");
	process_gui_events();
	ASSERT_NE(window->log.Last('fMTS'), nullptr);  // no target: the window
	// Both items send the same code, so the index in the message is what tells them apart; -1
	// would mean that it was missing.
	int32 index = -1;
	window->log.Last('fMTS')->FindInt32("index", &index);
	EXPECT_EQ(index, 1);
}

TEST_F(ControlsTest, TextControlSendsOnEnterAndSliderOnEveryMove)
{
	window->Lock();
	BTextControl* text = new BTextControl(BRect(0, 0, 149, 19), "time", "Time: ", "", new BMessage('Mtim'));
	BSlider* slider = new BSlider(BRect(0, 30, 149, 59), "zoom", "Zoom out/in", new BMessage('NwSl'), 10, 100);
	// The slider has two messages: this one goes out for each drag step and the one from the
	// constructor when the thumb is released. Two steps and a release give 'NwSm', 'NwSm', 'NwSl'.
	slider->SetModificationMessage(new BMessage('NwSm'));
	BButton* button = new BButton(BRect(0, 70, 49, 89), "ok", "OK", new BMessage('M_ok'));
	window->AddChild(text);
	window->AddChild(slider);
	window->AddChild(button);
	// Setting the value from code sends nothing: the expected list starts with 'Mtim'.
	slider->SetValue(25);
	window->Unlock();
	EXPECT_EQ(slider->Value(), 25);
	text->TypeText("3000000");
	text->Commit();
	slider->DragThumbTo(40);
	slider->DragThumbTo(50);
	slider->ReleaseThumb();
	button->Click();
	process_gui_events();
	EXPECT_EQ(window->log.Codes(), (std::vector<uint32>{'Mtim', 'NwSm', 'NwSm', 'NwSl', 'M_ok'}));
	EXPECT_STREQ(text->Text(), "3000000");
	EXPECT_EQ(slider->Value(), 50);
	void* source = nullptr;
	window->log.Last('Mtim')->FindPointer("source", &source);
	// The field holds a bare address, so the control is converted to BView* first; another base
	// class could have a different address.
	EXPECT_EQ(source, static_cast<BView*>(text));
}

namespace {
// A slider that shows its value in its own terms.
class TenthsSlider : public BSlider {
public:
	TenthsSlider(BRect frame) : BSlider(frame, "tenths", "Level", new BMessage('levl'), 0, 100) {}
	const char* UpdateText() const override
	{
		// Builds the text in tenths: 47 gives "4" and "7", shown as "4.7".
		fText = std::to_string(Value() / 10) + "." + std::to_string(Value() % 10);
		return fText.c_str();
	}
	// Owns the text whose pointer UpdateText returns, so that pointer lasts until the next call.
	// It is mutable because UpdateText is const.
	mutable std::string fText;
};
}  // namespace

TEST_F(ControlsTest, SliderShowsItsUpdateTextAtEveryChangeAndViewsKeepTheirToolTip)
{
	window->Lock();
	TenthsSlider* slider = new TenthsSlider(BRect(0, 0, 149, 39));
	window->AddChild(slider);
	EXPECT_STREQ(slider->ShownText(), "");  // asked first at a change
	slider->SetValue(25);
	EXPECT_STREQ(slider->ShownText(), "2.5");
	window->Unlock();
	slider->DragThumbTo(47);  // followed while dragging, before letting go
	EXPECT_STREQ(slider->ShownText(), "4.7");
	slider->ReleaseThumb();
	process_gui_events();
	EXPECT_STREQ(slider->ShownText(), "4.7");
	EXPECT_NE(window->log.Last('levl'), nullptr);

	window->Lock();
	BTextControl* text = new BTextControl(BRect(0, 50, 149, 69), "time", "Time: ", "", nullptr);
	window->AddChild(text);
	EXPECT_STREQ(text->ToolTipText(), "");
	text->SetToolTip("0:02.5");
	EXPECT_STREQ(text->ToolTipText(), "0:02.5");
	// A null text removes the tip, and the getter then gives an empty string, not null.
	text->SetToolTip(nullptr);
	EXPECT_STREQ(text->ToolTipText(), "");
	window->Unlock();
}

TEST_F(ControlsTest, TextControlSendsOnLeavingOnlyWhenTheTextChanged)
{
	window->Lock();
	// The initial "10" is what the first leave compares with; after a send, the text sent becomes
	// the new reference. One 'Mend' comes from leaving after "abc" and one from Commit.
	BTextControl* text = new BTextControl(BRect(0, 0, 149, 19), "dur", "Duration: ", "10", new BMessage('Mend'));
	window->AddChild(text);
	window->Unlock();
	text->LeaveField();  // unchanged: nothing
	text->TypeText("abc");
	text->LeaveField();
	text->LeaveField();  // nothing changed since
	text->Commit();      // Enter always confirms
	process_gui_events();
	EXPECT_EQ(window->log.Codes(), (std::vector<uint32>{'Mend', 'Mend'}));
}

namespace {
class RowItem : public BListItem {
public:
	void Update(BView* owner, const BFont* font) override
	{
		// The base class goes first so that the height of 35 set afterwards is the one that
		// stands.
		BListItem::Update(owner, font);
		SetHeight(35);
	}
	void DrawItem(BView* owner, BRect frame, bool) override
	{
		frames.push_back(frame);
		owner->SetHighColor(IsSelected() ? make_color(215, 215, 255) : make_color(255, 255, 255));
		owner->FillRect(frame);
	}
	std::vector<BRect> frames;
};

class DragList : public BListView {
public:
	explicit DragList(BRect frame) : BListView(frame, "List") {}
	// Records each call and answers true only for an entry that was already selected before the
	// press.
	bool InitiateDrag(BPoint, int32 index, bool wasSelected) override
	{
		drags.push_back({index, wasSelected});
		return wasSelected;
	}
	std::vector<std::pair<int32, bool>> drags;
};
}  // namespace

TEST_F(ControlsTest, ListViewDrawsItemsSelectsOneAndStartsDrags)
{
	window->Lock();
	DragList* list = new DragList(BRect(0, 0, 135, 99));
	// Takes the list as its target, so only the scroll view is added to the window.
	BScrollView* scroll = new BScrollView("scroll", list, B_FOLLOW_ALL, 0, false, true);
	window->AddChild(scroll);
	RowItem* items[3] = {new RowItem, new RowItem, new RowItem};
	for (RowItem* item : items)
		list->AddItem(item);
	window->Unlock();
	EXPECT_EQ(Pixel(list, 5, 5), 0xffffffu);
	// Rows are 35 high and rectangles include their last edge, so row 1 covers 35 to 69 and row 2
	// starts at 70.
	EXPECT_EQ(list->ItemFrame(1), BRect(0, 35, 135, 69));
	// Calling back() on an empty vector is undefined, so this has to stop the test.
	ASSERT_FALSE(items[1]->frames.empty());
	EXPECT_EQ(items[1]->frames.back(), BRect(0, 35, 135, 69));

	// Press on an unselected entry and drag at once: the hook is told it was not selected.
	mouse_down(list, BPoint(10, 40));
	mouse_moved(list, BPoint(20, 48), true);
	mouse_up(list, BPoint(20, 48));
	process_gui_events();
	EXPECT_EQ(list->CurrentSelection(), 1);
	// The same press again, but the first one selected the entry, so the hook is now told true.
	mouse_down(list, BPoint(10, 40));
	mouse_moved(list, BPoint(20, 48), true);
	mouse_up(list, BPoint(20, 48));
	// Point y 75 lies in row 2, which covers 70 to 104.
	click(list, BPoint(10, 75));
	process_gui_events();
	ASSERT_EQ(list->drags.size(), 2u);
	EXPECT_EQ(list->drags[0], std::make_pair(int32(1), false));
	EXPECT_EQ(list->drags[1], std::make_pair(int32(1), true));
	EXPECT_EQ(list->CurrentSelection(), 2);
	EXPECT_FALSE(items[1]->IsSelected());  // single selection
	EXPECT_EQ(Pixel(list, 5, 75), 0xd7d7ffu);
	// Byte 0x1e is the up arrow; it moves the selection from 2 to 1.
	key_down(list, "\x1e");
	process_gui_events();
	EXPECT_EQ(list->CurrentSelection(), 1);
	// The list does not own its items.
	window->Lock();
	// The list must let go of the items before they are deleted, or it would be left with dangling
	// pointers.
	list->MakeEmpty();
	window->Unlock();
	for (RowItem* item : items)
		delete item;
}

TEST_F(ControlsTest, ScrollBarsCarryProportionRangeAndStepsAndScrollTheirTarget)
{
	window->Lock();
	BView* canvas = new BView(BRect(0, 0, 149, 59), "canvas", B_FOLLOW_ALL, B_WILL_DRAW);
	BScrollView* scroll = new BScrollView("Main View", canvas, B_FOLLOW_ALL, 0, true, true, B_FANCY_BORDER);
	window->AddChild(scroll);
	BScrollBar* h = canvas->ScrollBar(B_HORIZONTAL);
	ASSERT_NE(h, nullptr);
	EXPECT_EQ(scroll->ScrollBar(B_VERTICAL), canvas->ScrollBar(B_VERTICAL));
	// The frame is wider than the canvas by the border on both sides, 4 in all, and by the
	// vertical bar.
	EXPECT_EQ(scroll->Frame().Width(), canvas->Frame().Width() + 4 + B_V_SCROLL_BAR_WIDTH);
	h->SetProportion(0.25f);
	h->SetRange(0, 450);
	h->SetSteps(18.75f, 125);
	float lo, hi, small, large;
	h->GetRange(&lo, &hi);
	h->GetSteps(&small, &large);
	EXPECT_EQ(h->Proportion(), 0.25f);
	EXPECT_EQ(hi, 450);
	EXPECT_EQ(large, 125);
	// One large step from 0 is 125, and scrolling the bar moves the canvas with it.
	h->StepBy(1, true);
	EXPECT_EQ(canvas->Bounds().left, 125);
	// Ten more large steps would reach 1375, so the range's upper end of 450 applies.
	h->StepBy(10, true);
	EXPECT_EQ(canvas->Bounds().left, 450);  // kept within the range
	// The link works both ways: scrolling the view sets the bar.
	canvas->ScrollTo(BPoint(40, 0));
	EXPECT_EQ(h->Value(), 40);
	window->Unlock();
}

TEST(ScreenTest, FrameIncludesItsEdges)
{
	// The right edge is the last pixel column, so a screen 1920 wide gives 1919, a whole number.
	BRect frame = BScreen().Frame();
	EXPECT_EQ(frame.left, 0);
	EXPECT_GT(frame.right, 100);
	EXPECT_EQ(float(int(frame.right)), frame.right);
}
