/*
 * Builds the inspector's panels, lays out their controls and fills them from the inspected item.
 * The constructor makes the controls and LayOut places them; the values come later, when the panel
 * is attached and asks its PopUpWin for the current item. The controls only send messages, which
 * PopUpWin answers by changing the item and calling ShowTime or ShowSound. The three subclasses
 * differ in their title text and in whether they have the clip controls.
 */
#include "ui/PopUpPanel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/EventComposant.h"
#include "model/MessageCodes.h"
#include "platform/app/Message.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/Font.h"
#include "platform/interface/Slider.h"
#include "platform/interface/TextControl.h"
#include "ui/ItemTime.h"
#include "ui/PanelLayout.h"
#include "ui/PopUpWin.h"

// A null begin.name leaves all the clip controls null, and the other methods test for that before
// using them. The frames passed in are only starting values, since LayOut moves and sizes each
// control at the end.
PopUpPanel::PopUpPanel(BRect frame, const char* titlePrefix, field time, field begin,
	field duration, BRect okFrame)
	: BView(frame, "PopUpView", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW),
	  ok_button(nullptr), begin_control(nullptr), volume_control(nullptr),
	  volume_slider(nullptr), mute_box(nullptr), fade_in_control(nullptr),
	  fade_out_control(nullptr), time_control(nullptr),
	  duration_control(nullptr), fTitlePrefix(titlePrefix)
{
	ok_button = new BButton(okFrame, "OK", "OK", new BMessage(MSG_ITEM_OK));
	if (begin.name != nullptr) {
		begin_control = new BTextControl(begin.frame, begin.name, "Begin: ", "",
			new BMessage(MSG_ITEM_BEGIN));
		// A clip's sound.
		volume_control = new BTextControl(begin.frame, "Volume", "Volume: ", "",
			new BMessage(MSG_ITEM_VOLUME));
		volume_slider = new BSlider(begin.frame, "Volume slider", nullptr,
			new BMessage(MSG_ITEM_VOLUME_SLID), 0, kMaxVolume);
		// Every move applies, so the change is heard while playing.
		BMessage* moving = new BMessage(MSG_ITEM_VOLUME_SLID);
		// PopUpWin::SlideVolume tells a move during a drag from its end by this flag, and keeps
		// the moves of one drag under one merge key.
		moving->AddBool("moving", true);
		volume_slider->SetModificationMessage(moving);
		mute_box = new BCheckBox(begin.frame, "Mute", "Mute", new BMessage(MSG_ITEM_MUTE));
		fade_in_control = new BTextControl(begin.frame, "Fade in", "Fade in: ", "",
			new BMessage(MSG_ITEM_FADE_IN));
		fade_out_control = new BTextControl(begin.frame, "Fade out", "Fade out: ", "",
			new BMessage(MSG_ITEM_FADE_OUT));
	}
	time_control = new BTextControl(time.frame, time.name, "Time: ", "", new BMessage(MSG_ITEM_TIME));
	duration_control = new BTextControl(duration.frame, duration.name, "Duration: ", "",
		new BMessage(MSG_ITEM_DURATION));
	get_menu_info(&menu_look);
	SetViewColor(menu_look.background_color);
	BFont font(be_plain_font);
	font.SetFlags(B_DISABLE_ANTIALIASING);
	font.SetSize(10);
	SetFont(&font);
	AddChild(ok_button);
	if (begin_control != nullptr)
		AddChild(begin_control);
	AddChild(time_control);
	AddChild(duration_control);
	if (volume_control != nullptr) {
		AddChild(volume_control);
		AddChild(volume_slider);
		AddChild(mute_box);
		AddChild(fade_in_control);
		AddChild(fade_out_control);
	}
	LayOut();
}

// Works in two passes: first it measures the widest label and the highest field, then it gives
// every row those measures. A clip panel has eight rows: time, begin, duration, volume, slider,
// fade in, fade out and mute. An effect panel has two.
void PopUpPanel::LayOut()
{
	// Each control as high as its font needs, whatever frame it was given.
	std::vector<BTextControl*> fields = {time_control};
	if (begin_control != nullptr)
		fields.push_back(begin_control);
	fields.push_back(duration_control);
	if (volume_control != nullptr)
		fields.push_back(volume_control);
	if (fade_in_control != nullptr) {
		fields.push_back(fade_in_control);
		fields.push_back(fade_out_control);
	}
	// The entries line up after the longest label.
	float divider = 0;
	for (BTextControl* control : fields)
		divider = std::max(divider, control->Divider());
	for (BTextControl* control : fields)
		control->SetDivider(divider);
	float fieldHeight = 0;
	for (BTextControl* control : fields) {
		float w, h;
		control->GetPreferredSize(&w, &h);
		fieldHeight = std::max(fieldHeight, h);
	}
	float okWidth, okHeight;
	ok_button->GetPreferredSize(&okWidth, &okHeight);
	// The volume slider takes the row under the volume's field, the mute
	// box a row after the fields.
	const int32 rows = int32(fields.size()) + (mute_box != nullptr ? 2 : 0);
	// The two extra rows must match the ones taken below for the slider and the mute box; with
	// fewer, layout.fields would be read past its end.
	panel_layout::layout layout = panel_layout::lay_out(rows, Bounds().Width(),
		fieldHeight, okWidth, okHeight);
	size_t row = 0;
	for (BTextControl* field : fields) {
		field->MoveTo(layout.fields[row].LeftTop());
		field->ResizeTo(layout.fields[row].Width(), layout.fields[row].Height());
		row++;
		if (field == volume_control && mute_box != nullptr) {
			// This second step of row keeps the fade fields from landing on the slider.
			const BRect& slid = layout.fields[row++];
			// The slider has no label in the divider's column, so it starts where the entries of
			// the fields do and is narrower by the same amount.
			volume_slider->MoveTo(slid.LeftTop() + BPoint(divider, 0));
			volume_slider->ResizeTo(slid.Width() - divider, slid.Height());
		}
	}
	if (mute_box != nullptr) {
		const BRect& last = layout.fields[row];
		mute_box->MoveTo(last.LeftTop() + BPoint(divider, 0));
		mute_box->ResizeTo(last.Width() - divider, last.Height());
	}
	ok_button->MoveTo(layout.ok.LeftTop());
	ok_button->ResizeTo(layout.ok.Width(), layout.ok.Height());
	// Only the height changes. PopUpWin::Adjust reads it from the panel's frame to size the
	// window.
	ResizeTo(Bounds().Width(), layout.bottom);
}

// Null while the panel is not attached, or when its window is not a PopUpWin.
const EventComposant* PopUpPanel::Item() const
{
	PopUpWin* window = dynamic_cast<PopUpWin*>(Window());
	return window != nullptr ? window->current_item : nullptr;
}

void PopUpPanel::ShowTime(BTextControl* control, bigtime_t time)
{
	// The text is plain microseconds, which parse_item_time reads back unchanged: 62500000 shows
	// as "62500000" with the tooltip "1:02.5".
	control->SetText(format_item_time(time).c_str());
	control->SetToolTip(format_minutes_seconds(time).c_str());
}

// With a null item the fields keep what they showed before.
void PopUpPanel::ShowTimes(const EventComposant* item)
{
	if (item == nullptr)
		return;
	ShowTime(time_control, item->start);
	if (begin_control != nullptr)
		ShowTime(begin_control, item->source_begin);
	ShowTime(duration_control, item->duration);
	ShowSound(item);
}

void PopUpPanel::ShowSound(const EventComposant* item)
{
	if (volume_control == nullptr || item == nullptr)
		return;
	// parse_volume accepts this form, with its space and percent sign, so the text can be sent
	// back as it stands.
	volume_control->SetText((std::to_string(clip_volume(item)) + " %").c_str());
	volume_slider->SetValue(clip_volume(item));
	mute_box->SetValue(item->mute ? B_CONTROL_ON : B_CONTROL_OFF);
	// Fades belong to sounds of the audio track. For other clips the two fields are disabled and
	// show 0, whatever the item holds.
	const bool sound = item->kind == KIND_AUDIO;
	fade_in_control->SetEnabled(sound);
	fade_out_control->SetEnabled(sound);
	ShowTime(fade_in_control, sound ? item->fade_in : 0);
	ShowTime(fade_out_control, sound ? item->fade_out : 0);
}

void PopUpPanel::AttachedToWindow()
{
	// Runs each time the panel is added to the window, so PopUpWin has to set current_item before
	// AddChild.
	ShowTimes(Item());
}

void PopUpPanel::Draw(BRect)
{
	// The item is looked up at each drawing and not kept, so the panel holds no pointer that could
	// outlive it. Without an item, only the prefix is drawn.
	const EventComposant* item = Item();
	const char* text = item != nullptr ? TitleText(item) : nullptr;
	// A sound on the audio track shows in the clip panel under its own name.
	std::string title = (item != nullptr && item->kind == KIND_AUDIO ? "Sound: " : fTitlePrefix)
		+ (text != nullptr ? text : "");
	SetHighColor(0, 0, 0);
	SetLowColor(ViewColor());
	DrawString(title.c_str(), BPoint(5, 15));
}

// The control named "End time" is the duration field: it is labelled "Duration: " and shows the
// item's length, not its end.
PopUpFiltre::PopUpFiltre(BRect frame)
	: PopUpPanel(frame, "Filter: ", {"begin time", BRect(5, 30, 170, 40)}, {nullptr, BRect()},
		  {"End time", BRect(5, 50, 170, 70)}, BRect(5, 80, 50, 90))
{
}

const char* PopUpFiltre::TitleText(const EventComposant* item) const
{
	return item->name;
}

PopUpTransition::PopUpTransition(BRect frame)
	: PopUpPanel(frame, "Transition: ", {"begin time", BRect(5, 30, 170, 40)}, {nullptr, BRect()},
		  {"End time", BRect(5, 50, 170, 70)}, BRect(5, 80, 50, 90))
{
}

const char* PopUpTransition::TitleText(const EventComposant* item) const
{
	return item->name;
}

PopUpVideo::PopUpVideo(BRect frame)
	: PopUpPanel(frame, "Video: ", {"time", BRect(5, 30, 170, 40)},
		  {"Begin time", BRect(5, 50, 170, 60)}, {"End time", BRect(5, 70, 170, 80)},
		  BRect(5, 90, 50, 100))
{
	// A clip's length is shown here but not typed. It can still change when a later in-point cuts
	// it, and PopUpWin::EditTime then refreshes this field.
	duration_control->SetEnabled(false);
}

const char* PopUpVideo::TitleText(const EventComposant* item) const
{
	return item->path;
}
