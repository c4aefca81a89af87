/*
 * Turns mouse, keys, drops and messages into requests to the edit document, and draws its items
 * under the playhead. An edit takes two paths back: the document's observer calls DocumentChanged,
 * which redraws, refits the length and informs the player, while EditChanged tells the
 * application. Most handlers that edit close a running gesture with FinishGesture first, so that
 * its step stays apart from theirs. Scale, playhead and length are kept here and shared with the
 * zoom and player helpers.
 */
#include "ui/TimeView.h"

#include <algorithm>
#include <cstring>

#include "model/EditOperations.h"
#include "model/EventListCopy.h"
#include "media/PeakCache.h"
#include "model/MessageCodes.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/interface/Application.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/Slider.h"
#include "platform/interface/Window.h"
#include "ui/TimeControlView.h"
#include "ui/Playhead.h"
#include "ui/TimeWin.h"
#include "ui/TimelineDrop.h"
#include "ui/TimelineItemMenu.h"
#include "ui/TimelineGeometry.h"

using namespace timeline;

TimeView::TimeView(BRect frame, std::shared_ptr<EditDocument> shown)
	: BView(frame, "TimeView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
	  hit(false), timeline_length(kMinimumLength), scale(kInitialScale),
	  middle_band(new BRect(0, kMiddleTop, frame.right, kMiddleBottom)),
	  video1_band(new BRect(0, kVideo1Top, frame.right, kVideo1Bottom)),
	  video2_band(new BRect(0, kVideo2Top, frame.right, kVideo2Bottom)),
	  new_item(nullptr), last_x(0), inspect_message(nullptr), playhead(0), has_playhead(false),
	  document(shown != nullptr ? std::move(shown) : std::make_shared<EditDocument>()),
	  player(*this), scrubbing(false), snapping(true)
{
	observer = document->AddObserver([this](int64, bool) { DocumentChanged(); });
}

TimeView::~TimeView()
{
	// The player stops while the view is still whole. The observer holds `this`, and the shared
	// document may outlive the view, so it must be removed here.
	player.Stop();
	document->RemoveObserver(observer);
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

void TimeView::UpdateLength()
{
	// The length is taken whether it grew or shrank. SetPlayhead uses it as its upper limit, so it
	// has to follow the items.
	bigtime_t wanted = length_for_items(Items());
	if (wanted == timeline_length)
		return;
	timeline_length = wanted;
	FixupScrollBars();
}

void TimeView::Draw(BRect updateRect)
{
	// The order is the stacking: the playhead comes last and so lies over the items and the lit
	// band.
	painter.Ruler(updateRect, scale, movie_start(Items()));
	painter.Items(Items(), updateRect, scale,
		[this](const EventComposant* item) { return IsMissing(item); },
		[this](const EventComposant* item) { return Peaks(item); });
	if (drop_band.Intersects(updateRect))
		painter.DropBand(drop_band, drop_band.top != kMiddleTop);
	if (has_playhead && PlayheadArea().Intersects(updateRect))
		painter.Playhead(float(time_to_x(playhead, scale)), PlayheadBottom(), PlaybackSpeed());

	// Drawing does not refit the scroll bars itself: the message brings UpdateLength back once
	// this draw is over.
	if (length_for_items(Items()) != timeline_length && Window() != nullptr) {
		BMessage grow(MSG_TIMELINE_GROW);
		Window()->PostMessage(&grow, this);
	}
}

void TimeView::SetPeakCache(std::shared_ptr<PeakCache> cache)
{
	peak_cache = std::move(cache);
	Invalidate();
}

std::shared_ptr<const SoundPeaks> TimeView::Peaks(const EventComposant* item)
{
	if (peak_cache == nullptr || item->path == nullptr)
		return nullptr;
	// The worker never touches the view: it tells the window, which draws
	// again. A clip without sound or unreadable has nothing to draw.
	BMessenger self(this);
	std::shared_ptr<const SoundPeaks> peaks = peak_cache->Request(item->path,
		[self](const std::string&, std::shared_ptr<const SoundPeaks> made) {
			if (made == nullptr || made->Empty())
				return;
			// Never waits on the window: a notice that does not fit is lost,
			// and the next redraw shows the waveform anyway.
			BMessage ready(MSG_PEAKS_READY);
			self.SendMessage(&ready, nullptr, 0);
		});
	// Empty peaks are turned into null, so the painter has one case for "no waveform".
	return peaks != nullptr && !peaks->Empty() ? peaks : nullptr;
}

float TimeView::PlayheadBottom() const
{
	// A view shorter than the content still gets a line down to kContentHeight; a taller one gets
	// it down to its own bottom edge.
	return std::max(Bounds().bottom, kContentHeight);
}

BRect TimeView::PlayheadArea() const
{
	// Takes the same position, bottom and speed as Draw, so that the strip invalidated matches
	// what was painted. A change to one needs the same change to the other.
	return painter.PlayheadArea(float(time_to_x(playhead, scale)), PlayheadBottom(),
		PlaybackSpeed());
}

uint32 TimeView::CurrentModifiers() const
{
	// The keys recorded with the message being handled come first, since they may have been let go
	// by now. The live state serves when there is no message or it lacks the field.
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
		// Counted as a hit so that the release does not clear the selection.
		hit = true;
		SeekTo(x_to_time(where.x, scale));
		return;
	}
	last_x = where.x;
	// With no message to read, the press counts as a single primary click.
	int32 clicks = 1;
	int32 buttons = B_PRIMARY_MOUSE_BUTTON;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr) {
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
		Window()->CurrentMessage()->FindInt32("buttons", &buttons);
	}
	// With both buttons down the press goes on as a primary one.
	if ((buttons & B_SECONDARY_MOUSE_BUTTON) != 0 && !(buttons & B_PRIMARY_MOUSE_BUTTON)) {
		ItemMenu(where);
		return;
	}
	bool shift = (CurrentModifiers() & B_SHIFT_KEY) != 0;
	TimelineGesture::press pressed = gesture.Press(Items(), where, scale, clicks, shift);
	hit = pressed.hit;
	// The message carries the item's bare pointer, not a copy of the item. The view owns the last
	// message it built, until the next one or the destructor deletes it.
	for (EventComposant* item : pressed.inspect) {
		BMessage* message = new BMessage(MSG_INSPECT_ITEM);
		message->AddPointer("Composant", item);
		delete inspect_message;
		inspect_message = message;
		if (be_app != nullptr)
			be_app->PostMessage(message);
	}
	// Each item is set on or off, so the selection ends up as exactly what the gesture returned.
	for (int32 i = 0; i < Items()->CountItems(); i++) {
		EventComposant* item = Items()->ItemAt(i);
		document->Select(item, std::find(pressed.selection.begin(), pressed.selection.end(), item)
				!= pressed.selection.end());
	}
	Invalidate();
	// A new key for each press keeps two drags of the same item two separate steps. The version
	// noted here tells FinishGesture whether the gesture changed anything.
	gesture_key = document->NewMergeKey();
	gesture_version = document->Version();
}

void TimeView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (scrubbing) {
		// Motion that stays on the playhead's own time is skipped, so it does not set off the
		// scrub sound again.
		if (x_to_time(where.x, scale) != playhead)
			SeekTo(x_to_time(where.x, scale));
		return;
	}
	// A move goes on when the pointer changes tracks too.
	if (gesture.Active() && (where.x != last_x || gesture.Moving())) {
		// Holding Option suspends snapping for this motion; it cannot turn snapping on.
		bool snap = snapping && (CurrentModifiers() & B_OPTION_KEY) == 0;
		// Each motion goes on with the gesture's one step.
		document->ChangeItems(gesture.Motion(where.x - last_x, snap, scale, Items(), where.y,
			[this](const EventComposant& item) { return file_shows_picture(*document, item); }),
			gesture.Name(), gesture_key);
	}
	// Motion is given the distance since the previous move: a pointer going from 100 to 112 and
	// then to 115 yields 12 and then 3.
	last_x = where.x;
	if (dragMessage != nullptr)
		DragFeedback(where, transit, dragMessage);
}

void TimeView::DragFeedback(BPoint where, uint32 transit, const BMessage* drag)
{
	// The band lit is drawn with the items, so that it follows the pointer
	// from band to band and goes when the drag leaves or is let go.
	BRect band = transit == B_EXITED_VIEW ? BRect() : drop_band_for(drag->what, where, Bounds().right);
	// A video track that would refuse the clip (no picture) is not lit.
	if (band.top < kAudioTop && drag->what == MSG_RUSH_DROP
		&& !file_shows_picture(*document, dragged_clip_path(*drag).c_str()))
		band = BRect();
	// Moves within one band change nothing, so only a change of band costs a redraw.
	if (band == drop_band)
		return;
	drop_band = band;
	Invalidate();
}

void TimeView::MouseUp(BPoint)
{
	if (!hit) {
		document->ClearSelection();
		Invalidate();
	}
	hit = false;
	scrubbing = false;
	FinishGesture();
}

void TimeView::FinishGesture()
{
	if (!gesture.Active())
		return;
	gesture.End();
	// A press and release that left the version as it was is not announced as an edit.
	if (document->Version() != gesture_version)
		EditChanged();
}

void TimeView::MouseWheel(BPoint where, float, float deltaY)
{
	// Only a vertical turn with Command held zooms. The pointer's x is the anchor, so the time
	// under it stays in place.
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
	// Tested before the modifiers, so Delete works whichever of them are held.
	if (key == B_DELETE) {
		FinishGesture();
		Requested(document->DeleteSelected());
		return;
	}
	// Combinations with these keys are not the plain commands below: Command-S must not split.
	// Shift passes, because the letters work in both cases and playhead_for_key uses it.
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
	// `to` holds a time only when playhead_for_key returns true. The view then scrolls, as the new
	// place may lie outside what is visible.
	bigtime_t to;
	if (playhead_for_key(key, (mods & B_SHIFT_KEY) != 0, playhead, Items(), &to)) {
		SeekTo(to);
		ShowPlayhead();
	}
}

void TimeView::Requested(status_t status)
{
	if (status == B_OK)
		EditChanged();
}

void TimeView::DocumentChanged()
{
	// new_item is a bare pointer, and an undo or a delete from any window can take its item away,
	// so it is dropped as soon as the document no longer has it.
	if (new_item != nullptr && !document->HasItem(new_item))
		new_item = nullptr;
	Invalidate();
	UpdateLength();
	player.EditChanged();
}

void TimeView::StepHistory(bool undo)
{
	// The drag under way is closed first, so that it is complete before the history moves.
	FinishGesture();
	if (undo ? document->Undo() : document->Redo())
		EditChanged(true);
}

void TimeView::Paste()
{
	FinishGesture();
	// The copies come in selected, alone, at the playhead or else after the last item.
	if (!document->Clipboard().IsEmpty())
		Requested(document->PasteAt(has_playhead ? playhead : edit_end(Items())));
}

void TimeView::Split()
{
	FinishGesture();
	// Without a playhead there is no time to cut at, and the request is dropped.
	if (has_playhead)
		Requested(document->SplitAt(playhead));
}

void TimeView::SetPlayhead(bigtime_t time)
{
	// Clamped before the comparison: on a timeline of 60 seconds, asking for 70 twice moves the
	// playhead once, to 60. The first placement goes through even at 0, since has_playhead is
	// still false.
	time = std::clamp<bigtime_t>(time, 0, timeline_length);
	if (has_playhead && time == playhead)
		return;
	// Only the strips of the old and the new playhead are drawn again.
	if (has_playhead)
		Invalidate(PlayheadArea());
	// PlayheadArea reads this member, so the old strip had to be invalidated before the new time
	// is stored.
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

void TimeView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_PLAYBACK_TICK:
			player.Tick();
			return;
		case MSG_PEAKS_READY:
			Invalidate();
			return;
		case MSG_RUSH_DROP:
		case MSG_FX_DROP:
		case MSG_TRANSITION_DROP:
			if (message->WasDropped()) {
				// Reported as a drag that left the view, which puts out the lit band whether or
				// not the drop is accepted.
				DragFeedback(BPoint(), B_EXITED_VIEW, message);
				Drop(message);
			}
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
			document->CopySelected();
			break;
		case MSG_CUT:
			FinishGesture();
			Requested(document->CutSelected());
			break;
		case MSG_PASTE:
			Paste();
			break;
		case MSG_ZOOM_TO_FIT:
			ZoomToFit();
			break;
		case MSG_DELETE_SELECTED:
			FinishGesture();
			Requested(document->DeleteSelected());
			break;
		case MSG_SPLIT_AT: {
			// Where the menu was opened.
			bigtime_t time = 0;
			// Split cuts at the playhead, so the playhead goes to the menu's time first. Without a
			// time in the message the cut falls where the playhead already is.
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
	if (!drop_point(*message, &where))
		return;
	EventComposant* item = item_from_drop(*message, ConvertFromScreen(where), scale);
	if (item == nullptr || video_track_refuses(*document, *item)) {
		// The document has not been given the item yet, so it is freed here.
		delete_event_item(item);
		return;
	}
	FinishGesture();
	// A drop the document refuses (a length that does not fit) leaves nothing.
	if (document->Drop(item) != B_OK)
		return;
	new_item = item;
	EditChanged();
}

void TimeView::DropFiles(BMessage* message)
{
	BPoint where;
	if (!drop_point(*message, &where))
		return;
	std::vector<EventComposant*> placed = clips_from_files(*message, ConvertFromScreen(where), scale);
	// The application gets a copy of the drop under another code, and gets it even when no file
	// could be placed on the timeline.
	BMessage import(*message);
	import.what = MSG_IMPORT_FILES;
	if (be_app != nullptr)
		be_app->PostMessage(&import);
	if (placed.empty())
		return;
	FinishGesture();
	document->ClearSelection();
	// Noted before the move below, after which `placed` can no longer be relied on.
	EventComposant* last = placed.back();
	if (document->DropItems(std::move(placed)) != B_OK)
		return;
	new_item = last;
	EditChanged();
}

void TimeView::ItemMenu(BPoint where)
{
	// The item under the pointer joins the selection, picked as a click picks.
	EventComposant* item = TimelineGesture::Pick(Items(), where, scale, 2);
	if (item == nullptr)
		return;
	// The release keeps the selection.
	hit = true;
	// An item already selected keeps the others selected with it, so the menu can act on them all;
	// any other item becomes the sole selection.
	if (!item->selected) {
		document->ClearSelection();
		document->Select(item, true);
		Invalidate();
	}
	show_item_menu(this, item, where, x_to_time(where.x, scale));
}

void TimeView::ReplaceItems(EventList* items)
{
	// Playback of the old edit ends with it.
	player.Stop();
	// What refers to the old items or their times is reset before the document swaps its list, so
	// the redraw that follows finds none of it. The gesture is ended directly, not by
	// FinishGesture, so no edit is announced for it.
	new_item = nullptr;
	gesture.End();
	hit = scrubbing = false;
	playhead = 0;
	has_playhead = false;
	document->Replace(items);
}

bool TimeView::IsMissing(const EventComposant* item) const
{
	return document->IsMissing(item);
}

void TimeView::EditChanged(bool fromHistory)
{
	if (be_app == nullptr)
		return;
	// `history` lets the receiver tell an undo or redo from a new edit.
	BMessage message(MSG_EDIT_CHANGED);
	message.AddBool("history", fromHistory);
	be_app->PostMessage(&message);
}
