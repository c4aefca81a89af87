/*
 * Shows still pictures and a playing stream in one window. A still goes through ShowTime to the
 * feed, whose thread posts MSG_PREVIEW_FRAME; a stream started by Play posts
 * MSG_PREVIEW_STREAM_FRAME. Both end in MessageReceived, which takes the latest picture, records
 * its time and error and hands it to the view. Follow chooses between the two ways, and while a
 * stream exists, stills that arrive are not drawn.
 */
#include "ui/PreviewWin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "model/EditDocument.h"
#include "model/EditOperations.h"
#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "model/MessageCodes.h"
#include "platform/app/Message.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Screen.h"
#include "render/PreviewStream.h"
#include "ui/PreviewFeed.h"
#include "ui/TimelineGeometry.h"

namespace {

constexpr float kWidth = 320;
constexpr float kHeight = 240;

}  // namespace

PreviewView::PreviewView(BRect frame)
	: BView(frame, "preview", B_FOLLOW_ALL, B_WILL_DRAW)
{
	SetViewColor(0, 0, 0);
}

PreviewView::~PreviewView() = default;

void
PreviewView::SetFrame(const preview_frame& frame)
{
	// A frame without a size leaves the picture already shown in place.
	if (frame.width <= 0 || frame.height <= 0)
		return;
	// BRect edges are inclusive, so 320 pixels span 0 to 319.
	BRect rect(0, 0, frame.width - 1, frame.height - 1);
	if (bitmap == nullptr || bitmap->Bounds() != rect)
		bitmap = std::make_unique<BBitmap>(rect, B_RGB32);
	bitmap->SetBits(frame.pixels.data(), static_cast<int32>(frame.pixels.size() * 4), 0, B_RGB32);
	Invalidate();
}

void
PreviewView::SetNote(const std::string& text)
{
	if (text == note)
		return;
	note = text;
	Invalidate();
}

// The picture as large as the view allows at its own shape, centred; the
// note over it.
void
PreviewView::Draw(BRect)
{
	BRect bounds = Bounds();
	SetHighColor(0, 0, 0);
	FillRect(bounds);
	// Drawn here for a view that has no bitmap yet; with one, the picture may cover this text, so
	// it is drawn again at the end.
	if (!note.empty()) {
		SetHighColor(255, 255, 255);
		DrawString(note.c_str(), BPoint(bounds.left + 8, bounds.top + 20));
	}
	if (bitmap == nullptr)
		return;
	BRect source = bitmap->Bounds();
	// Width() is one less than the number of pixels, hence each + 1. A 640 by 360 picture in a 320
	// by 240 view gets the smaller of 0.5 and 0.67, so it is drawn 320 by 180 with 30 black rows
	// above and below.
	float scale = std::min((bounds.Width() + 1) / (source.Width() + 1),
		(bounds.Height() + 1) / (source.Height() + 1));
	float width = (source.Width() + 1) * scale, height = (source.Height() + 1) * scale;
	float left = bounds.left + (bounds.Width() + 1 - width) / 2;
	float top = bounds.top + (bounds.Height() + 1 - height) / 2;
	DrawBitmap(bitmap.get(), source, BRect(left, top, left + width - 1, top + height - 1));
	if (!note.empty()) {
		SetHighColor(255, 255, 255);
		DrawString(note.c_str(), BPoint(bounds.left + 8, bounds.top + 20));
	}
}

PreviewWin::PreviewWin()
	: BWindow(BRect(0, 0, kWidth - 1, kHeight - 1), "Preview", B_TITLED_WINDOW,
		  B_NOT_CLOSABLE | B_ASYNCHRONOUS_CONTROLS),
	  preview_view(nullptr), shown_serial(0), shown_time(0)
{
	// Beside the effect boxes, above the timeline.
	BRect screen = BScreen().Frame();
	// The left edge is at least 170; with a screen whose right edge is 1023 it is 1023 - 195 - 320
	// = 508.
	MoveTo(std::max(170.0f, screen.right - 195 - kWidth), 20);
	preview_view = new PreviewView(Bounds());
	AddChild(preview_view);
	grabber = std::make_unique<FrameGrabber>();
	// The feed's thread uses this plain pointer, so the grabber has to outlive the feed; the
	// destructor resets them in that order.
	FrameGrabber* grab = grabber.get();
	feed = std::make_unique<PreviewFeed>(
		[grab](const std::shared_ptr<const EventList>& items, bigtime_t time, preview_frame* frame,
			std::string* error) {
			return grab->Grab(items, time, frame, error);
		},
		[this] { PostMessage(MSG_PREVIEW_FRAME); });
}

void PreviewWin::SetOutputFormat(const output_format& format)
{
	grabber->SetOutputFormat(format);
}

PreviewWin::~PreviewWin()
{
	// The threads end before what they use goes.
	stream.reset();
	feed.reset();
	grabber.reset();
}

void
PreviewWin::ShowTime(std::shared_ptr<const EventList> items, bigtime_t time)
{
	feed->Request(std::move(items), time);
}

void
PreviewWin::ShowClip(const std::string& path, bigtime_t length)
{
	EventList* clip = new EventList;
	EventComposant* item = new EventComposant;
	// Fields not set below start as zero or null.
	std::memset(static_cast<void*>(item), 0, sizeof(*item));
	item->kind = KIND_VIDEO1;
	item->duration = length > 0 ? length : 1000000;
	item->path = strdup(path.c_str());
	clip->AddItem(item);
	ShowTime(share_event_list(clip), 0);
}

void
PreviewWin::Follow(const EditDocument& edit, bigtime_t time, bool streaming,
	bigtime_t clockOffset, bool editChanged, int32 speed)
{
	// A clock offset that moved by up to 1000 µs counts as unchanged: 900 keeps the stream, 1500
	// starts it again.
	bool restart = streaming && (editChanged || !Streaming() || speed != stream_speed
		|| std::llabs(clockOffset - clock_offset) > 1000);
	// Before the first item no movie is made: the preview says where it starts.
	bigtime_t start = movie_start(edit.Items());
	// In every other case the text is empty, which clears an earlier note.
	std::string note = edit.Items()->CountItems() > 0 && time < start
		? "The movie starts at " + timeline::ruler_label(start, 10000) : std::string();
	if (!Lock())
		return;
	preview_view->SetNote(note);
	if (!streaming) {
		// The stream has to go before the still arrives, because MessageReceived only notes a
		// still's serial while a stream exists.
		StopPlaying();
		ShowTime(edit.Snapshot(), time);
	} else if (restart) {
		clock_offset = clockOffset;
		Play(edit.Snapshot(), time, speed);
	}
	Unlock();
}

void
PreviewWin::Play(std::shared_ptr<const EventList> items, bigtime_t time, int32 speed)
{
	// The old stream ends before its successor is built, and its last frame is forgotten so that
	// the new stream's frames are compared with nothing stale.
	stream.reset();
	stream_frame.reset();
	PreviewStream::options choice;
	// A speed of 0 plays at normal speed.
	choice.speed = speed == 0 ? 1 : speed;
	choice.readers = grabber->Readers();
	stream_speed = choice.speed;
	stream = std::make_unique<PreviewStream>(std::move(items), time, grabber->OutputFormat(),
		&grabber->Checks(), [this] { PostMessage(MSG_PREVIEW_STREAM_FRAME); }, choice);
	streams_started++;
}

void
PreviewWin::StopPlaying()
{
	stream.reset();
}

void
PreviewWin::MessageReceived(BMessage* message)
{
	if (message->what == MSG_PREVIEW_STREAM_FRAME) {
		std::shared_ptr<const preview_frame> frame = stream != nullptr ? stream->Latest() : nullptr;
		// The message may come after its stream ended, or find the frame that an earlier message
		// already took; neither brings anything new.
		if (frame == nullptr || frame == stream_frame)
			return;
		stream_frame = frame;
		shown = *frame;
		// A frame with a negative index has no time of its own, so the previous time stands.
		shown_time = frame->index >= 0 ? stream->TimeOf(frame->index) : shown_time;
		error_text = stream->Status() == B_OK || stream->Status() == B_CANCELED
			? std::string() : stream->ErrorText();
		preview_view->SetFrame(shown);
		return;
	}
	if (message->what != MSG_PREVIEW_FRAME) {
		BWindow::MessageReceived(message);
		return;
	}
	PreviewFeed::result latest = feed->Latest();
	// When two pictures are finished before the first message is handled, that message takes the
	// newer one and the second message ends here.
	if (latest.serial <= shown_serial)
		return;
	// While a stream plays, its frames are the newer ones.
	shown_serial = latest.serial;
	if (stream != nullptr)
		return;
	shown = std::move(latest.frame);
	shown_time = latest.time;
	error_text = latest.status == B_OK ? std::string() : latest.error;
	preview_view->SetFrame(shown);
}
