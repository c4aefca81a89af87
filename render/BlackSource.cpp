/*
 * Feeds black B_RGB32 frames into a render, each made when the consumer asks for it.
 * PrepareToConnect reserves the single output and settles the format, Connect allocates buffers
 * for that picture size, and B_START resets the frame count and sends the first frame. After that,
 * AdditionalBufferRequested leads to SendFrame, which stamps each frame from the start time and
 * the running count. Sending needs a destination, a buffer group and an enabled output.
 */
#include "render/BlackSource.h"

#include <cstdio>
#include <cstring>

#include "platform/media/BufferGroup.h"

// Width and height fall back separately, so 640 x 0 gives 640 pixels by the default height. The
// rate must end up above zero, because SendFrame divides by it.
BlackSource::BlackSource(uint32 width, uint32 height, float fieldRate)
	:
	BMediaNode("black frames"),
	BBufferProducer(B_MEDIA_RAW_VIDEO),
	fWidth(width != 0 ? width : uint32(kDefaultOutputWidth)),
	fHeight(height != 0 ? height : uint32(kDefaultOutputHeight)),
	fFieldRate(fieldRate > 0 ? fieldRate : float(frame_rate().PerSecond())),
	fGroup(nullptr),
	fEnabled(true),
	fFrame(0),
	fBase(0),
	fFramesSent(0)
{
	AddNodeKind(B_PHYSICAL_INPUT);
}

BlackSource::~BlackSource()
{
	// The event thread has to stop before fGroup goes, since HandleEvent can reach SendFrame,
	// which takes buffers from it.
	Quit();
	delete fGroup;
}

BMediaAddOn*
BlackSource::AddOn(int32* internalID) const
{
	if (internalID != nullptr)
		*internalID = 0;
	return nullptr;
}

media_format
BlackSource::OutputFormat() const
{
	media_format format;
	format.type = B_MEDIA_RAW_VIDEO;
	format.u.raw_video = media_raw_video_format::wildcard;
	format.u.raw_video.interlace = 1;
	format.u.raw_video.display.format = B_RGB32;
	format.u.raw_video.display.line_width = fWidth;
	format.u.raw_video.display.line_count = fHeight;
	// The rate is the output's, whatever a consumer would fill in: frames at
	// any other rate drift off the output's grid.
	format.u.raw_video.field_rate = fFieldRate;
	return format;
}

void
BlackSource::NodeRegistered()
{
	fOutput.node = Node();
	fOutput.source = media_source(ControlPort(), 0);
	fOutput.destination = media_destination::null;
	fOutput.format = OutputFormat();
	snprintf(fOutput.name, sizeof(fOutput.name), "%s", Name());
	BMediaEventLooper::NodeRegistered();
}

status_t
BlackSource::FormatSuggestionRequested(media_type type, int32, media_format* format)
{
	if (type != B_MEDIA_RAW_VIDEO && type != B_MEDIA_NO_TYPE)
		return B_MEDIA_BAD_FORMAT;
	*format = OutputFormat();
	return B_OK;
}

status_t
BlackSource::FormatProposal(const media_source& output, media_format* format)
{
	if (format == nullptr)
		return B_BAD_VALUE;
	if (output != fOutput.source)
		return B_MEDIA_BAD_SOURCE;
	// Judged before the next line overwrites the proposal. The caller gets this node's format back
	// either way, so a refusal also shows what would be accepted.
	bool compatible = format_is_compatible(OutputFormat(), *format);
	*format = OutputFormat();
	return compatible ? B_OK : B_MEDIA_BAD_FORMAT;
}

status_t
BlackSource::FormatChangeRequested(const media_source&, const media_destination&, media_format*,
	int32*)
{
	return B_MEDIA_BAD_FORMAT;
}

status_t
BlackSource::GetNextOutput(int32* cookie, media_output* outOutput)
{
	if (*cookie != 0)
		return B_BAD_INDEX;
	*outOutput = fOutput;
	(*cookie)++;
	return B_OK;
}

status_t
BlackSource::DisposeOutputCookie(int32)
{
	return B_OK;
}

status_t
BlackSource::SetBufferGroup(const media_source&, BBufferGroup*)
{
	return B_ERROR;
}

status_t
BlackSource::PrepareToConnect(const media_source& what, const media_destination& where,
	media_format* format, media_source* outSource, char* outName)
{
	if (what != fOutput.source)
		return B_MEDIA_BAD_SOURCE;
	if (fOutput.destination != media_destination::null)
		return B_MEDIA_ALREADY_CONNECTED;
	if (!format_is_compatible(OutputFormat(), *format)) {
		*format = OutputFormat();
		return B_MEDIA_BAD_FORMAT;
	}
	media_raw_video_format& raw = format->u.raw_video;
	format->type = B_MEDIA_RAW_VIDEO;
	raw.display.format = B_RGB32;
	raw.display.line_width = fWidth;
	raw.display.line_count = fHeight;
	raw.field_rate = fFieldRate;
	if (raw.interlace == 0)
		raw.interlace = 1;
	// Reserves the output: until a failed Connect or a Disconnect clears it, a second
	// PrepareToConnect gets B_MEDIA_ALREADY_CONNECTED.
	fOutput.destination = where;
	*outSource = fOutput.source;
	strcpy(outName, fOutput.name);
	return B_OK;
}

void
BlackSource::Connect(status_t error, const media_source& source,
	const media_destination& destination, const media_format& format, char* ioName)
{
	// A failed connection is reported here too, and the reservation made by PrepareToConnect has
	// to be given up.
	if (error != B_OK || source != fOutput.source) {
		fOutput.destination = media_destination::null;
		return;
	}
	fOutput.destination = destination;
	fOutput.format = format;
	fConnected = format;
	strcpy(ioName, fOutput.name);
	delete fGroup;
	// Four bytes per B_RGB32 pixel: 1920 x 1080 needs 8294400. SendFrame computes the same size,
	// so the two must change together.
	size_t size = static_cast<size_t>(fWidth) * fHeight * 4;
	// Enough for the frames the writer asks for ahead and the one it writes.
	fGroup = new BBufferGroup(size, 8);
	if (fGroup->InitCheck() != B_OK) {
		delete fGroup;
		fGroup = nullptr;
		fOutput.destination = media_destination::null;
	}
	fEnabled = true;
}

void
BlackSource::Disconnect(const media_source& what, const media_destination& where)
{
	if (what != fOutput.source || where != fOutput.destination)
		return;
	fOutput.destination = media_destination::null;
	fOutput.format = OutputFormat();
	delete fGroup;
	fGroup = nullptr;
}

void
BlackSource::EnableOutput(const media_source& what, bool enabled, int32*)
{
	if (what == fOutput.source)
		fEnabled = enabled;
}

status_t
BlackSource::GetLatency(bigtime_t* outLatency)
{
	*outLatency = EventLatency() + SchedulingLatency();
	return B_OK;
}

void
BlackSource::AdditionalBufferRequested(const media_source& source, media_buffer_id, bigtime_t,
	const media_seek_tag*)
{
	if (source == fOutput.source)
		SendFrame();
}

status_t
BlackSource::SendFrame()
{
	if (fGroup == nullptr || !fEnabled || fOutput.destination == media_destination::null)
		return B_ERROR;
	size_t size = static_cast<size_t>(fWidth) * fHeight * 4;
	BBuffer* buffer = fGroup->RequestBuffer(size, 0);
	if (buffer == nullptr)
		return B_ERROR;
	fFrame++;
	memset(buffer->Data(), 0, size);
	media_header* header = buffer->Header();
	header->type = B_MEDIA_RAW_VIDEO;
	header->size_used = static_cast<uint32>(size);
	// Worked out from the base each time, so rounding does not add up: at 30 frames per second
	// frame 100 lies 3333333 microseconds after fBase, where adding 33333 a hundred times would
	// give 3333300.
	header->start_time = fBase + static_cast<bigtime_t>(fFrame * (1000000.0 / fFieldRate));
	header->u.raw_video.field_gamma = 1.0f;
	header->u.raw_video.field_sequence = static_cast<uint32>(fFrame);
	header->u.raw_video.first_active_line = 1;
	header->u.raw_video.line_count = static_cast<uint16>(fHeight);
	// Kept aside because a buffer that was sent belongs to the receiver, and its header may no
	// longer be read here.
	bigtime_t time = header->start_time;
	if (SendBuffer(buffer, fOutput.source, fOutput.destination) != B_OK) {
		// An unsent buffer is still ours; without this the group of 8 would lose one at each
		// failure.
		buffer->Recycle();
		return B_ERROR;
	}
	fFramesSent++;
	SetOfflineTime(time);
	return B_OK;
}

void
BlackSource::HandleEvent(const media_timed_event* event, bigtime_t, bool)
{
	switch (event->type) {
		case B_START:
			fFrame = 0;
			fBase = event->event_time;
			if (fOutput.destination != media_destination::null) {
				SendDataStatus(B_DATA_AVAILABLE, fOutput.destination, OfflineTime());
				// This first frame goes out unasked. SendFrame counts before it stamps, so it is
				// frame 1: at 25 frames per second, fBase + 40000 microseconds.
				SendFrame();
			}
			break;
		case B_STOP:
			if (fOutput.destination != media_destination::null)
				SendDataStatus(B_DATA_NOT_AVAILABLE, fOutput.destination, OfflineTime());
			break;
		default:
			break;
	}
}
