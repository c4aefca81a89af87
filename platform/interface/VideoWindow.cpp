/*
 * Shows one connection's frames in a window and ends the playback when that window closes. The
 * slot is shared with the node thread, so its pixels, size and connection state are read under its
 * lock. A frame message only invalidates the view; Draw later copies whatever pixels the slot
 * holds by then, so several messages may end in one redraw.
 */
#include "platform/interface/VideoWindow.h"

#include <cstring>

#include "platform/app/Message.h"
#include "platform/interface/Bitmap.h"
#include "platform/media/MediaNode.h"
#include "platform/media/MediaRoster.h"

namespace {
// The registered node whose control port carries this source.
bool find_producer(const media_source& source, media_node* producer)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	// Tries ids 0 to 65535 in turn and takes the first node whose control port matches; the output
	// is left untouched when none does.
	for (media_node_id id = 0; id < (1 << 16); id++) {
		BMediaNode* node = roster->NodeFor(id);
		if (node != nullptr && node->ControlPort() == source.port) {
			*producer = node->Node();
			return true;
		}
	}
	return false;
}
}  // namespace

VideoView::VideoView(BRect frame, std::shared_ptr<VideoFrameSlot> slot)
	: BView(frame, "video", B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS), fSlot(std::move(slot)),
	  fFrame(nullptr)
{
	SetViewColor(0, 0, 0);
}

VideoView::~VideoView()
{
	delete fFrame;
}

void VideoView::Draw(BRect)
{
	{
		std::lock_guard<std::mutex> lock(fSlot->lock);
		if (fSlot->frames == 0 || fSlot->width == 0 || fSlot->height == 0)
			return;
		// The bitmap is kept between draws and replaced only when the frame size changes. Bounds
		// are inclusive, so 640 pixels give a right edge of 639.
		if (fFrame == nullptr || fFrame->PixelWidth() != int32(fSlot->width)
			|| fFrame->PixelHeight() != int32(fSlot->height)) {
			delete fFrame;
			fFrame = new BBitmap(BRect(0, 0, fSlot->width - 1, fSlot->height - 1), B_RGB32);
		}
		// Copying under the lock keeps the pixels consistent; the slower scaled drawing then works
		// on the private copy, with the lock released.
		std::memcpy(fFrame->Bits(), fSlot->pixels.data(),
			std::min(size_t(fFrame->BitsLength()), fSlot->pixels.size() * 4));
	}
	// The frame fills the view, scaled when the window was resized.
	DrawBitmap(fFrame, fFrame->Bounds(), Bounds());
}

// The base class reads the title through slot before the member initializer moves slot away; bases
// are initialized first.
VideoWindow::VideoWindow(BRect frame, std::shared_ptr<VideoFrameSlot> slot)
	: BWindow(frame, slot->title.c_str(), B_TITLED_WINDOW, B_NOT_ZOOMABLE), fSlot(std::move(slot)),
	  fView(nullptr)
{
	fView = new VideoView(Bounds(), fSlot);
	AddChild(fView);
}

void VideoWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kVideoFrameArrived:
			fView->Invalidate();
			break;
		case kVideoDisconnected:
			break;  // the last frame stays on show
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

bool VideoWindow::QuitRequested()
{
	bool connected;
	media_source source;
	media_destination destination;
	media_node consumer;
	{
		// Marking the slot disconnected here makes a second call return early, so the nodes are
		// released once. The ids are copied out so that the roster calls below run without the
		// lock.
		std::lock_guard<std::mutex> lock(fSlot->lock);
		connected = !fSlot->disconnected;
		fSlot->disconnected = true;
		fSlot->window = BMessenger();
		source = fSlot->source;
		destination = fSlot->destination;
		consumer = fSlot->consumer;
	}
	if (!connected)
		return true;
	// Closing the window ends this playback and lets its nodes go.
	BMediaRoster* roster = BMediaRoster::Roster();
	media_node producer;
	if (find_producer(source, &producer)) {
		roster->StopNode(producer, 0, true);
		roster->Disconnect(producer.node, source, consumer.node, destination);
		roster->ReleaseNode(producer);
	}
	roster->ReleaseNode(consumer);
	return true;
}
