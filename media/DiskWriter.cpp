/*
 * Receives raw video buffers from one producer and writes them as frames of a movie, or hands them
 * to a hook. BufferReceived and ProducerDataStatus only queue events; HandleEvent takes them in
 * time order, asks upstream for more buffers and passes the frame to WriteBuffer, which brings it
 * to the track's size and colour space. Offline, the node moves its own time along from the
 * buffers' stamps, and that is what makes queued events fall due. SetRef has to make the track, or
 * a hook has to be set, before a frame can be written. The outcome stays in fResult, which
 * outlives the node.
 */
#include "media/DiskWriter.h"

#include <sys/stat.h>

#include <cstring>

#include "media/DiskWriterSound.h"
#include "media/MediaAlert.h"
#include "media/MediaDuration.h"
#include "platform/media/Buffer.h"
#include "platform/media/BufferGroup.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/TimeSource.h"
#include "platform/mediafile/MediaFile.h"
#include "platform/support/Diagnostics.h"

namespace {

// In microseconds, so 20 ms. The event looper and, through GetLatencyFor, the producer are given
// the same figure.
constexpr bigtime_t kEventLatency = 20000;
// Buffers the group is created with. CreateBuffers adds the three of the ring, which makes seven.
constexpr int32 kPlainBuffers = 4;

// 0 means that the space has no entry here. B_YCbCr420 is such a case, so WriteBuffer deals with
// it before it refuses a 0, and CreateBuffers puts 4 in its place.
int32 bytes_per_pixel_of(color_space space)
{
	switch (space) {
		case B_RGB32: return 4;
		case B_RGB16:
		case B_RGB15: return 2;
		case B_GRAY8: return 1;
		default: return 0;
	}
}

// Converts a frame of one of the accepted colour spaces to B_RGB32.
void convert_to_rgb32(const uint8* src, color_space space, int32 width, int32 height, uint32* dst)
{
	size_t pixels = size_t(width) * height;
	for (size_t i = 0; i < pixels; i++) {
		uint32 r, g, b;
		if (space == B_GRAY8) {
			r = g = b = src[i];
		} else {
			// The pixel is put together from its two bytes, low byte first, so the result depends
			// neither on the host's byte order nor on the alignment of src.
			uint16 p = uint16(src[2 * i] | (src[2 * i + 1] << 8));
			if (space == B_RGB16) {
				r = (p >> 11) & 0x1F; g = (p >> 5) & 0x3F; b = p & 0x1F;
				// The top bits are repeated at the bottom so that full scale stays full scale: a
				// 5-bit 31 becomes 248 | 7 = 255, a 6-bit 63 becomes 252 | 3 = 255, and a 5-bit 16
				// becomes 128 | 4 = 132.
				r = (r << 3) | (r >> 2); g = (g << 2) | (g >> 4); b = (b << 3) | (b >> 2);
			} else {
				// Five bits for each colour here; the top bit of the 16 is ignored.
				r = (p >> 10) & 0x1F; g = (p >> 5) & 0x1F; b = p & 0x1F;
				r = (r << 3) | (r >> 2); g = (g << 3) | (g >> 2); b = (b << 3) | (b >> 2);
			}
		}
		dst[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
	}
}

}  // namespace

// Built from the track's own fields and not from fInput.format, so a producer that connects with
// another size does not change the file.
media_format DiskWriter::TrackFormat() const
{
	return raw_rgb32_format(uint32(fTrackWidth), uint32(fTrackHeight),
		float(fTrackRate.PerSecond()));
}

// A width or height that is not positive is replaced by its default on its own; the other side
// keeps the value given.
DiskWriter::DiskWriter(entry_ref ref, media_file_format file_format, media_codec_info video_codec,
	media_codec_info audio_codec, uint32 internal_id, const output_format& format)
	: BMediaNode("DiskWriter"),
	  BMediaEventLooper(),
	  BBufferConsumer(B_MEDIA_RAW_VIDEO),
	  BFileInterface(),
	  fInternalID(internal_id),
	  fAddOn(nullptr),
	  fFileFormat(file_format),
	  fVideoCodec(video_codec),
	  fAudioCodec(audio_codec),
	  fConnected(false),
	  fRegistered(false),
	  fBufferGroup(nullptr),
	  fRingBuffers{nullptr, nullptr, nullptr},
	  fRef(ref),
	  fMediaFile(nullptr),
	  fTrack(nullptr),
	  fDataStatus(0),
	  fTrackWidth(format.width > 0 ? format.width : kDefaultOutputWidth),
	  fTrackHeight(format.height > 0 ? format.height : kDefaultOutputHeight),
	  fTrackRate(format.rate),
	  fResult(std::make_shared<write_result>())
{
	diag_printf("DiskWriter::DiskWriter\n");
	fInput.format.type = B_MEDIA_RAW_VIDEO;
	strcpy(fInput.name, "Video Test");
	AddNodeKind(B_FILE_INTERFACE);
	AddNodeKind(B_PHYSICAL_OUTPUT);
	SetEventLatency(kEventLatency);
	SetPriority(B_REAL_TIME_PRIORITY);
	// Registering comes last because it leads to NodeRegistered, which starts the node's thread:
	// the latency, the priority and the members have to be in place by then. fRegistered lets the
	// destructor unregister only a node that was registered.
	BMediaRoster* roster = BMediaRoster::Roster();
	if (roster != nullptr && roster->RegisterNode(this) == B_OK)
		fRegistered = true;
}

DiskWriter::~DiskWriter()
{
	diag_printf("DiskWriter::~DiskWriter\n");
	// The node's thread is stopped first and the sound's after it, so that neither is still
	// writing to a track when the file is closed.
	Quit();
	FinishSound();
	// Closing finishes the movie on disk; the trailer and the last writes
	// can fail like any frame.
	if (fMediaFile != nullptr)
		fResult->close = fMediaFile->CloseFile();
	// Set after the close status, so a thread that sees `closed` true can read `close` as final.
	// It is set as well when there was no file to close.
	fResult->closed = true;
	delete fMediaFile;
	fMediaFile = nullptr;
	fTrack = nullptr;
	if (fRegistered)
		BMediaRoster::Roster()->UnregisterNode(this);
	DeleteBuffers();
}

BMediaAddOn* DiskWriter::AddOn(int32* internalID) const
{
	diag_printf("DiskWriter::AddOn\n");
	if (internalID != nullptr)
		*internalID = int32(fInternalID);
	return fAddOn;
}

void DiskWriter::NodeRegistered()
{
	diag_printf("DiskWriter::NodeRegistered\n");
	fInput.node = Node();
	// The node has one input, with id 0 on its control port. The consumer methods compare the
	// destination they are given with this one.
	fInput.destination = media_destination(ControlPort(), 0);
	fInput.source = media_source::null;
	fInput.format.type = B_MEDIA_RAW_VIDEO;
	Run();
}

void DiskWriter::Start(bigtime_t performanceTime)
{
	BMediaEventLooper::Start(performanceTime);
	// HandleEvent does not change the run state on B_START, so it is set here. BufferReceived
	// gives back whatever arrives while the state is B_STOPPED.
	SetRunState(B_STARTED);
	// Offline no clock runs, so the time is put at the start itself to make the queued start event
	// due.
	if (RunMode() == B_OFFLINE)
		SetOfflineTime(performanceTime);
}

void DiskWriter::SetOfflineTime(bigtime_t offlineTime)
{
	BMediaEventLooper::SetOfflineTime(offlineTime);
}

status_t DiskWriter::HandleMessage(int32 code, const void* data, size_t size)
{
	diag_printf("DiskWriter::HandleMessage\n");
	if (BBufferConsumer::HandleMessage(code, data, size) == B_OK)
		return B_OK;
	if (BMediaNode::HandleMessage(code, data, size) == B_OK)
		return B_OK;
	HandleBadMessage(code, data, size);
	return B_ERROR;
}

// A producer that declines the buffers offered in Connected is only reported. WriteBuffer reads
// the frame from whichever buffer arrives.
status_t DiskWriter::RequestCompleted(const media_request_info& info)
{
	diag_printf("DiskWriter::RequestCompleted\n");
	if (info.what == media_request_info::B_SET_OUTPUT_BUFFERS_FOR && info.status != B_OK)
		diag_printf("DiskWriter::RequestCompleted: Not using our buffers!\n");
	return B_OK;
}

// Negotiates by editing `format` in place: an open type, colour space or size is filled in, and
// what cannot be converted is refused.
status_t DiskWriter::AcceptFormat(const media_destination& dest, media_format* format)
{
	diag_printf("DiskWriter::AcceptFormat\n");
	if (format == nullptr)
		return B_BAD_VALUE;
	if (dest != fInput.destination) {
		diag_printf("DiskWriter::AcceptFormat - BAD DESTINATION\n");
		return B_MEDIA_BAD_DESTINATION;
	}
	if (format->type == B_MEDIA_NO_TYPE)
		format->type = B_MEDIA_RAW_VIDEO;
	if (format->type != B_MEDIA_RAW_VIDEO) {
		diag_printf("DiskWriter::AcceptFormat - BAD FORMAT\n");
		return B_MEDIA_BAD_FORMAT;
	}
	// A reference into the caller's format, so the assignment below changes the proposal itself.
	color_space& space = format->u.raw_video.display.format;
	switch (space) {
		case B_GRAY8:
		case B_RGB16:
		case B_RGB32:
		case B_RGB15:
			break;
		case B_NO_COLOR_SPACE:
			space = B_RGB32;
			break;
		// 4:2:0 planes of the track's size go to an encoder that takes them
		// as they are, unconverted; a preview wants B_RGB32.
		case B_YCbCr420:
			// The track exists only after SetRef, so 4:2:0 can be agreed only when SetRef came
			// before the negotiation. A size still open fails this test too, since it is filled in
			// further down.
			if (fTrack != nullptr && fTrack->TakesYCbCr420() && !fFrameHook
				&& format->u.raw_video.display.line_width == uint32(fTrackWidth)
				&& format->u.raw_video.display.line_count == uint32(fTrackHeight))
				break;
			return B_MEDIA_BAD_FORMAT;
		default:
			diag_printf("AcceptFormat - not a format we know about!\n");
			return B_MEDIA_BAD_FORMAT;
	}
	// A size left open (a producer that has not fixed its own yet) is the
	// track's.
	media_video_display_info& display = format->u.raw_video.display;
	// One open side replaces both: 640 by 0 becomes the track's width and height, not 640 by the
	// track's height.
	if (display.line_width == 0 || display.line_count == 0) {
		display.line_width = fTrackWidth;
		display.line_count = fTrackHeight;
	}
	char text[256];
	if (!string_for_format(*format, text, sizeof(text)))
		strcpy(text, "(unknown format)");
	diag_printf("DiskWriter::AcceptFormat: %s\n", text);
	return B_OK;
}

status_t DiskWriter::GetNextInput(int32* cookie, media_input* outInput)
{
	diag_printf("DiskWriter::GetNextInput\n");
	if (cookie == nullptr || outInput == nullptr)
		return B_BAD_VALUE;
	// Cookie 0 gives the single input and is raised to 1; the next call ends the listing with this
	// error.
	if (*cookie > 0) {
		diag_printf("DiskWriter::GetNextInput - - BAD INDEX\n");
		return B_MEDIA_BAD_DESTINATION;
	}
	fInput.node = Node();
	fInput.destination.id = *cookie;
	strcpy(fInput.name, "Video Test");
	*outInput = fInput;
	(*cookie)++;
	return B_OK;
}

void DiskWriter::DisposeInputCookie(int32 /*cookie*/)
{
}

status_t DiskWriter::Connected(const media_source& producer, const media_destination& /*where*/,
	const media_format& withFormat, media_input* outInput)
{
	diag_printf("DiskWriter::Connected\n");
	fInput.source = producer;
	fInput.format = withFormat;
	fInput.node = Node();
	strcpy(fInput.name, "Video Test");
	if (outInput != nullptr)
		*outInput = fInput;
	if (CreateBuffers(withFormat) != B_OK) {
		diag_printf("DiskWriter::Connected - COULDN'T CREATE BUFFERS\n");
		// The source is forgotten again so that a later FormatChanged or Disconnected from this
		// producer does not match a connection that was never made.
		fInput.source = media_source::null;
		return B_ERROR;
	}
	int32 changeTag = 0;
	// The producer's answer comes back through RequestCompleted. The final true announces that the
	// buffers will be reclaimed: the group remains this node's, and DeleteBuffers frees it.
	SetOutputBuffersFor(producer, fInput.destination, fBufferGroup, nullptr, &changeTag, true);
	fConnected = true;
	diag_printf("DiskWriter::Connected - EXIT\n");
	return B_OK;
}

void DiskWriter::Disconnected(const media_source& producer, const media_destination& where)
{
	diag_printf("DiskWriter::Disconnected\n");
	// The buffers are kept until the next CreateBuffers or the destructor. Frames still queued are
	// recycled unwritten by HandleEvent, because fConnected is false.
	if (producer == fInput.source && where == fInput.destination) {
		fInput.source = media_source::null;
		fConnected = false;
	}
}

status_t DiskWriter::FormatChanged(const media_source& producer, const media_destination& consumer,
	int32 /*changeTag*/, const media_format& format)
{
	diag_printf("DiskWriter::FormatChanged\n");
	if (consumer != fInput.destination)
		return B_MEDIA_BAD_DESTINATION;
	if (producer != fInput.source)
		return B_MEDIA_BAD_SOURCE;
	// WriteBuffer reads the frame's size and colour space from here, and HandleEvent the frame
	// rate for its stop arithmetic, so this has to follow the stream.
	fInput.format = format;
	return CreateBuffers(format);
}

status_t DiskWriter::GetLatencyFor(const media_destination& forWhom, bigtime_t* outLatency,
	media_node_id* outTimeSource)
{
	diag_printf("DiskWriter::GetLatencyFor\n");
	if (forWhom != fInput.destination)
		return B_MEDIA_BAD_DESTINATION;
	if (outLatency != nullptr)
		*outLatency = kEventLatency;
	if (outTimeSource != nullptr)
		*outTimeSource = TimeSource()->ID();
	return B_OK;
}

void DiskWriter::BufferReceived(BBuffer* buffer)
{
	diag_printf("DiskWriter::Buffer #%d received\n", int(buffer->ID()));
	// A stopped node queues nothing; the buffer goes straight back to its group so that the
	// producer does not run short.
	if (RunState() == B_STOPPED) {
		buffer->Recycle();
		return;
	}
	bigtime_t start = buffer->Header()->start_time;
	// Moving the time to the frame's stamp makes the event added below due.
	if (RunMode() == B_OFFLINE)
		SetOfflineTime(start);
	// The cleanup flag gives the buffer back if the event is flushed before it is handled, as
	// HandleStopEvent does.
	media_timed_event event(start, BTimedEventQueue::B_HANDLE_BUFFER, buffer,
		BTimedEventQueue::B_RECYCLE_BUFFER);
	EventQueue()->AddEvent(event);
}

void DiskWriter::ProducerDataStatus(const media_destination& forWhom, int32 status,
	bigtime_t atPerformanceTime)
{
	diag_printf("DiskWriter::ProducerDataStatus\n");
	if (forWhom != fInput.destination)
		return;
	// Queued and not applied at once, so that the status takes its turn among the frames by time.
	// It travels in the event's data field.
	media_timed_event event(atPerformanceTime, BTimedEventQueue::B_DATA_STATUS, nullptr,
		BTimedEventQueue::B_NO_CLEANUP, status, 0);
	EventQueue()->AddEvent(event);
}

void DiskWriter::HandleEvent(const media_timed_event* event, bigtime_t /*lateness*/, bool /*realTimeEvent*/)
{
	diag_printf("DiskWriter::HandleEvent\n");
	switch (event->type) {
		case BTimedEventQueue::B_START:
			diag_printf("DiskWriter::HandleEvent - START\n");
			// Requests made before this start no longer count, so the new roll begins with none
			// outstanding.
			fStartedAt = event->event_time;
			fFramesAhead = 0;
			break;
		case BTimedEventQueue::B_STOP:
			diag_printf("DiskWriter::HandleEvent - STOP\n");
			HandleStopEvent(event);
			break;
		case BTimedEventQueue::B_SEEK:
			diag_printf("DiskWriter::HandleEvent - SEEK EVENT\n");
			SetOfflineTime(event->event_time);
			break;
		case BTimedEventQueue::B_HANDLE_BUFFER: {
			diag_printf("DiskWriter::HandleEvent - HANDLE BUFFER\n");
			BBuffer* buffer = static_cast<BBuffer*>(event->pointer);
			if (RunState() == B_STARTED && fConnected) {
				bool available = fDataStatus == B_DATA_AVAILABLE;
				bool offline = RunMode() == B_OFFLINE;
				// The last frame before a stop asks for nothing more: a frame
				// made past the stop would never be written, yet upstream
				// (a transition's progress, a motion filter) would count it.
				// The stop then falls due without that frame.
				const bigtime_t stamp = buffer->Header()->start_time;
				const double rate = fInput.format.u.raw_video.field_rate;
				const media_timed_event* stop = offline && rate > 0
					? EventQueue()->FindFirstMatch(stamp, BTimedEventQueue::B_AFTER_TIME, true,
						BTimedEventQueue::B_STOP)
					: nullptr;
				// Without a queued stop the time is unreachably late, so `last` stays false and
				// the loop below asks for only one frame ahead.
				const bigtime_t stopTime = stop != nullptr ? stop->event_time : B_INFINITE_TIMEOUT;
				// In microseconds, cut to a whole number: 25 frames a second give 40000, 29.97
				// give 33366.
				const bigtime_t frame = rate > 0 ? bigtime_t(1000000.0 / rate) : 0;
				const bool last = stopTime < stamp + frame;
				// This buffer answers one earlier request. The count can already be 0, as for the
				// first frame after a start, which was not asked for here.
				if (fFramesAhead > 0)
					fFramesAhead--;
				// The next frames are asked for before this one is encoded, so
				// that upstream makes them meanwhile: decoding, effects and
				// encoding overlap. The next frame is asked for unless this
				// is the last; a later one only when it and the frame after
				// it are clearly before the stop, so that no frame past the
				// stop is made whatever the rounding of the stamps.
				bool requested = false;
				if (offline && available && !last) {
					while (fFramesAhead < kFramesAhead) {
						// `ahead` counts frames from the one in hand. With 40000 a frame, stamp 0,
						// nothing outstanding and a stop at 160000, the first is asked for without
						// a test; the second passes, as 0 + 3 * 40000 + 40000 is not past 160000;
						// the third gives 200000 and ends the loop, so two frames are on their
						// way.
						const int64 ahead = fFramesAhead + 1;
						if (ahead > 1 && (frame <= 0 || stopTime == B_INFINITE_TIMEOUT
							|| stamp + (ahead + 1) * frame + frame > stopTime))
							break;
						if (RequestAdditionalBuffer(fInput.source, buffer) != B_OK)
							break;
						fFramesAhead++;
						requested = true;
					}
					// Frames asked for earlier are on their way.
					requested = requested || fFramesAhead > 0;
				}
				// A frame stamped before this start belongs to an earlier
				// roll: it is never written.
				const bool handedOn = stamp > fStartedAt && WriteBuffer(buffer);
				// No further buffer will come to move the offline time, so the node moves it to
				// the stop itself; otherwise the stop would not fall due.
				if (last && stopTime > OfflineTime())
					SetOfflineTime(stopTime);
				if (!available)
					diag_printf("No data available, don't request buffers\n");
				if (!offline)
					diag_printf("Not in offline mode, don't request buffers\n");
				// A buffer handed on to the encoder comes back from there.
				if (!handedOn)
					buffer->Recycle();
				if (offline && available && !last) {
					diag_printf(requested ? "DiskWriter: Buffer Requested !\n"
						: "Error while requesting additional buffers..\n");
				}
				// The producer has nothing more to send, so a stop at the present offline time is
				// queued to end the roll through HandleStopEvent.
				if (fDataStatus == B_DATA_NOT_AVAILABLE) {
					media_timed_event stop(OfflineTime(), BTimedEventQueue::B_STOP);
					EventQueue()->AddEvent(stop);
				}
			} else {
				diag_printf("DiskWriter : Recycling buffer");
				buffer->Recycle();
			}
			break;
		}
		case BTimedEventQueue::B_DATA_STATUS:
			diag_printf("DiskWriter::HandleEvent - DATA_STATUS EVENT\n");
			// Only stored: it takes effect when the next buffer is handled, where it decides
			// whether more frames are requested.
			fDataStatus = event->data;
			break;
		default:
			diag_printf("DiskWriter::HandleEvent - BAD EVENT\n");
			break;
	}
}

// Offline, a stop with a start queued behind it only joins two segments; otherwise the node really
// stops.
void DiskWriter::HandleStopEvent(const media_timed_event* /*event*/)
{
	if (RunMode() == B_OFFLINE) {
		// A start already queued for later: the next segment follows at once.
		const media_timed_event* start = EventQueue()->FindFirstMatch(OfflineTime(),
			BTimedEventQueue::B_AFTER_TIME, true, BTimedEventQueue::B_START);
		if (start != nullptr) {
			// The time jumps over the gap to that start. Nothing is flushed on this path, so
			// buffers already queued stay in the queue.
			SetOfflineTime(start->event_time);
			SetRunState(B_STARTED);
			return;
		}
	}
	// Only buffer events are flushed, each buffer being recycled by its cleanup flag; starts and
	// status events stay queued.
	EventQueue()->FlushEvents(0, BTimedEventQueue::B_ALWAYS, true, BTimedEventQueue::B_HANDLE_BUFFER);
	SetRunState(B_STOPPED);
}

bool DiskWriter::WriteBuffer(BBuffer* buffer)
{
	diag_printf("DiskWriter::WriteBuffer\n");
	if (buffer == nullptr) {
		diag_printf("Buffer is NULL, bailing out..\n");
		return false;
	}
	// Skipped frames count neither as written nor towards the sound, so the first frame after them
	// is frame 1 of the file. A frame HandleEvent rejects by its stamp does not get here and uses
	// up no skip.
	if (fSkipped > 0) {
		fSkipped--;
		return false;
	}
	diag_printf("Writing buffer in track...\n");
	if (fTrack == nullptr && !fFrameHook) {
		diag_printf("Problem while writing buffer\n");
		return false;
	}
	bool handedOn = false;
	const media_raw_video_format& video = fInput.format.u.raw_video;
	int32 width = int32(video.display.line_width);
	int32 height = int32(video.display.line_count);
	color_space space = video.display.format;
	int32 bpp = bytes_per_pixel_of(space);
	// For 4:2:0 this is 0, as bpp is, and the planes' real size replaces it below.
	size_t needed = size_t(width) * height * bpp;
	size_t used = buffer->SizeUsed();
	int32 flags = int32(buffer->Header()->u.encoded_video.field_flags);
	status_t status = B_ERROR;
	// The encoder always gets exactly one track-sized frame: 4:2:0 planes as
	// they are, else B_RGB32; frames of another size or colour space are
	// converted and scaled, and a buffer smaller than its format says is
	// refused.
	if (space == B_YCbCr420) {
		// Planes of the track's size only (AcceptFormat saw to that).
		needed = ycbcr420_bytes(width, height);
		if (width == fTrackWidth && height == fTrackHeight && fTrack != nullptr && used >= needed
			&& buffer->SizeAvailable() >= needed) {
			// The planes go to the encoder as they are, not copied: the
			// buffer is recycled once the encoder has taken them.
			status = fTrack->WriteYCbCr420Frame(buffer->Data(), flags, [buffer] { buffer->Recycle(); });
			// True even if the write failed: recycling is now left to the callback passed above,
			// and the caller must not do it a second time.
			handedOn = true;
			NoteWrite(status);
		} else {
			status = B_BAD_VALUE;
		}
	} else if (width <= 0 || height <= 0 || bpp == 0 || used < needed || buffer->SizeAvailable() < needed) {
		status = B_BAD_VALUE;
	} else if (space == B_RGB32 && width == fTrackWidth && height == fTrackHeight) {
		// The frame already has the shape the track wants and goes on without a copy. The pixel
		// aspect is looked at only on the scaling path below.
		status = WriteFrame(buffer->Data(), flags);
		NoteWrite(status);
	} else {
		const void* source = buffer->Data();
		std::vector<uint32> converted;
		// Colour comes before size, because the scaler is handed rows of 32-bit pixels.
		if (space != B_RGB32) {
			converted.resize(size_t(width) * height);
			convert_to_rgb32(static_cast<const uint8*>(source), space, width, height, converted.data());
			source = converted.data();
		}
		float aspect = 1.0f;
		if (video.pixel_width_aspect > 0 && video.pixel_height_aspect > 0)
			aspect = float(video.pixel_width_aspect) / float(video.pixel_height_aspect);
		// A member and not a local, so its memory is reused from frame to frame; a 1920 by 1080
		// track needs 8294400 bytes.
		fScaled.resize(size_t(fTrackWidth) * fTrackHeight * 4);
		status = fScaler.Scale(source, width, height, size_t(width) * height * 4, fScaled.data(),
			fTrackWidth, fTrackHeight, aspect);
		if (status == B_OK) {
			status = WriteFrame(fScaled.data(), flags);
			NoteWrite(status);
		}
	}
	// Only a frame that was written moves the count on, so the sound is let through up to the end
	// of that frame and does not run ahead of the picture.
	if (status == B_OK)
		WriteSoundFor(++fFramesWritten);
	diag_printf(status == B_OK ? "Buffer written successfully\n" : "Problem while writing buffer\n");
	return handedOn;
}

// `bits` must hold a full frame of 32-bit pixels at the track's size; no length is passed along. A
// hook takes precedence over the track, and its status is treated as the write's.
status_t DiskWriter::WriteFrame(const void* bits, int32 flags)
{
	if (fFrameHook)
		return fFrameHook(static_cast<const uint32*>(bits), fTrackWidth, fTrackHeight);
	return fTrack->WriteFrames(bits, 1, flags);
}

void DiskWriter::NoteWrite(status_t status)
{
	// The exchange succeeds only while the stored status is still B_OK, so the first failure is
	// kept and later ones do not overwrite it.
	status_t none = B_OK;
	if (status != B_OK)
		fResult->write.compare_exchange_strong(none, status);
	else
		fResult->frames++;
}

// Replaces the group by one for the new format: four buffers of four bytes a pixel, then the ring
// in the format's own depth. At 720 by 576 in B_RGB16 that is 1658880 bytes for a plain buffer and
// 829440 for a ring buffer.
status_t DiskWriter::CreateBuffers(const media_format& format)
{
	diag_printf("DiskWriter::CreateBuffers\n");
	DeleteBuffers();
	const media_raw_video_format& video = format.u.raw_video;
	diag_printf("DiskWriter::CreateBuffers - Colorspace = %d\n", int(video.display.format));
	uint32 width = video.display.line_width;
	uint32 height = video.display.line_count;
	size_t frameBytes = size_t(width) * height * 4;
	// The product is taken in 64 bits, so two large sides cannot wrap round to a small number of
	// pixels and pass.
	if (width == 0 || height == 0 || width > uint32(kMaxMediaFrameWidth) || height > uint32(kMaxMediaFrameHeight)
		|| int64(width) * height > kMaxMediaFramePixels) {
		diag_printf("DiskWriter::CreateBuffers - ERROR CREATING BUFFER GROUP\n");
		return B_MEDIA_BAD_FORMAT;
	}
	fBufferGroup = new BBufferGroup(frameBytes, kPlainBuffers, B_ANY_ADDRESS, B_FULL_LOCK);
	status_t status = fBufferGroup->InitCheck();
	if (status != B_OK) {
		diag_printf("DiskWriter::CreateBuffers - ERROR CREATING BUFFER GROUP\n");
		delete fBufferGroup;
		fBufferGroup = nullptr;
		return status;
	}
	// The ring: three frames of the format's size and colour space, added
	// as further buffers. The group holds their memory, so a buffer still
	// travelling when the group goes stays valid.
	int32 bpp = bytes_per_pixel_of(video.display.format);
	// Spaces without an entry, 4:2:0 among them, get four bytes a pixel; 4:2:0 itself needs only
	// one and a half.
	if (bpp == 0)
		bpp = 4;
	for (int32 slot = 0; slot < kRingSize; slot++) {
		buffer_clone_info info;
		info.offset = 0;
		info.size = size_t(width) * height * bpp;
		info.flags = slot;
		info.address = nullptr;
		status = fBufferGroup->AddBuffer(info);
		if (status != B_OK) {
			diag_printf("DiskWriter::CreateBuffers - ERROR ADDING BUFFER TO GROUP\n");
			return status;
		}
		diag_printf("DiskWriter::CreateBuffers - SUCCESSFUL ADD BUFFER TO GROUP\n");
	}
	BBuffer* list[kPlainBuffers + kRingSize] = {};
	if (fBufferGroup->GetBufferList(kRingSize, list) != B_OK)
		diag_printf("DiskWriter::CreateBuffers ERROR IN GET BUFFER LIST\n");
	// A failed GetBufferList was only printed. As the list starts out zeroed, a slot left unfilled
	// shows up here as null and ends in B_ERROR.
	for (int32 j = 0; j < kRingSize; j++) {
		fRingBuffers[j] = list[j];
		if (fRingBuffers[j] == nullptr) {
			diag_printf("DiskWriter::CreateBuffers ERROR MAPPING RING BUFFER\n");
			return B_ERROR;
		}
		diag_printf(" j = %d buffer = %08x\n", int(j), unsigned(fRingBuffers[j]->ID()));
	}
	diag_printf("DiskWriter::CreateBuffers - EXIT\n");
	return status;
}

void DiskWriter::DeleteBuffers()
{
	diag_printf("DiskWriter::DeleteBuffers\n");
	if (fBufferGroup != nullptr) {
		delete fBufferGroup;
		fBufferGroup = nullptr;
		// The ring's pointers refer to buffers of the group, so they are cleared together with it
		// and are not deleted one by one.
		for (BBuffer*& buffer : fRingBuffers)
			buffer = nullptr;
	}
	diag_printf("DiskWriter::DeleteBuffers - EXIT\n");
}

status_t DiskWriter::SetRef(const entry_ref& file, bool create, bigtime_t* outDuration)
{
	fRef = file;
	if (outDuration != nullptr)
		*outDuration = 0;
	// The sound writer goes before the file whose track it writes to.
	fSoundWriter.reset();
	delete fMediaFile;
	fMediaFile = nullptr;
	fTrack = nullptr;
	// With a hook, or without `create`, only the reference changes: fTrack stays null and
	// WriteBuffer depends on the hook alone.
	if (!create || fFrameHook)
		return B_OK;
	fMediaFile = new BMediaFile(&fRef, &fFileFormat, B_MEDIA_FILE_REPLACE_MODE);
	status_t status = fMediaFile->InitCheck();
	if (status != B_OK) {
		// With the pointer cleared, the destructor does not try to close a file that never opened.
		delete fMediaFile;
		fMediaFile = nullptr;
		return status;
	}
	// Tags are set before the track is made, and so before the header can be written.
	for (const auto& [key, value] : fTags)
		fMediaFile->SetTag(key.c_str(), value.c_str());
	media_format format = TrackFormat();
	// The encoder opens while the render sets up its first segment; the
	// header follows with the first frame (or the close), once it is open.
	fTrack = fMediaFile->CreateTrack(&format, &fVideoCodec, B_MEDIA_OPEN_ENCODER_ALONGSIDE);
	// The sound track is tried only once the video track exists.
	if (fTrack != nullptr && (status = CreateSoundTrack()) != B_OK) {
		// The sound's encoder does not take the output's sound.
		fTrack = nullptr;
		// With fTrack null, WriteBuffer refuses each frame; the file object stays and is closed by
		// the destructor.
		return status;
	}
	// The caller gets the track's own error if there is one, else B_MEDIA_BAD_FORMAT, so a missing
	// track is not reported as B_OK.
	if (fTrack == nullptr || status != B_OK) {
		show_media_alert("Alert!", "N'a pas pu creer la piste video!", "OK");
		fTrack = nullptr;
		// The caller learns that nothing will be written, and why.
		return status != B_OK ? status : fMediaFile->TrackError() != B_OK
			? fMediaFile->TrackError() : B_MEDIA_BAD_FORMAT;
	}
	StartSound();
	return B_OK;
}

// The file only has to exist; its type is taken from the format chosen for writing, not from its
// contents. outMimeType must have room for 256 bytes.
status_t DiskWriter::MimeTypeOf(const entry_ref& ref, char* outMimeType)
{
	struct stat info;
	if (ref.is_empty() || stat(ref.path().c_str(), &info) != 0)
		return B_ENTRY_NOT_FOUND;
	if (outMimeType != nullptr)
		snprintf(outMimeType, 256, "%s", fFileFormat.mime_type[0] != '\0' ? fFileFormat.mime_type
			: "application/octet-stream");
	return B_OK;
}

// outRef is filled in even when the file does not exist yet and the status is B_ENTRY_NOT_FOUND.
status_t DiskWriter::GetRef(entry_ref* outRef, char* outMimeType)
{
	if (outRef != nullptr)
		*outRef = fRef;
	return MimeTypeOf(fRef, outMimeType);
}

status_t DiskWriter::SniffRef(const entry_ref& /*file*/, char* outMimeType, float* outQuality)
{
	status_t status = MimeTypeOf(fRef, outMimeType);
	if (status == B_OK && outQuality != nullptr)
		*outQuality = 0.1f;
	return status;
}

status_t DiskWriter::GetNextFileFormat(int32* cookie, media_file_format* outFormat)
{
	return get_next_file_format(cookie, outFormat);
}

void DiskWriter::DisposeFileFormatCookie(int32 /*cookie*/)
{
}

status_t DiskWriter::GetDuration(bigtime_t* outDuration)
{
	// Asked by reference and not through fMediaFile, so it does not need this node to have the
	// file open.
	return MediaDuration(fRef, outDuration);
}
