/*
 * Takes raw video from producers and shows it, one window per connection. BufferReceived queues
 * each accepted buffer at its start time, and HandleEvent later copies the pixels into the
 * connection's VideoFrameSlot and messages its window. Connected creates the slot and has the GUI
 * thread build the window, while Disconnected marks the slot and tells the window. The slot is
 * shared by reference count, so it lives as long as either side needs it. InstallDefault and
 * RemoveDefault manage the node that serves as the system's video output.
 */
#include "platform/interface/VideoOutputNode.h"

#include <cstring>

#include "platform/app/Message.h"
#include "platform/interface/QtGlue.h"
#include "platform/interface/Screen.h"
#include "platform/interface/VideoWindow.h"
#include "platform/interface/WindowPlacement.h"
#include "platform/media/Buffer.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/TimeSource.h"

namespace {
// How early a frame event is taken from the queue, so that it is on the
// screen at its time.
constexpr bigtime_t kDisplayLatency = 5000;

// Held through the whole of InstallDefault and RemoveDefault, so two callers cannot both find no
// output and register one each.
std::mutex sDefaultLock;
media_node sDefault;
// True only while a node registered by InstallDefault is held; an output that was already there
// leaves it false, and RemoveDefault then does nothing.
bool sHaveDefault = false;

// "clips/intro" gives "intro", and a name without a slash comes back whole. Null or a trailing
// slash gives an empty string, for which Connected keeps its fallback title.
std::string leaf_of(const char* name)
{
	std::string text = name != nullptr ? name : "";
	size_t slash = text.rfind('/');
	return slash == std::string::npos ? text : text.substr(slash + 1);
}
}  // namespace

VideoOutputNode::VideoOutputNode(const char* name)
	: BMediaNode(name), BBufferConsumer(B_MEDIA_RAW_VIDEO), BMediaEventLooper(),
	  fFreeDestination(1), fShown(std::make_shared<std::atomic<int64>>(0))
{
	AddNodeKind(B_PHYSICAL_OUTPUT);
}

VideoOutputNode::~VideoOutputNode()
{
	// Stops the event loop while the members are still alive, because HandleEvent works on
	// fInputs.
	Quit();
}

VideoOutputNode* VideoOutputNode::InstallDefault()
{
	std::lock_guard<std::mutex> lock(sDefaultLock);
	BMediaRoster* roster = BMediaRoster::Roster();
	media_node existing;
	// The lookup hands out a reference, which is released again once the node pointer has been
	// found.
	if (roster->GetVideoOutput(&existing) == B_OK) {
		BMediaNode* node = roster->NodeFor(existing.node);
		roster->ReleaseNode(existing);
		// Null when the installed output is a node of some other class, so null does not always
		// mean that there is no output.
		return dynamic_cast<VideoOutputNode*>(node);
	}
	VideoOutputNode* node = new VideoOutputNode;
	if (roster->RegisterNode(node) != B_OK) {
		delete node;
		return nullptr;
	}
	media_node systemClock;
	// The clock is set before the node is published as the video output, so a player that finds it
	// there gets it with its time source.
	if (roster->GetSystemTimeSource(&systemClock) == B_OK)
		roster->SetTimeSourceFor(node->ID(), systemClock.node);
	roster->SetVideoOutput(node->Node());
	sDefault = node->Node();
	sHaveDefault = true;
	return node;
}

void VideoOutputNode::RemoveDefault()
{
	std::lock_guard<std::mutex> lock(sDefaultLock);
	if (!sHaveDefault)
		return;
	BMediaRoster* roster = BMediaRoster::Roster();
	media_node current;
	if (roster->GetVideoOutput(&current) == B_OK) {
		// Another output may have been set since; it is left in place, and only the node made here
		// is released.
		if (current.node == sDefault.node)
			roster->SetVideoOutput(media_node::null);
		roster->ReleaseNode(current);
	}
	roster->ReleaseNode(sDefault);
	sHaveDefault = false;
}

// A null add-on says that the node was created by the program itself.
BMediaAddOn* VideoOutputNode::AddOn(int32* internalID) const
{
	if (internalID != nullptr)
		*internalID = 0;
	return nullptr;
}

void VideoOutputNode::NodeRegistered()
{
	SetEventLatency(kDisplayLatency);
	BMediaEventLooper::NodeRegistered();
}

// The pointer leads into fInputs, so it must not be kept across Connected or Disconnected, which
// add and erase elements.
VideoOutputNode::Input* VideoOutputNode::FindInput(int32 destination)
{
	for (Input& input : fInputs)
		if (input.input.destination.id == destination)
			return &input;
	return nullptr;
}

void VideoOutputNode::FillFreeInput(media_input* input) const
{
	input->node = Node();
	input->source = media_source::null;
	input->destination = media_destination(ControlPort(), fFreeDestination);
	input->format = media_format();
	input->format.type = B_MEDIA_RAW_VIDEO;
	input->format.u.raw_video = media_raw_video_format::wildcard;
	// The wildcard leaves size and rate to the producer; only the color space is fixed.
	input->format.u.raw_video.display.format = B_RGB32;
	std::strncpy(input->name, "video input", B_MEDIA_NAME_LENGTH - 1);
}

status_t VideoOutputNode::AcceptFormat(const media_destination& dest, media_format* format)
{
	// Only the free input can negotiate. Destinations that are already connected are refused here.
	if (dest.port != ControlPort() || dest.id != fFreeDestination)
		return B_MEDIA_BAD_DESTINATION;
	if (format->type != B_MEDIA_RAW_VIDEO && format->type != B_MEDIA_NO_TYPE)
		return B_MEDIA_BAD_FORMAT;
	// Open fields are filled in for the caller: no type becomes raw video, no color space becomes
	// B_RGB32.
	format->type = B_MEDIA_RAW_VIDEO;
	media_video_display_info& display = format->u.raw_video.display;
	if (display.format == B_NO_COLOR_SPACE)
		display.format = B_RGB32;
	if (display.format != B_RGB32)
		return B_MEDIA_BAD_FORMAT;
	// HandleEvent copies a frame as one packed block, so rows may have no padding: a width of 320
	// needs 1280 bytes per row. A zero in either field leaves the question open.
	if (display.line_width > 0 && display.bytes_per_row != 0
		&& display.bytes_per_row != 4 * display.line_width)
		return B_MEDIA_BAD_FORMAT;
	return B_OK;
}

status_t VideoOutputNode::GetNextInput(int32* cookie, media_input* outInput)
{
	if (cookie == nullptr || outInput == nullptr)
		return B_BAD_VALUE;
	// The cookie is the next index. With two connections, 0 and 1 give those, 2 gives the free
	// input and 3 ends the walk with B_BAD_INDEX.
	int32 index = *cookie;
	if (index < 0 || index > int32(fInputs.size()))
		return B_BAD_INDEX;
	if (index < int32(fInputs.size()))
		*outInput = fInputs[index].input;
	else
		FillFreeInput(outInput);
	*cookie = index + 1;
	return B_OK;
}

void VideoOutputNode::DisposeInputCookie(int32) {}

void VideoOutputNode::BufferReceived(BBuffer* buffer)
{
	if (buffer == nullptr)
		return;
	// The buffer is this node's to give back, so each path that does not queue it must recycle it.
	if (FindInput(buffer->Header()->destination) == nullptr || RunState() != B_STARTED) {
		buffer->Recycle();
		return;
	}
	// The cleanup code lets the queue recycle the buffer if the event is flushed before it is
	// handled.
	media_timed_event event(buffer->Header()->start_time, BTimedEventQueue::B_HANDLE_BUFFER,
		buffer, BTimedEventQueue::B_RECYCLE_BUFFER);
	if (EventQueue()->AddEvent(event) != B_OK)
		buffer->Recycle();
}

void VideoOutputNode::ProducerDataStatus(const media_destination&, int32, bigtime_t) {}

status_t VideoOutputNode::GetLatencyFor(const media_destination& forWhom, bigtime_t* outLatency,
	media_node_id* outTimeSource)
{
	if (forWhom.port != ControlPort())
		return B_MEDIA_BAD_DESTINATION;
	*outLatency = EventLatency() + SchedulingLatency();
	*outTimeSource = TimeSource()->ID();
	return B_OK;
}

status_t VideoOutputNode::Connected(const media_source& producer, const media_destination& where,
	const media_format& withFormat, media_input* outInput)
{
	// Only the id last offered as free can be connected; it is used up below.
	if (where.port != ControlPort() || where.id != fFreeDestination)
		return B_MEDIA_BAD_DESTINATION;
	Input input;
	input.input.node = Node();
	input.input.source = producer;
	input.input.destination = where;
	input.input.format = withFormat;
	std::strncpy(input.input.name, "video input", B_MEDIA_NAME_LENGTH - 1);
	input.slot = std::make_shared<VideoFrameSlot>();
	const media_video_display_info& display = withFormat.u.raw_video.display;
	input.slot->width = display.line_width;
	input.slot->height = display.line_count;
	input.slot->consumer = Node();
	input.slot->source = producer;
	input.slot->destination = where;
	// The window is named after the producer (a file reader is named after its file).
	std::string title = "Video";
	BMediaRoster* roster = BMediaRoster::Roster();
	// The source names only a port, so node ids 0 to 65535 are tried until one has that control
	// port. Without a match the title stays "Video".
	for (media_node_id id = 0; id < (1 << 16); id++) {
		BMediaNode* node = roster->NodeFor(id);
		if (node != nullptr && node->ControlPort() == producer.port) {
			std::string leaf = leaf_of(node->Name());
			if (!leaf.empty())
				title = leaf;
			break;
		}
	}
	input.slot->title = title;
	fInputs.push_back(input);
	// Ids only count up, so a late buffer for a closed connection cannot match a newer one.
	fFreeDestination++;
	*outInput = input.input;

	// Windows are made on the GUI thread.
	std::shared_ptr<VideoFrameSlot> slot = input.slot;
	// The lambda holds its own reference to the slot, since the input may be erased before it
	// runs. A size of 0 falls back to 320 by 240.
	run_on_gui_thread([slot]() {
		uint32 w = slot->width > 0 ? slot->width : 320, h = slot->height > 0 ? slot->height : 240;
		// Scaled down to fit the screen, beside the windows already shown.
		VideoWindow* window = new VideoWindow(place_new_window(float(w), float(h), true), slot);
		{
			std::lock_guard<std::mutex> lock(slot->lock);
			// The connection ended before the window existed and no frame came, so the window is
			// dropped without being shown.
			if (slot->disconnected && slot->frames == 0) {
				window->Lock();
				window->Quit();
				return;
			}
			// Published under the lock because the node's side copies it. Frames that came earlier
			// are already in the slot.
			slot->window = BMessenger(window);
		}
		window->Show();
	});
	return B_OK;
}

void VideoOutputNode::Disconnected(const media_source& producer, const media_destination& where)
{
	for (auto it = fInputs.begin(); it != fInputs.end(); ++it) {
		if (it->input.destination == where && it->input.source == producer) {
			BMessenger window;
			{
				std::lock_guard<std::mutex> lock(it->slot->lock);
				it->slot->disconnected = true;
				// Copied out so that the message is sent after the slot's lock is released.
				window = it->slot->window;
			}
			window.SendMessage(kVideoDisconnected);
			fInputs.erase(it);
			return;
		}
	}
}

status_t VideoOutputNode::FormatChanged(const media_source&, const media_destination& consumer,
	int32, const media_format& format)
{
	Input* input = FindInput(consumer.id);
	if (input == nullptr)
		return B_MEDIA_BAD_DESTINATION;
	// An unspecified color space passes and is taken as B_RGB32.
	if (format.u.raw_video.display.format != B_RGB32
		&& format.u.raw_video.display.format != B_NO_COLOR_SPACE)
		return B_MEDIA_BAD_FORMAT;
	input->input.format = format;
	std::lock_guard<std::mutex> lock(input->slot->lock);
	input->slot->width = format.u.raw_video.display.line_width;
	input->slot->height = format.u.raw_video.display.line_count;
	return B_OK;
}

void VideoOutputNode::HandleEvent(const media_timed_event* event, bigtime_t, bool)
{
	switch (event->type) {
		case BTimedEventQueue::B_HANDLE_BUFFER: {
			BBuffer* buffer = static_cast<BBuffer*>(event->pointer);
			// Looked up again, as the connection may have gone while the buffer waited in the
			// queue; the buffer is then only recycled.
			Input* input = FindInput(buffer->Header()->destination);
			if (input != nullptr) {
				BMessenger window;
				{
					VideoFrameSlot& slot = *input->slot;
					std::lock_guard<std::mutex> lock(slot.lock);
					size_t words = size_t(slot.width) * slot.height;
					size_t have = std::min<size_t>(buffer->SizeUsed(), buffer->SizeAvailable()) / 4;
					// Opaque black first, so a short buffer leaves the rest black: 320 by 240 is
					// 76800 pixels, and with 40000 delivered the last 36800 stay black.
					slot.pixels.assign(words, 0xff000000u);
					std::memcpy(slot.pixels.data(), buffer->Data(), std::min(words, have) * 4);
					slot.frames++;
					slot.lastTime = buffer->Header()->start_time;
					window = slot.window;
				}
				fShown->fetch_add(1);
				window.SendMessage(kVideoFrameArrived);
			}
			buffer->Recycle();
			break;
		}
		default:
			break;
	}
}

// Counts frames copied into a slot, over all connections, whether or not the window has drawn them
// yet.
int64 VideoOutputNode::FramesShown() const
{
	return fShown->load();
}
