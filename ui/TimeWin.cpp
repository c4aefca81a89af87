/*
 * Builds the timeline window, with a fixed header on the left and a scrolling canvas beside it,
 * and turns window messages into calls on the canvas or its document. The canvas holds the
 * document, so the rest of the window reaches it through the canvas. Document changes come back
 * through an observer that posts a message to this window, which then redraws the header.
 */
#include "ui/TimeWin.h"

#include "model/EditDocument.h"
#include "model/MessageCodes.h"
#include "platform/app/Message.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/Screen.h"
#include "platform/interface/ScrollView.h"
#include "ui/TimeControlView.h"
#include "ui/TimeView.h"
#include "ui/TimelineGeometry.h"

namespace {
constexpr float kScrollBarSize = 14;
constexpr float kWindowHeight = 180;
}  // namespace

TimeWin::TimeWin(std::shared_ptr<EditDocument> document)
	: BWindow(BRect(), "TimeLinE BoX", B_FLOATING_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
		  B_NOT_CLOSABLE | B_ASYNCHRONOUS_CONTROLS),
	  time_view(nullptr), control_view(nullptr)
{
	// On a screen of 0,0 to 1023,767 the inset gives 50,50 to 973,717. Raising the top to 537
	// leaves a strip 180 high along the bottom.
	BRect screen = BScreen(this).Frame();
	SetZoomLimits(screen.right - 5, screen.bottom * 0.5f);
	BRect frame = screen.InsetByCopy(50, 50);
	frame.top = frame.bottom - kWindowHeight;
	ResizeTo(frame.Width(), frame.Height());
	MoveTo(frame.LeftTop());

	control_view = new TimeControlView(BRect(0, 0, 120, kWindowHeight));
	AddChild(control_view);
	// Needs the resize above, since the width is read from Bounds(); the strip left free on the
	// right is for the vertical scroll bar.
	time_view = new TimeView(BRect(121, 0, Bounds().right - kScrollBarSize, timeline::kContentHeight),
		std::move(document));
	control_view->track_muted = [this](int32 track) {
		return time_view->Document().TrackMuted(track);
	};
	// The header shows the document's track mutes: whoever changed the
	// document (an open, undo, redo), it is drawn again on this window's thread.
	observer = time_view->Document().AddObserver([this](int64, bool) {
		BMessage seen(MSG_EDIT_SEEN);
		PostMessage(&seen);
	});
	AddChild(new BScrollView("Main View", time_view, B_FOLLOW_ALL_SIDES, 0, true, true,
		B_FANCY_BORDER));

	SetSizeLimits(20, screen.right, 20, kWindowHeight);
	time_view->timeline_length = timeline::kMinimumLength;
	// Reads the length set just above: 1000 seconds at 25 pixels per second would allow a width of
	// 25000.
	SetSizeLimits(20, float(timeline::time_to_x(time_view->timeline_length, time_view->scale)), 20,
		kWindowHeight);
	time_view->FixupScrollBars();

	// The edit keys work while the timeline has the focus, as in the menu.
	const struct {
		char key;
		uint32 modifiers;
		uint32 what;
	} editKeys[] = {
		{'Z', 0, MSG_UNDO}, {'Z', B_SHIFT_KEY, MSG_REDO},
		{'C', 0, MSG_COPY}, {'X', 0, MSG_CUT}, {'V', 0, MSG_PASTE},
	};
	// AddShortcut implies the Command key, so `modifiers` holds only what is added to it.
	for (const auto& k : editKeys)
		AddShortcut(uint32(k.key), k.modifiers, new BMessage(k.what), time_view);
}

TimeWin::~TimeWin()
{
	// The observer captures this window, and a shared document may outlive it. The canvas still
	// exists here because the base destructor runs later.
	time_view->Document().RemoveObserver(observer);
}

void TimeWin::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_EDIT_SEEN:
			control_view->Invalidate();
			break;
		case MSG_NEW_SCALE:
			time_view->Rescale();
			break;
		case MSG_RUSH_DROP:
			// A clip dropped beside the canvas goes nowhere.
			break;
		case MSG_TRACK_MUTE: {
			int32 track = 0;
			if (message->FindInt32("track", &track) != B_OK)
				break;
			EditDocument& edit = time_view->Document();
			edit.SetTrackMuted(track, !edit.TrackMuted(track));
			break;
		}
		case MSG_TOGGLE_SNAP: {
			time_view->SetSnapping(!time_view->Snapping());
			void* source = nullptr;
			// A message without a source still toggles snapping; only the menu mark is left alone.
			if (message->FindPointer("source", &source) == B_OK && source != nullptr)
				static_cast<BMenuItem*>(source)->SetMarked(time_view->Snapping());
			break;
		}
		default:
			BWindow::MessageReceived(message);
			break;
	}
}
