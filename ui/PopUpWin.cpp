/*
 * Shows the inspected item in one of three panels and turns what the user does there into changes
 * of that item. Adjust swaps the panel and, for filters and transitions, creates a media node
 * whose parameter web supplies an extra editor. Messages from the controls go through
 * MessageReceived to an edit method, which captures the item's state, alters the copy and passes
 * it to Request. Request hands it to the document if there is one, else applies it directly. After
 * a successful change the application is told; after a refusal the control shows the item's value
 * again.
 */
#include "ui/PopUpWin.h"

#include <algorithm>
#include <cstring>

#include "media/MediaDuration.h"
#include "model/EditDocument.h"
#include "model/EffectCatalogue.h"
#include "model/EventList.h"
#include "model/EventComposant.h"
#include "model/ItemState.h"
#include "model/MessageCodes.h"
#include "model/parameter_list.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/interface/Application.h"
#include "platform/interface/MediaTheme.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/Slider.h"
#include "platform/interface/TextControl.h"
#include "platform/kernel/OS.h"
#include "platform/media/MediaDefs.h"
#include "platform/media/MediaNode.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/ParameterWeb.h"
#include "render/VirtualRenderer.h"
#include "ui/ItemTime.h"

namespace {
constexpr float kClipWidth = 250, kClipHeight = 125;
constexpr float kEffectWidth = 175, kEffectHeight = 105;
constexpr float kLeft = 400, kTop = 400;
// A pause this long between two announced values ends a series of changes.
constexpr bigtime_t kSeriesPause = 1000000;

void post_to_app(uint32 what)
{
	// be_app is null when no application object exists.
	if (be_app != nullptr)
		be_app->PostMessage(what);
}
}  // namespace

// No panel is attached yet and the frame is empty; Adjust adds a panel and gives the window its
// size.
PopUpWin::PopUpWin()
	: BWindow(BRect(), "Info!", B_FLOATING_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
		  B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS),
	  filter_panel(new PopUpFiltre(BRect(0, 0, kEffectWidth, kEffectHeight))),
	  clip_panel(new PopUpVideo(BRect(0, 0, kClipWidth, kClipHeight))),
	  transition_panel(new PopUpTransition(BRect(0, 0, kEffectWidth, kEffectHeight))),
	  current_item(nullptr), parameter_view(nullptr), effect_node(nullptr), watching(false),
	  media_roster(BMediaRoster::Roster()), messenger(new BMessenger(this)), document(nullptr),
	  parameter_series(0), last_parameter_change(0)
{
}

PopUpWin::~PopUpWin()
{
	// Comes first because it may still need messenger to stop watching, and messenger is deleted
	// at the end.
	ReleaseEffectNode();
	// The panels that are not shown are not the window's to delete.
	for (BView* view : {static_cast<BView*>(filter_panel), static_cast<BView*>(clip_panel),
			 static_cast<BView*>(transition_panel), parameter_view}) {
		if (view != nullptr) {
			// Taken out before it is deleted, so that the window does not delete an attached view
			// a second time.
			RemoveChild(view);
			delete view;
		}
	}
	delete messenger;
}

void PopUpWin::ReleaseEffectNode()
{
	if (watching) {
		// Watching ends before the node is released, while effect_node can still be used. Both
		// steps check their own state, so calling this again does nothing.
		media_roster->StopWatching(*messenger);
		watching = false;
	}
	if (effect_node != nullptr) {
		media_roster->ReleaseNode(effect_node->Node());
		effect_node = nullptr;
	}
}

// Sets effect_node for filters and transitions only. For other kinds it stays as it was, so Adjust
// calls ReleaseEffectNode beforehand to make it null.
void PopUpWin::InstantiateNode()
{
	if (current_item == nullptr)
		return;
	media_node node;
	if (current_item->kind == KIND_FILTER)
		effect_node = make_filter_node(current_item->effect_type, &node);
	else if (current_item->kind == KIND_TRANSITION)
		effect_node = make_transition_node(current_item->effect_type, &node);
}

// Rebuilds the window from nothing, even for the item already shown; FollowEdit relies on this to
// refresh every field. A null item, or a kind without a panel, leaves the window empty at size 0.
// The old item is not read, so it may already be gone.
void PopUpWin::Adjust(EventComposant* item)
{
	ReleaseEffectNode();
	// Has to be set before a panel is added, since AddChild makes the panel fill its fields from
	// it.
	current_item = item;
	// Ending both series keeps changes to this item from sharing a merge key with earlier ones.
	parameter_series = 0;
	volume_series = 0;
	RemoveChild(clip_panel);
	RemoveChild(transition_panel);
	RemoveChild(filter_panel);
	if (parameter_view != nullptr) {
		RemoveChild(parameter_view);
		delete parameter_view;
		parameter_view = nullptr;
	}
	MoveTo(0, 0);
	ResizeTo(0, 0);
	if (item == nullptr)
		return;
	switch (item->kind) {
		case KIND_VIDEO1:
		case KIND_VIDEO2:
		case KIND_AUDIO:
			AddChild(clip_panel);
			MoveTo(kLeft, kTop);
			ResizeTo(kClipWidth, clip_panel->Frame().Height());
			return;
		case KIND_FILTER:
		case KIND_TRANSITION:
			break;
		default:
			return;
	}
	PopUpPanel* panel = item->kind == KIND_FILTER ? static_cast<PopUpPanel*>(filter_panel)
												  : static_cast<PopUpPanel*>(transition_panel);
	AddChild(panel);
	MoveTo(kLeft, kTop);
	ResizeTo(kEffectWidth, panel->Frame().Height());
	InstantiateNode();
	// Without a node the panel still works; only the parameter editor is left out.
	if (effect_node == nullptr)
		return;
	// The node starts from what the item holds, so the editor shows it and
	// the first change keeps the other values. These settings are not the
	// user's: they are made before watching starts, and the web is read
	// after the node has taken them.
	media_node node = effect_node->Node();
	VirtualRenderer::SetFilterParameters(node, item->parameters);
	BParameterWeb* web = nullptr;
	bool hasWeb = media_roster->GetParameterWebFor(node, &web) == B_OK && web != nullptr;
	BRect hint(0, 0, kEffectWidth, 0);
	BView* view = hasWeb ? BMediaTheme::ViewFor(web, &hint) : nullptr;
	media_roster->StartWatching(*messenger, node, B_MEDIA_NEW_PARAMETER_VALUE);
	watching = true;
	if (view == nullptr)
		return;
	parameter_view = view;
	// Callers such as Inspect already hold the lock. A window's lock nests, so this pair only adds
	// a level and takes it off again.
	Lock();
	float top = panel->Frame().bottom;
	view->MoveTo(0, top);
	view->ResizeTo(Bounds().Width(), view->Frame().Height());
	// The window grows by the editor's height, so the editor fits under the panel.
	ResizeBy(0, view->Frame().Height());
	AddChild(view);
	Unlock();
}

// A null item is ignored here; LetGo is the way to empty the window. The content is rebuilt under
// the lock before the window is shown.
void PopUpWin::Inspect(EventComposant* item)
{
	if (item == nullptr || !Lock())
		return;
	Adjust(item);
	Unlock();
	if (IsHidden())
		Show();
}

void PopUpWin::LetGo()
{
	if (!Lock())
		return;
	Adjust(nullptr);
	if (!IsHidden())
		Hide();
	Unlock();
}

void PopUpWin::FollowEdit(bool fromHistory)
{
	if (!Lock())
		return;
	// Only the address goes to HasItem: the item may no longer exist, so nothing may be read
	// through current_item before this test. LetGo locks again, which nests.
	if (current_item != nullptr && document != nullptr && !document->HasItem(current_item))
		LetGo();
	else if (current_item != nullptr && fromHistory)
		Adjust(current_item);
	Unlock();
}

// Needs a current item. Returns false when the change is refused, so callers can put the old value
// back in the control. Without a document no step is recorded and the name and key go unused, so
// item_state_fault is asked here before the state is applied.
bool PopUpWin::Request(const item_state& after, const char* stepName, int64 mergeKey)
{
	if (document != nullptr)
		return document->ChangeItem(current_item, after, stepName, mergeKey) == B_OK;
	if (!item_state_fault(after, current_item->effect_type).empty())
		return false;
	apply_item_state(current_item, after);
	return true;
}

PopUpPanel* PopUpWin::CurrentPanel() const
{
	for (PopUpPanel* panel : {static_cast<PopUpPanel*>(filter_panel),
			 static_cast<PopUpPanel*>(clip_panel), static_cast<PopUpPanel*>(transition_panel)}) {
		// Adjust attaches one panel at a time, so the one whose window is this is the one shown.
		if (panel->Window() == this)
			return panel;
	}
	return nullptr;
}

// Edits the member of item_state that `field` points to, so one method serves the start, in-point,
// length and fades. The caller makes sure there is a current item. Only the start may be negative.
void PopUpWin::EditTime(BMessage* message, bigtime_t item_state::*field, bool nonNegative,
	const char* stepName)
{
	void* source = nullptr;
	message->FindPointer("source", &source);
	PopUpPanel* panel = CurrentPanel();
	if (panel == nullptr || source == nullptr)
		return;
	BTextControl* control = nullptr;
	for (BTextControl* candidate : {panel->time_control, panel->begin_control, panel->duration_control,
			 panel->fade_in_control, panel->fade_out_control}) {
		// The message carries the sending control as a bare address. It is only compared, never
		// followed, and the cast to BView makes both sides addresses of the same base.
		if (candidate != nullptr && static_cast<BView*>(candidate) == source)
			control = candidate;
	}
	if (control == nullptr)
		return;
	item_state after = capture_item_state(current_item);
	bigtime_t value;
	// Not a time, a negative length or in-point, or an end past 64 bits:
	// the field shows the item's value again.
	bool typed = parse_item_time(control->Text(), &value) && (!nonNegative || value >= 0);
	const bool clip = item_has_file(current_item);
	if (typed && clip && (field == &item_state::source_begin || field == &item_state::duration)) {
		// A clip plays no further than its file: a later in-point cuts the
		// length; an in-point past the end, or a longer length, is refused.
		bigtime_t fileLength = ClipFileLength();
		typed = field == &item_state::source_begin
			? clip_length_after_begin(value, after.duration, fileLength, &after.duration)
			: clip_length_fits(after.source_begin, value, fileLength);
	}
	if (typed)
		after.*field = value;
	// Taken before Request changes the item, so that a length cut by a later in-point is noticed
	// below.
	bigtime_t length = current_item->duration;
	if (!typed || !Request(after, stepName)) {
		PopUpPanel::ShowTime(control, capture_item_state(current_item).*field);
		return;
	}
	if (current_item->duration != length && panel->duration_control != nullptr)
		PopUpPanel::ShowTime(panel->duration_control, current_item->duration);
	// Replaces what was typed by plain microseconds: "2.5s" becomes "2500000".
	PopUpPanel::ShowTime(control, value);
	post_to_app(MSG_ITEM_CHANGED);
}

// "Volume: " takes a whole percent from 0 to 200 ("%" may follow); anything
// else shows the clip's volume again.
void PopUpWin::EditVolume()
{
	PopUpPanel* panel = CurrentPanel();
	if (current_item == nullptr || panel == nullptr || panel->volume_control == nullptr
		|| !item_kind_has_file(current_item->kind))
		return;
	int32 percent = -1;
	if (!parse_volume(panel->volume_control->Text(), &percent)) {
		panel->ShowSound(current_item);
		return;
	}
	SetVolume(percent, 0);
}

void PopUpWin::SlideVolume(BMessage* message)
{
	PopUpPanel* panel = CurrentPanel();
	if (current_item == nullptr || panel == nullptr || panel->volume_slider == nullptr
		|| !item_kind_has_file(current_item->kind))
		return;
	// Opens a series at the first message of a drag; 0 means that none is open.
	if (volume_series == 0 && document != nullptr)
		volume_series = document->NewMergeKey();
	const int64 key = volume_series;
	bool moving = false;
	// The message at the end of a drag has no "moving" flag and closes the series. The key was
	// copied before, so this last change still belongs to the drag, while the next drag gets a new
	// key.
	if (message->FindBool("moving", &moving) != B_OK || !moving)
		volume_series = 0;
	SetVolume(panel->volume_slider->Value(), key);
}

// The callers have checked that there is an item and a panel. An unchanged percent makes no step,
// but the controls are refreshed in every case, which brings the field and the slider back
// together.
void PopUpWin::SetVolume(int32 percent, int64 mergeKey)
{
	PopUpPanel* panel = CurrentPanel();
	if (percent != clip_volume(current_item)) {
		item_state after = capture_item_state(current_item);
		// The item stores its volume as the difference from kDefaultVolume, not as the percent
		// shown.
		after.volume_change = percent - kDefaultVolume;
		if (Request(after, "Change Volume", mergeKey))
			post_to_app(MSG_ITEM_CHANGED);
	}
	panel->ShowSound(current_item);
}

void PopUpWin::EditMute()
{
	PopUpPanel* panel = CurrentPanel();
	if (current_item == nullptr || panel == nullptr || panel->mute_box == nullptr
		|| !item_kind_has_file(current_item->kind))
		return;
	const bool mute = panel->mute_box->Value() == B_CONTROL_ON;
	if (mute != current_item->mute) {
		item_state after = capture_item_state(current_item);
		after.mute = mute;
		if (Request(after, mute ? "Mute" : "Unmute"))
			post_to_app(MSG_ITEM_CHANGED);
		else
			panel->ShowSound(current_item);
	}
}

// Returns 0 when the length cannot be found. clip_length_after_begin and clip_length_fits take
// that as not known and then set no limit.
bigtime_t PopUpWin::ClipFileLength() const
{
	if (current_item == nullptr || current_item->path == nullptr)
		return 0;
	int64 length = 0;
	entry_ref ref(current_item->path);
	return MediaDuration(ref, &length) == B_OK ? length : 0;
}

void PopUpWin::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_ITEM_TIME:
			// EditTime reads current_item without a test, so the checks for null are made here.
			if (current_item != nullptr)
				EditTime(message, &item_state::start, false, "Change Time");
			break;
		case MSG_ITEM_BEGIN:
			if (current_item != nullptr && item_has_file(current_item))
				EditTime(message, &item_state::source_begin, true, "Change Begin");
			break;
		case MSG_ITEM_DURATION:
			if (current_item != nullptr)
				EditTime(message, &item_state::duration, true, "Change Duration");
			break;
		case MSG_ITEM_VOLUME:
			EditVolume();
			break;
		case MSG_ITEM_VOLUME_SLID:
			SlideVolume(message);
			break;
		case MSG_ITEM_FADE_IN:
		case MSG_ITEM_FADE_OUT:
			if (current_item != nullptr && current_item->kind == KIND_AUDIO)
				EditTime(message, message->what == MSG_ITEM_FADE_IN ? &item_state::fade_in
					: &item_state::fade_out, true, "Change Fade");
			break;
		case MSG_ITEM_MUTE:
			EditMute();
			break;
		case MSG_ITEM_OK:
			// current_item stays set while the window is hidden. The next Inspect goes through
			// Adjust and builds a new node.
			ReleaseEffectNode();
			if (!IsHidden())
				Hide();
			break;
		case B_MEDIA_NEW_PARAMETER_VALUE:
			HandleMediaMessage(message);
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

// The message serves only as a signal: the values are read again from the node's web and compared
// with the item's. One already queued when the node was released can still arrive, hence the test
// of effect_node.
void PopUpWin::HandleMediaMessage(BMessage*)
{
	if (effect_node == nullptr || current_item == nullptr || current_item->parameters == nullptr
		|| (current_item->kind != KIND_FILTER && current_item->kind != KIND_TRANSITION))
		return;
	BParameterWeb* web = nullptr;
	if (media_roster->GetParameterWebFor(effect_node->Node(), &web) != B_OK || web == nullptr)
		return;
	item_state after = capture_item_state(current_item);
	bool changed = false;
	BParameterGroup* group = web->GroupAt(0);
	for (int32 i = 0; group != nullptr && i < group->CountParameters(); i++) {
		BParameter* parameter = group->ParameterAt(i);
		uint8 value[4];
		size_t size = sizeof(value);
		bigtime_t when = 0;
		// Only the first group is read, and only values of 1 to 4 bytes; other parameters keep
		// what the item holds.
		if (parameter->GetValue(value, &size, &when) != B_OK || size == 0 || size > sizeof(value))
			continue;
		parameter_bytes announced{parameter->ID(), std::vector<uint8>(value, value + size)};
		auto stored = std::find_if(after.parameters.begin(), after.parameters.end(),
			[&](const parameter_bytes& p) { return p.id == announced.id; });
		if (stored == after.parameters.end()) {
			after.parameters.push_back(std::move(announced));
			changed = true;
		} else if (!(*stored == announced)) {
			*stored = std::move(announced);
			changed = true;
		}
	}
	delete web;
	// An announcement that repeats the stored values makes no step.
	if (!changed)
		return;
	int64 key = 0;
	if (document != nullptr) {
		bigtime_t now = system_time();
		// The pause counts from the last change, not from the start of the series. Changes at 0,
		// 0.4 and 0.9 s share a key; one at 2.1 s comes 1.2 s after the last and gets a new key.
		if (parameter_series == 0 || now - last_parameter_change > kSeriesPause)
			parameter_series = document->NewMergeKey();
		last_parameter_change = now;
		key = parameter_series;
	}
	if (Request(after, "Change Parameters", key))
		post_to_app(MSG_EDIT_CHANGED);
}
