#include "ui/TimeView.h"

#include <algorithm>
#include <cstring>

#include "media/MediaDuration.h"
#include "model/EditClipboard.h"
#include "model/EditHistory.h"
#include "model/EditOperations.h"
#include "model/ItemSetCommand.h"
#include "model/MessageCodes.h"
#include "model/ProjectFile.h"
#include "model/parameter_list.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/interface/Application.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/Slider.h"
#include "platform/interface/Window.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"
#include "ui/TimeControlView.h"
#include "ui/MessageTicker.h"
#include "ui/Playhead.h"
#include "ui/TimeWin.h"
#include "ui/TimelineGeometry.h"

using namespace timeline;

namespace {

constexpr rgb_color kBlack = {0, 0, 0, 255};
constexpr rgb_color kClipFill = {150, 150, 150, 255};
constexpr rgb_color kFilterFill = {32, 70, 157, 255};
constexpr rgb_color kTransitionFill = {0, 105, 4, 255};
constexpr rgb_color kSelectedFill = {150, 232, 173, 255};
constexpr rgb_color kLabel = {255, 255, 0, 255};
constexpr rgb_color kMissingLabel = {255, 0, 0, 255};
// The time before the movie starts.
constexpr rgb_color kBeforeMovie = {200, 200, 200, 255};
constexpr rgb_color kPlayhead = {220, 30, 30, 255};
constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr size_t kLabelWidthsKept = 20000;

BFont speed_tag_font()
{
	BFont font(be_plain_font);
	font.SetSize(kSpeedTagFontSize);
	font.SetFace(B_BOLD_FACE);
	return font;
}

rgb_color fill_of_kind(int32 kind)
{
	switch (kind) {
		case KIND_FILTER: return kFilterFill;
		case KIND_TRANSITION: return kTransitionFill;
		default: return kClipFill;
	}
}

bool is_clip(const EventComposant* item)
{
	return item->kind == KIND_VIDEO1 || item->kind == KIND_VIDEO2;
}

bool find_point(const BMessage* message, const char* name, BPoint* point)
{
	const void* data = nullptr;
	ssize_t size = 0;
	if (message->FindData(name, B_POINT_TYPE, &data, &size) != B_OK || size != 2 * sizeof(float))
		return false;
	float xy[2];
	std::memcpy(xy, data, sizeof(xy));
	*point = BPoint(xy[0], xy[1]);
	return true;
}

int32 find_int32(const BMessage* message, const char* name)
{
	int32 value = 0;
	message->FindInt32(name, &value);
	return value;
}

}  // namespace

TimeView::TimeView(BRect frame)
	: BView(frame, "TimeView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
	  hit(false), timeline_length(kMinimumLength), scale(kInitialScale),
	  middle_band(new BRect(0, kMiddleTop, frame.right, kMiddleBottom)),
	  video1_band(new BRect(0, kVideo1Top, frame.right, kVideo1Bottom)),
	  video2_band(new BRect(0, kVideo2Top, frame.right, kVideo2Bottom)),
	  event_list(new EventList), new_item(nullptr), shift_held(false), resizing(false),
	  moving(false), last_x(0), inspect_message(nullptr), history(new EditHistory(event_list)),
	  clipboard(new EditClipboard), playhead(0), has_playhead(false), scrubbing(false), snapping(true)
{
}

TimeView::~TimeView()
{
	playback_ticker.reset();
	for (int32 i = 0; i < event_list->CountItems(); i++)
		ProjectFile::DeleteItem(event_list->ItemAt(i));
	// The history frees the items its steps hold.
	delete history;
	delete clipboard;
	delete event_list;
	delete middle_band;
	delete video1_band;
	delete video2_band;
	delete inspect_message;
}

void TimeView::AttachedToWindow()
{
	FixupScrollBars();
	MakeFocus(true);
}

void TimeView::FrameResized(float, float)
{
	FixupScrollBars();
}

void TimeView::FixupScrollBars()
{
	BRect bounds = Bounds();
	float w = bounds.Width();
	float h = bounds.Height();
	float content = float(time_to_x(timeline_length, scale));
	if (BScrollBar* bar = ScrollBar(B_HORIZONTAL)) {
		bar->SetProportion(content > 0 ? std::min(1.0f, w / content) : 1.0f);
		bar->SetRange(0, std::max(content - w, 0.0f));
		bar->SetSteps(w * 0.125f, w / 1.2f);
	}
	if (BScrollBar* bar = ScrollBar(B_VERTICAL)) {
		bar->SetProportion(std::min(1.0f, h / kContentHeight));
		bar->SetRange(0, std::max(kContentHeight - h, 0.0f));
		bar->SetSteps(h * 0.125f, h * 0.5f);
	}
}

void TimeView::UpdateLength()
{
	bigtime_t wanted = length_for_items(event_list);
	if (wanted == timeline_length)
		return;
	timeline_length = wanted;
	FixupScrollBars();
}

void TimeView::Rescale()
{
	TimeWin* window = dynamic_cast<TimeWin*>(Window());
	if (window == nullptr || window->control_view == nullptr)
		return;
	scale = scale_for_slider(window->control_view->slider->Value());
	// The content must stay scrollable to its end at the new scale.
	FixupScrollBars();
	Invalidate();
}

void TimeView::ZoomTo(double newScale, float anchorX)
{
	newScale = std::clamp(newScale, kMinScale, kMaxScale);
	if (newScale == scale)
		return;
	BRect bounds = Bounds();
	float scroll = scroll_for_zoom(bounds.left, anchorX, scale, newScale);
	scale = newScale;
	if (TimeWin* window = dynamic_cast<TimeWin*>(Window()))
		if (window->control_view != nullptr)
			window->control_view->slider->SetValue(slider_for_scale(newScale));
	FixupScrollBars();
	if (BScrollBar* bar = ScrollBar(B_HORIZONTAL)) {
		float low, high;
		bar->GetRange(&low, &high);
		bar->SetValue(std::clamp(scroll, low, high));
	} else {
		ScrollTo(scroll, bounds.top);
	}
	Invalidate();
}

void TimeView::Draw(BRect updateRect)
{
	SetHighColor(kBlack);

	// Ruler: long ticks under the labels, short ones between, steps that suit the zoom.
	ruler_steps steps = ruler_steps_for(scale);
	// Labels centred on a tick outside the update may reach into it.
	const float reach = kRulerLabelGap;
	bigtime_t first = std::max<bigtime_t>(0, x_to_time(updateRect.left - reach, scale));
	first -= first % steps.tick;
	bigtime_t last = x_to_time(updateRect.right + reach, scale);
	BeginLineArray(int32(std::min<bigtime_t>((last - first) / steps.tick + 2, 100000)));
	for (bigtime_t t = first; t <= last; t += steps.tick) {
		float x = float(time_to_x(t, scale));
		AddLine(BPoint(x, 0), BPoint(x, t % steps.label == 0 ? 10 : 5), HighColor());
	}
	EndLineArray();
	for (bigtime_t t = first - first % steps.label; t <= last; t += steps.label) {
		std::string text = ruler_label(t, steps.label);
		float x = float(time_to_x(t, scale));
		// Centred on its tick; the first one starts at the edge rather than half outside.
		DrawString(text.c_str(), BPoint(std::max(0.0f, x - StringWidth(text.c_str()) / 2), 20));
	}

	// Before the first item nothing is rendered: the movie starts there.
	bigtime_t start = movie_start(event_list);
	if (start > 0) {
		BRect before(0, kRulerBottom, float(time_to_x(start, scale)) - 1, kContentHeight);
		before = before & updateRect;
		if (before.IsValid()) {
			SetHighColor(kBeforeMovie);
			FillRect(before);
			SetHighColor(kBlack);
		}
	}
	for (float y : kBandLines)
		StrokeLine(BPoint(updateRect.left, y), BPoint(updateRect.right, y));

	if (event_list->CountItems() > 0) {
		SetLabelFont();
		rgb_color high = HighColor();
		for (int32 i = 0; i < event_list->CountItems(); i++) {
			const EventComposant* item = event_list->ItemAt(i);
			if (item != nullptr && NeedsDrawing(*item, updateRect)) {
				DrawItem(item);
				SetHighColor(high);
			}
		}
	}

	// Where items lie over each other, hatching shows the one underneath.
	SetHighColor(kBlack);
	for (BRect shared : band_overlaps(event_list, scale)) {
		if (!shared.Intersects(updateRect))
			continue;
		for (const auto& line : hatch_lines(shared, 6))
			StrokeLine(line.first, line.second);
	}

	DrawPlayhead(updateRect);

	if (length_for_items(event_list) != timeline_length && Window() != nullptr) {
		BMessage grow(MSG_TIMELINE_GROW);
		Window()->PostMessage(&grow, this);
	}
}

BRect TimeView::PlayheadArea() const
{
	float x = float(time_to_x(playhead, scale));
	float tag = IsPlaying() ? speed_tag_font().StringWidth(speed_label(PlaybackSpeed()).c_str()) : -1;
	return playhead_area(x, tag, std::max(Bounds().bottom, kContentHeight));
}

void TimeView::DrawPlayhead(BRect updateRect)
{
	if (!has_playhead || !PlayheadArea().Intersects(updateRect))
		return;
	rgb_color high = HighColor();
	float x = float(time_to_x(playhead, scale));
	SetHighColor(kPlayhead);
	StrokeLine(BPoint(x, 0), BPoint(x, std::max(Bounds().bottom, kContentHeight)));
	FillRect(playhead_head(x));
	if (IsPlaying()) {
		// The speed in a tag beside the head, so a user sees how it plays.
		BFont font = speed_tag_font();
		std::string label = speed_label(PlaybackSpeed());
		BRect tag = speed_tag_rect(x, font.StringWidth(label.c_str()));
		FillRect(tag);
		BFont old;
		GetFont(&old);
		SetFont(&font);
		SetHighColor(kWhite);
		DrawString(label.c_str(), speed_tag_pen(tag));
		SetFont(&old);
	}
	SetHighColor(high);
}

void TimeView::SetLabelFont()
{
	BFont font;
	GetFont(&font);
	font.SetSize(10);
	font.SetFlags(B_DISABLE_ANTIALIASING);
	font.SetEncoding(B_UNICODE_UTF8);
	font.SetFace(B_REGULAR_FACE);
	font.SetSpacing(B_CHAR_SPACING);
	SetFont(&font);
}

std::string TimeView::Label(const EventComposant& item) const
{
	std::string label = item_label(item);
	return IsMissing(&item) ? "missing: " + label : label;
}

// Items far from the update are skipped without measuring their labels;
// only those whose label might reach into it are measured.
bool TimeView::NeedsDrawing(const EventComposant& item, BRect updateRect) const
{
	BRect rect = item_rect(item, scale);
	if (item_touches(rect, 0, updateRect))
		return true;
	BFont font;
	GetFont(&font);
	if (!item_touches(rect, label_width_bound(item_label_bytes_bound(item), font.Size()), updateRect))
		return false;
	return item_touches(rect, LabelWidth(Label(item)), updateRect);
}

float TimeView::LabelWidth(const std::string& label) const
{
	auto known = label_widths.find(label);
	if (known != label_widths.end())
		return known->second;
	// Labels come and go with every move and resize: forget them now and then.
	if (label_widths.size() >= kLabelWidthsKept)
		label_widths.clear();
	float width = StringWidth(label.c_str());
	label_widths.emplace(label, width);
	return width;
}

void TimeView::DrawItem(const EventComposant* item)
{
	if (item == nullptr)
		return;
	BRect rect = item_rect(*item, scale);
	SetHighColor(item->selected ? kSelectedFill : fill_of_kind(item->kind));
	FillRect(rect);
	SetHighColor(kBlack);
	StrokeRect(rect);

	bool missingFile = IsMissing(item);
	std::string label = Label(*item);
	float width = LabelWidth(label);
	float center = (rect.left + rect.right) / 2;
	BFont font;
	GetFont(&font);
	float baseline = (rect.top + rect.bottom) / 2 + font.Size() / 2;
	SetHighColor(missingFile ? kMissingLabel : item->selected ? kBlack : kLabel);
	DrawString(label.c_str(), BPoint(center - width / 2, baseline));
}

uint32 TimeView::CurrentModifiers() const
{
	int32 mods = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr
		&& Window()->CurrentMessage()->FindInt32("modifiers", &mods) == B_OK)
		return uint32(mods);
	return modifiers();
}

void TimeView::MouseDown(BPoint where)
{
	FinishGesture();
	// The ruler holds no item: a press there moves the playhead and leaves
	// the selection alone.
	if (where.y < kRulerBottom) {
		scrubbing = true;
		hit = true;
		SetPlayhead(x_to_time(where.x, scale));
		return;
	}
	last_x = where.x;
	shift_held = (CurrentModifiers() & B_SHIFT_KEY) != 0;
	hit = false;
	resizing = false;
	moving = false;
	int32 clicks = 1;
	int32 buttons = B_PRIMARY_MOUSE_BUTTON;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr) {
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
		Window()->CurrentMessage()->FindInt32("buttons", &buttons);
	}
	if ((buttons & B_SECONDARY_MOUSE_BUTTON) != 0 && !(buttons & B_PRIMARY_MOUSE_BUTTON)) {
		ItemMenu(where);
		return;
	}

	// Of items over each other, one is picked: the top one, then on each
	// click the next one under it. A double click opens the one the first
	// click picked.
	std::vector<int32> hits;
	std::vector<bool> selected;
	for (int32 i = 0; i < event_list->CountItems(); i++) {
		if (item_hit(*event_list->ItemAt(i), scale, where)) {
			hits.push_back(i);
			selected.push_back(event_list->ItemAt(i)->selected);
		}
	}
	int32 picked = -1;
	if (clicks == 1) {
		picked = pick_under_click(hits, selected);
	} else if (!hits.empty()) {
		picked = hits.back();
		for (size_t i = 0; i < hits.size(); i++)
			if (selected[i])
				picked = hits[i];
	}
	EventComposant* item = picked >= 0 ? event_list->ItemAt(picked) : nullptr;
	if (item != nullptr) {
		hit = true;
		if (clicks == 1) {
			if (in_resize_zone(*item, scale, where.x))
				resizing = true;
			else
				moving = true;
		} else if (clicks == 2) {
			BMessage* message = new BMessage(MSG_INSPECT_ITEM);
			message->AddPointer("Composant", item);
			delete inspect_message;
			inspect_message = message;
			if (be_app != nullptr)
				be_app->PostMessage(message);
		}
	}
	if (!shift_held)
		for (int32 i = 0; i < event_list->CountItems(); i++)
			event_list->ItemAt(i)->selected = false;
	if (item != nullptr && (clicks == 1 || clicks == 2))
		item->selected = true;
	Invalidate();

	gesture.clear();
	std::vector<EventComposant*> chosen;
	if (resizing || moving)
		for (int32 i = 0; i < event_list->CountItems(); i++) {
			EventComposant* item = event_list->ItemAt(i);
			if (item->selected) {
				gesture.push_back({item, item->start, item->duration});
				chosen.push_back(item);
			}
		}
	gesture_changes = ItemChangeRecorder(chosen);
}

void TimeView::ItemMenu(BPoint where)
{
	// The item under the pointer joins the selection, picked as a click picks.
	std::vector<int32> hits;
	std::vector<bool> selected;
	for (int32 i = 0; i < event_list->CountItems(); i++) {
		if (item_hit(*event_list->ItemAt(i), scale, where)) {
			hits.push_back(i);
			selected.push_back(event_list->ItemAt(i)->selected);
		}
	}
	if (hits.empty())
		return;
	// The release keeps the selection.
	hit = true;
	int32 picked = hits.back();
	for (size_t i = 0; i < hits.size(); i++)
		if (selected[i])
			picked = hits[i];
	EventComposant* item = event_list->ItemAt(picked);
	if (!item->selected) {
		for (int32 i = 0; i < event_list->CountItems(); i++)
			event_list->ItemAt(i)->selected = false;
		item->selected = true;
		Invalidate();
	}
	BPopUpMenu menu("item", false, false);
	const struct {
		const char* label;
		uint32 what;
	} rows[] = {
		{"Copy", MSG_COPY}, {"Cut", MSG_CUT}, {"Delete", MSG_DELETE_SELECTED},
		{"Split", MSG_SPLIT_AT}, {nullptr, 0}, {"Inspector", MSG_INSPECT_ITEM},
	};
	for (const auto& row : rows) {
		if (row.label == nullptr) {
			menu.AddSeparatorItem();
			continue;
		}
		BMessage* message = new BMessage(row.what);
		if (row.what == MSG_INSPECT_ITEM)
			message->AddPointer("Composant", item);
		if (row.what == MSG_SPLIT_AT)
			message->AddInt64("time", x_to_time(where.x, scale));
		BMenuItem* entry = new BMenuItem(row.label, message);
		if (row.what == MSG_INSPECT_ITEM)
			entry->SetTarget(be_app);
		else
			entry->SetTarget(this);
		menu.AddItem(entry);
	}
	BPoint screen = where;
	ConvertToScreen(&screen);
	menu.Go(screen, true);
}

void TimeView::ApplyMotion(float dx, bool snap)
{
	for (gesture_item& g : gesture) {
		if (resizing && (g.duration > 0 || dx > 0))
			g.duration = std::max<bigtime_t>(0, add_motion(g.duration, dx, scale));
		if (moving && (g.start >= 0 || dx > 0))
			g.start = add_motion(g.start, dx, scale);
	}

	// One shift for the whole gesture, so the selected items keep their spacing.
	bigtime_t shift = 0;
	if (snap && resizing != moving) {
		std::vector<bigtime_t> edges;
		for (const gesture_item& g : gesture) {
			if (moving)
				edges.push_back(g.start);
			edges.push_back(g.start + g.duration);
		}
		std::vector<bigtime_t> fixed{0};
		for (int32 i = 0; i < event_list->CountItems(); i++) {
			const EventComposant* item = event_list->ItemAt(i);
			if (item->selected)
				continue;
			fixed.push_back(item->start);
			fixed.push_back(item->start + item->duration);
		}
		snap_shift(edges, fixed, scale, &shift);
	}
	for (gesture_item& g : gesture) {
		if (moving)
			g.item->start = g.start + (resizing ? 0 : shift);
		if (resizing)
			g.item->duration = std::max<bigtime_t>(0, g.duration + (moving ? 0 : shift));
	}
	Invalidate();
}

void TimeView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (scrubbing) {
		SetPlayhead(x_to_time(where.x, scale));
		return;
	}
	if ((resizing || moving) && where.x != last_x)
		ApplyMotion(where.x - last_x, snapping && (CurrentModifiers() & B_OPTION_KEY) == 0);
	last_x = where.x;
	if (dragMessage != nullptr)
		DragFeedback(where, transit, dragMessage);
}

void TimeView::DragFeedback(BPoint where, uint32 transit, const BMessage* drag)
{
	uint32 what = drag->what;
	if (what != MSG_RUSH_DROP && what != MSG_FX_DROP && what != MSG_TRANSITION_DROP)
		return;
	if (transit == B_EXITED_VIEW) {
		Invalidate();
		return;
	}
	rgb_color high = HighColor();
	BRect* target = nullptr;
	if (what == MSG_RUSH_DROP) {
		if (video1_band->Contains(where))
			target = video1_band;
		else if (video2_band->Contains(where))
			target = video2_band;
	} else if (middle_band->Contains(where)) {
		target = middle_band;
	}
	if (target == nullptr) {
		Invalidate();
		return;
	}
	SetHighColor(what == MSG_RUSH_DROP ? kClipFill : kFilterFill);
	FillRect(*target);
	SetHighColor(high);
}

void TimeView::MouseUp(BPoint)
{
	if (!hit) {
		for (int32 i = 0; i < event_list->CountItems(); i++)
			event_list->ItemAt(i)->selected = false;
		Invalidate();
	}
	hit = false;
	scrubbing = false;
	FinishGesture();
}

void TimeView::FinishGesture()
{
	if (!gesture_changes.IsRecording()) {
		resizing = moving = false;
		gesture.clear();
		return;
	}
	const char* name = moving && resizing ? "Move and Resize" : moving ? "Move" : "Resize";
	std::unique_ptr<ChangeItemsCommand> command = gesture_changes.Finish(name);
	resizing = moving = false;
	gesture.clear();
	if (command == nullptr)
		return;
	history->Record(std::move(command));
	UpdateLength();
	EditChanged();
}

void TimeView::MouseWheel(BPoint where, float, float deltaY)
{
	if ((CurrentModifiers() & B_COMMAND_KEY) == 0 || deltaY == 0)
		return;
	ZoomTo(scale_for_wheel(scale, deltaY), where.x);
}

void TimeView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes < 1)
		return;
	const uint32 mods = CurrentModifiers();
	const uint8 key = uint8(bytes[0]);
	if (key == B_DELETE) {
		FinishGesture();
		Perform(make_remove_selected(event_list, "Delete"));
		return;
	}
	if ((mods & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) != 0)
		return;
	if (key == 's' || key == 'S') {
		Split();
		return;
	}
	if (key == ' ') {
		TogglePlayback();
		return;
	}
	switch (key) {
		case 'j': case 'J': Shuttle(-1); return;
		case 'k': case 'K': Shuttle(0); return;
		case 'l': case 'L': Shuttle(1); return;
		default: break;
	}
	if (key == '\\') {
		ZoomToFit();
		return;
	}
	bigtime_t to;
	if (playhead_for_key(key, (mods & B_SHIFT_KEY) != 0, playhead, event_list, &to)) {
		SetPlayhead(to);
		ShowPlayhead();
	}
}

void TimeView::ZoomToFit()
{
	BRect bounds = Bounds();
	ZoomTo(fit_scale(edit_end(event_list), bounds.Width()), 0);
	ScrollToX(0);
}

void TimeView::ShowPlayhead()
{
	BRect bounds = Bounds();
	float x = float(time_to_x(playhead, scale));
	float content = float(time_to_x(timeline_length, scale));
	ScrollToX(scroll_to_show(bounds.left, bounds.Width(), x, std::max(0.0f, content - bounds.Width())));
}

void TimeView::ScrollToX(float x)
{
	if (BScrollBar* bar = ScrollBar(B_HORIZONTAL)) {
		float low, high;
		bar->GetRange(&low, &high);
		bar->SetValue(std::clamp(x, low, high));
	} else {
		ScrollTo(x, Bounds().top);
	}
}

void TimeView::Perform(std::unique_ptr<EditCommand> command)
{
	if (command == nullptr)
		return;
	history->Do(std::move(command));
	if (new_item != nullptr && !event_list->HasItem(new_item))
		new_item = nullptr;
	Invalidate();
	UpdateLength();
	EditChanged();
}

void TimeView::StepHistory(bool undo)
{
	FinishGesture();
	if (!(undo ? history->Undo() : history->Redo()))
		return;
	if (new_item != nullptr && !event_list->HasItem(new_item))
		new_item = nullptr;
	Invalidate();
	UpdateLength();
	EditChanged(true);
}

void TimeView::Copy()
{
	clipboard->CopySelected(event_list);
}

void TimeView::Cut()
{
	FinishGesture();
	if (clipboard->CopySelected(event_list))
		Perform(make_remove_selected(event_list, "Cut"));
}

void TimeView::Paste()
{
	FinishGesture();
	if (clipboard->IsEmpty())
		return;
	// The copies come in selected, alone, at the playhead or else after the
	// last item.
	for (int32 i = 0; i < event_list->CountItems(); i++)
		event_list->ItemAt(i)->selected = false;
	Perform(clipboard->PasteAt(has_playhead ? playhead : edit_end(event_list)));
}

void TimeView::Split()
{
	FinishGesture();
	if (has_playhead)
		Perform(make_split(event_list, playhead));
}

void TimeView::SetPlayhead(bigtime_t time)
{
	time = std::clamp<bigtime_t>(time, 0, timeline_length);
	if (has_playhead && time == playhead)
		return;
	// Only the strips of the old and the new playhead are drawn again.
	if (has_playhead)
		Invalidate(PlayheadArea());
	playhead = time;
	has_playhead = true;
	Invalidate(PlayheadArea());
	AnnouncePlayhead();
}

// The preview reads the playhead and the speed: it hears of both.
void TimeView::AnnouncePlayhead()
{
	if (be_app == nullptr)
		return;
	BMessage moved(MSG_PLAYHEAD_MOVED);
	moved.AddInt64("time", playhead);
	moved.AddDouble("speed", PlaybackSpeed());
	be_app->PostMessage(&moved);
}

void TimeView::TogglePlayback()
{
	Play(IsPlaying() ? 0.0 : 1.0);
}

void TimeView::Shuttle(int direction)
{
	Play(direction == 0 ? 0.0 : shuttle_speed(PlaybackSpeed(), direction));
}

// One tick per output frame; the clock decides where the playhead is, so
// a tick that comes late moves it further.
void TimeView::Play(double speed)
{
	if (speed == 0) {
		StopPlayback();
		return;
	}
	if (IsPlaying()) {
		Invalidate(PlayheadArea());
		playback.SetSpeed(speed, system_time());
		Invalidate(PlayheadArea());
		AnnouncePlayhead();
		return;
	}
	bigtime_t end = edit_end(event_list);
	bigtime_t from = has_playhead ? playhead : 0;
	if (speed > 0) {
		// Forwards from the end starts over from the start.
		if (from >= end)
			from = 0;
		if (end <= 0)
			return;
	} else if (from <= 0) {
		// Backwards from the start: nothing to play.
		return;
	}
	playback.Start(from, end, system_time(), speed);
	bool stays = has_playhead && playhead == from;
	if (has_playhead)
		Invalidate(PlayheadArea());
	SetPlayhead(from);
	if (stays)
		AnnouncePlayhead();
	playback_ticker = std::make_unique<MessageTicker>(BMessenger(this), MSG_PLAYBACK_TICK,
		static_cast<bigtime_t>(1000000 / 29.97));
}

void TimeView::StopPlayback()
{
	if (!IsPlaying())
		return;
	Invalidate(PlayheadArea());
	playback.Stop();
	playback_ticker.reset();
	if (has_playhead)
		AnnouncePlayhead();
}

void TimeView::PlaybackTick()
{
	if (!playback.Playing())
		return;
	bigtime_t now = system_time();
	SetPlayhead(playback.TimeAt(now));
	FollowPlayhead();
	if (playback.Ended(now))
		StopPlayback();
}

// While playing, the view pages on so that the playhead stays in sight.
void TimeView::FollowPlayhead()
{
	BScrollBar* bar = ScrollBar(B_HORIZONTAL);
	if (bar == nullptr)
		return;
	BRect bounds = Bounds();
	float low, high;
	bar->GetRange(&low, &high);
	float x = float(time_to_x(playhead, scale));
	float scroll = scroll_to_follow(bounds.left, bounds.Width() + 1, x, high);
	if (scroll != bounds.left)
		bar->SetValue(scroll);
}

void TimeView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_PLAYBACK_TICK:
			PlaybackTick();
			return;
		case MSG_RUSH_DROP:
		case MSG_FX_DROP:
		case MSG_TRANSITION_DROP:
			if (message->WasDropped())
				Drop(message);
			break;
		case B_SIMPLE_DATA:
			// Files from the file manager: imported, and placed where they fell.
			if (message->WasDropped())
				DropFiles(message);
			break;
		case MSG_TIMELINE_GROW:
			UpdateLength();
			break;
		case MSG_UNDO:
		case MSG_REDO:
			StepHistory(message->what == MSG_UNDO);
			break;
		case MSG_COPY:
			Copy();
			break;
		case MSG_CUT:
			Cut();
			break;
		case MSG_PASTE:
			Paste();
			break;
		case MSG_ZOOM_TO_FIT:
			ZoomToFit();
			break;
		case MSG_DELETE_SELECTED:
			FinishGesture();
			Perform(make_remove_selected(event_list, "Delete"));
			break;
		case MSG_SPLIT_AT: {
			// Where the menu was opened.
			bigtime_t time = 0;
			if (message->FindInt64("time", &time) == B_OK)
				SetPlayhead(time);
			Split();
			break;
		}
		case MSG_TOGGLE_PLAYBACK:
			TogglePlayback();
			break;
		case MSG_SPLIT:
			Split();
			break;
		default:
			BView::MessageReceived(message);
			break;
	}
}

void TimeView::Drop(BMessage* message)
{
	BPoint where;
	if (!find_point(message, "_drop_point_", &where))
		return;
	where = ConvertFromScreen(where);

	// A drop without its "ref" names nothing to place.
	std::string path;
	const char* name = nullptr;
	if (message->what == MSG_RUSH_DROP) {
		entry_ref ref;
		BPath resolved;
		if (message->FindRef("ref", &ref) != B_OK || BEntry(&ref, false).GetPath(&resolved) != B_OK
			|| resolved.Path() == nullptr)
			return;
		path = resolved.Path();
	} else if (message->FindString("ref", &name) != B_OK || name == nullptr) {
		return;
	}

	EventComposant* item = new EventComposant;
	std::memset(static_cast<void*>(item), 0, sizeof(*item));
	new_item = item;
	item->selected = false;
	item->start = x_to_time(where.x, scale);
	switch (message->what) {
		case MSG_RUSH_DROP: {
			item->kind = clip_kind_for_drop(where.y);
			item->source_begin = 0;
			int64 length = 0;
			if (message->FindInt64("film_length", &length) == B_OK)
				item->duration = length;
			else
				item->duration = int64(find_int32(message, "film_width"));
			item->path = strdup(path.c_str());
			break;
		}
		case MSG_FX_DROP:
		case MSG_TRANSITION_DROP: {
			bool filter = message->what == MSG_FX_DROP;
			item->kind = filter ? KIND_FILTER : KIND_TRANSITION;
			item->duration = int64(find_int32(message, filter ? "filter_width" : "transition_width"));
			item->effect_type = find_int32(message, filter ? "filter_type" : "transition_type");
			item->name = strdup(name);
			item->parameters = new parameter_list;
			break;
		}
	}
	FinishGesture();
	Perform(std::make_unique<AddItemsCommand>("Drop", std::vector<EventComposant*>{item}));
}

void TimeView::DropFiles(BMessage* message)
{
	BPoint where;
	if (!find_point(message, "_drop_point_", &where))
		return;
	where = ConvertFromScreen(where);
	// One after another from the drop point, on the track under it; what
	// is no movie is left to the clip bin's import to refuse.
	std::vector<EventComposant*> placed;
	bigtime_t start = std::max<bigtime_t>(0, x_to_time(where.x, scale));
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		int64 length = 0;
		BPath resolved;
		if (BEntry(&ref, true).GetPath(&resolved) != B_OK || resolved.Path() == nullptr
			|| MediaDuration(ref, &length) != B_OK || length <= 0)
			continue;
		EventComposant* item = new EventComposant;
		std::memset(static_cast<void*>(item), 0, sizeof(*item));
		item->kind = clip_kind_for_drop(where.y);
		item->start = start;
		item->duration = length;
		item->path = strdup(resolved.Path());
		placed.push_back(item);
		start += length;
	}
	BMessage import(*message);
	import.what = MSG_IMPORT_FILES;
	if (be_app != nullptr)
		be_app->PostMessage(&import);
	if (placed.empty())
		return;
	FinishGesture();
	for (int32 i = 0; i < event_list->CountItems(); i++)
		event_list->ItemAt(i)->selected = false;
	new_item = placed.back();
	Perform(std::make_unique<AddItemsCommand>("Drop", placed));
}

void TimeView::ReplaceItems(EventList* items)
{
	for (int32 i = 0; i < event_list->CountItems(); i++)
		ProjectFile::DeleteItem(event_list->ItemAt(i));
	delete event_list;
	event_list = items != nullptr ? items : new EventList;
	// By path, so that pasted copies and split parts of such a clip show it too.
	missing.clear();
	for (int32 i = 0; i < event_list->CountItems(); i++) {
		const EventComposant* item = event_list->ItemAt(i);
		if (item != nullptr && is_clip(item) && item->path != nullptr && !BEntry(item->path).Exists())
			missing.insert(item->path);
	}
	// Playback of the old edit ends with it.
	StopPlayback();
	new_item = nullptr;
	gesture.clear();
	gesture_changes = ItemChangeRecorder();
	hit = resizing = moving = scrubbing = false;
	// A new edit: nothing of the old one can be undone.
	history->SetList(event_list);
	playhead = 0;
	has_playhead = false;
	UpdateLength();
	Invalidate();
}

bool TimeView::IsMissing(const EventComposant* item) const
{
	if (item == nullptr || !is_clip(item))
		return false;
	return item->path == nullptr || missing.count(item->path) != 0;
}

void TimeView::EditChanged(bool fromHistory)
{
	if (be_app == nullptr)
		return;
	BMessage message(MSG_EDIT_CHANGED);
	message.AddBool("history", fromHistory);
	be_app->PostMessage(&message);
}
