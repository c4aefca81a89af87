/*
 * Plays the video track of a media file as a node that produces raw video. Registering the node
 * opens the file and starts its control loop, connecting settles frame size, colour space and
 * buffers, and starting sends frames. Live, a frame thread paces itself by the time source;
 * offline, the consumer asks for each further frame and the stamps move the offline clock. Both
 * ways take a buffer, fill its header, decode into it and send it. The stamps and the place in the
 * clip are counted separately, and their bases change under fLock because the frame thread reads
 * them.
 */
#include "media/FileReader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "media/DecodeTally.h"
#include "platform/media/Buffer.h"
#include "platform/media/BufferGroup.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/TimeSource.h"
#include "platform/mediafile/MediaFile.h"
#include "platform/support/Diagnostics.h"

namespace {

// At most this many frames in flight; a buffer's memory is made only when
// the frames in flight first need it.
constexpr int32 kBufferCount = 16;

void log_hook(const char* text)
{
	diag_printf("FileReader::");
	diag_printf("%s", text);
}

}  // namespace

FileReader::FileReader(const char* name, const char* path, int32 internal_id)
	: BMediaNode(name),
	  BMediaEventLooper(),
	  BBufferProducer(B_MEDIA_RAW_VIDEO),
	  BControllable(),
	  fInitStatus(B_NO_INIT),
	  fRoster(nullptr),
	  fInternalID(internal_id),
	  fRegistered(false),
	  fLock("FileReader"),
	  fBufferGroup(nullptr),
	  fBufferSize(0),
	  fFrameThread(-1),
	  fFrameSync(-1),
	  fFrameCount(0),
	  fFrameBase(0),
	  fPerformanceTimeBase(0),
	  fProcessingLatency(0),
	  fMediaTimeBase(0),
	  fMediaFrames(0),
	  fConnectedFormat(media_raw_video_format::wildcard),
	  fRunning(false),
	  fConnected(false),
	  fEnabled(false),
	  fPath(nullptr),
	  fPathChanged(0),
	  fFileStatus(B_NO_INIT),
	  fMediaFile(nullptr),
	  fTrack(nullptr),
	  fTrackCount(0),
	  fLeft(0), fTop(0), fRight(-1), fBottom(-1),
	  fColorSpace(B_RGB32),
	  fFramesSent(0),
	  fFramesInTrack(0),
	  fLastDecodeCount(0)
{
	fOutput.destination = media_destination::null;
	AddNodeKind(B_PHYSICAL_INPUT);
	// Set before registering, because OpenFile runs inside RegisterNode and may replace it with
	// the file's error. The test after registration keeps that error instead of covering it with
	// B_ERROR.
	fInitStatus = B_OK;
	// A null path becomes an empty one, which OpenFile reports as not found.
	fPath = strdup(path != nullptr ? path : "");
	fPathChanged = system_time();
	fRoster = BMediaRoster::Roster();
	// Opening the file happens in NodeRegistered, which the roster runs on
	// the node's thread before RegisterNode returns.
	if (fRoster != nullptr && fRoster->RegisterNode(this) == B_OK)
		fRegistered = true;
	else if (fInitStatus == B_OK)
		fInitStatus = B_ERROR;
}

FileReader::~FileReader()
{
	// The control thread goes first, so that no hook runs while the node
	// comes apart; then the frame thread and the connection.
	Quit();
	// HandleStop waits for the frame thread, which uses the buffers and the track deleted further
	// down.
	if (fRunning)
		HandleStop();
	if (fConnected)
		Disconnect(fOutput.source, fOutput.destination);
	if (fRegistered && fRoster != nullptr)
		fRoster->UnregisterNode(this);
	{
		BAutolock lock(fLock);
		delete fBufferGroup;
		fBufferGroup = nullptr;
	}
	delete fMediaFile;
	free(fPath);
}

status_t FileReader::InitCheck() const
{
	return fInitStatus;
}

// No add-on object is handed out, only the id given to the constructor.
BMediaAddOn* FileReader::AddOn(int32* internalID) const
{
	if (internalID != nullptr)
		*internalID = fInternalID;
	return nullptr;
}

// Fills in the output first, so that it names this node even when the file is unusable. Each
// failure leaves its reason in fInitStatus, which FormatProposal, PrepareToConnect and
// SendAdditionalBuffer check before they do anything with the clip.
void FileReader::OpenFile()
{
	fOutput.node = Node();
	fOutput.source = media_source(ControlPort(), 0);
	fOutput.destination = media_destination::null;
	strncpy(fOutput.name, Name(), sizeof(fOutput.name) - 1);
	// strncpy writes no final zero when the name fills the field.
	fOutput.name[sizeof(fOutput.name) - 1] = '\0';

	// A clip that cannot be used is reported, not fatal: InitCheck gives
	// the reason and the node produces nothing.
	if (fPath[0] == '\0') {
		fFileStatus = B_ENTRY_NOT_FOUND;
		diag_printf("FileReader: \"%s\": problem with get_ref_for_path() -- %s\n", fPath,
			strerror_status(fFileStatus));
		fInitStatus = fFileStatus;
		return;
	}
	fRef = entry_ref(fPath);
	fMediaFile = new BMediaFile(&fRef);
	fFileStatus = fMediaFile->InitCheck();
	if (fFileStatus != B_OK) {
		diag_printf("FileReader: %s: cannot contruct BMediaFile object -- %s\n", fPath,
			strerror_status(fFileStatus));
		fInitStatus = fFileStatus;
		return;
	}
	fTrackCount = fMediaFile->CountTracks();
	// Stops at the first video track. Without one, fTrack is left at the last track looked at, so
	// the test after the loop has to check the type as well as the pointer.
	for (int32 i = 0; i < fTrackCount; i++) {
		fTrack = fMediaFile->TrackAt(i);
		if (fTrack == nullptr) {
			diag_printf("FileReader: %s: cannot contruct BMediaTrack object\n", fPath);
			fInitStatus = B_ERROR;
			return;
		}
		status_t status = fTrack->EncodedFormat(&fTrackFormat);
		if (status != B_OK) {
			diag_printf("FileReader: %s: BMediaTrack::EncodedFormat error -- %s\n", fPath,
				strerror_status(status));
			fInitStatus = status;
			return;
		}
		if (fTrackFormat.type == B_MEDIA_ENCODED_VIDEO)
			break;
	}
	if (fTrack == nullptr || fTrackFormat.type != B_MEDIA_ENCODED_VIDEO) {
		// Only sound (or nothing): there is no picture to make.
		diag_printf("FileReader: %s: no video track -- %s\n", fPath, strerror_status(B_MEDIA_BAD_FORMAT));
		fInitStatus = B_MEDIA_BAD_FORMAT;
		return;
	}

	const media_video_display_info& display = fTrackFormat.u.encoded_video.output.display;
	fLeft = 0;
	fTop = 0;
	// The edges are inclusive: a width of 1920 gives a right edge of 1919, and the output format
	// adds the one back.
	fRight = float(display.line_width) - 1;
	fBottom = float(display.line_count) - 1;

	fOutput.format = media_format();
	fOutput.format.type = B_MEDIA_RAW_VIDEO;
	// The clip's own field rate is not put into the format: the rate stays a wildcard and Offer
	// takes the one asked for.
	fOutput.format.u.raw_video = media_raw_video_format::wildcard;
	fOutput.format.u.raw_video.interlace = 1;
	fOutput.format.u.raw_video.display.format = fColorSpace;
	fOutput.format.u.raw_video.display.line_width = uint32(fRight - fLeft + 1);
	fOutput.format.u.raw_video.display.line_count = uint32(fBottom - fTop + 1);

	media_format decoded;
	decoded.type = B_MEDIA_RAW_VIDEO;
	decoded.u.raw_video.display.format = B_RGB32;
	decoded.u.raw_video.display.line_width = display.line_width;
	decoded.u.raw_video.display.line_count = display.line_count;
	// Asks for B_RGB32 at the encoded size, so a track that can't be decoded is found here and not
	// at the first frame. Connect sets the format again for the connected size.
	status_t status = fTrack->DecodedFormat(&decoded);
	if (status != B_OK) {
		diag_printf("FileReader: %s: error with BMediaTrack::DecodedFormat() -- %s\n", fPath,
			strerror_status(status));
		fInitStatus = status;
	}
}

// The file is opened before the control loop starts, so events are handled only once the output is
// filled in. The loop runs even when opening failed.
void FileReader::NodeRegistered()
{
	OpenFile();
	Run();
}

void FileReader::Start(bigtime_t performanceTime)
{
	diag_printf("FileReader::Start()\n");
	BMediaEventLooper::Start(performanceTime);
}

void FileReader::SetTimeSource(BTimeSource* /*timeSource*/)
{
	// Wakes the frame thread, which works out its deadline again from the time source.
	if (fFrameSync >= 0)
		release_sem(fFrameSync);
}

void FileReader::Preroll()
{
}

status_t FileReader::HandleMessage(int32 /*code*/, const void* /*data*/, size_t /*size*/)
{
	return B_ERROR;
}

int32 FileReader::FrameWidth() const
{
	return int32(fConnectedFormat.display.line_width);
}

int32 FileReader::FrameHeight() const
{
	return int32(fConnectedFormat.display.line_count);
}

// Bytes of one frame in the connected format, with rows packed: 640 x 360 in B_RGB32 takes 921600.
// Buffer sizes and size_used both come from here, so it must agree with what the track decodes to.
size_t FileReader::FrameBytes() const
{
	if (fConnectedFormat.display.format == B_YCbCr420)
		return ycbcr420_bytes(FrameWidth(), FrameHeight());
	return size_t(FrameWidth()) * 4 * size_t(FrameHeight());
}

void FileReader::FillBlack(void* data) const
{
	if (fConnectedFormat.display.format != B_YCbCr420) {
		memset(data, 0, FrameBytes());
		return;
	}
	// Zero bytes are not black in Y'CbCr: black is luma 16 with both chroma planes at their
	// neutral 128. At 640 x 360 the first 230400 bytes are luma and the rest is chroma.
	const size_t luma = size_t(FrameWidth()) * size_t(FrameHeight());
	memset(data, 16, luma);
	memset(static_cast<uint8*>(data) + luma, 128, FrameBytes() - luma);
}

double FileReader::FieldRate() const
{
	return fConnectedFormat.field_rate;
}

// Performance time of a frame, counted from the last base. With a base of 2000000, fFrameBase 50
// and 25 frames a second, frame 75 is stamped 3000000.
bigtime_t FileReader::StampFor(int64 frameCounter) const
{
	double rate = FieldRate();
	// Written this way round, the test catches NaN as well as zero and negative rates.
	if (!(rate > 0))
		return fPerformanceTimeBase;
	return fPerformanceTimeBase + bigtime_t(double(frameCounter - int64(fFrameBase)) * (1000000.0 / rate));
}

// The field sequence is the running frame count, so callers raise fFrameCount before they come
// here.
void FileReader::FillHeader(media_header* header, bigtime_t startTime)
{
	header->type = B_MEDIA_RAW_VIDEO;
	header->size_used = uint32(FrameBytes());
	header->start_time = startTime;
	header->file_pos = 0;
	header->orig_size = 0;
	header->data_offset = 0;
	header->u.raw_video.field_gamma = 1.0f;
	header->u.raw_video.field_sequence = uint32(fFrameCount);
	header->u.raw_video.field_number = 0;
	header->u.raw_video.pulldown_number = 0;
	header->u.raw_video.first_active_line = 1;
	header->u.raw_video.line_count = uint16(FrameHeight());
}

// Decodes the frame at the clip's own place, which is counted apart from the stamps: from a base
// of 10000000 at 25 frames a second, the third call reads at 10080000. The buffer is filled
// whether or not decoding works, with black on failure, so the caller may send it either way.
status_t FileReader::DecodeNextFrame(void* data)
{
	double rate = FieldRate();
	bigtime_t mediaTime = fMediaTimeBase
		+ (rate > 0 ? bigtime_t(double(fMediaFrames) * (1000000.0 / rate)) : 0);
	// Moved on before reading, so a frame that fails to decode is passed over and not tried again
	// forever.
	fMediaFrames++;
	// The first frame's decode measures the processing latency: nothing is
	// decoded only to time it.
	const bigtime_t before = fLatencyMeasured ? 0 : system_time();
	status_t status = fTrack != nullptr ? fTrack->ReadFrameAt(mediaTime, data) : B_NO_INIT;
	// A failed read may return early, so only a successful one sets the latency.
	if (!fLatencyMeasured && status == B_OK) {
		fProcessingLatency = system_time() - before;
		fLatencyMeasured = true;
	}
	fLastDecodeCount = status == B_OK ? 1 : 0;
	if (fDecodeTally != nullptr && fTrack != nullptr && fTrack->FramesTimedByRate()) {
		char text[64];
		snprintf(text, sizeof(text), "%.6g", fTrackFormat.u.encoded_video.output.field_rate);
		fDecodeTally->Warn(std::string("the frames of ") + fPath
			+ " have no times of their own (shown in order at " + text + " frames a second)");
	}
	NoteDecode(mediaTime, status);
	TallyPictures();
	if (status != B_OK)
		FillBlack(data);  // never stale bytes
	return status;
}

// Every frame of the clip that is sent black counts as not decoded, past
// the end of the track too: a clip reaches past its file's end only when the
// file was cut short (its duration, read from what is left, says nothing of
// what is missing).
void FileReader::NoteDecode(bigtime_t /*mediaTime*/, status_t status)
{
	if (fDecodeTally == nullptr || fTrack == nullptr)
		return;
	fDecodeTally->Note(fPath, status == B_OK);
}

// The track keeps running totals, so only the growth since the last call is passed on. Totals of
// 12 and 5 after 10 and 4 are noted as 2 and 1; work done by DecodeAhead is thus counted once.
void FileReader::TallyPictures()
{
	if (fDecodeTally == nullptr || fTrack == nullptr)
		return;
	const int64 decoded = fTrack->CountDecodedPictures();
	const int64 converted = fTrack->CountConvertedPictures();
	if (decoded == fTalliedDecoded && converted == fTalliedConverted)
		return;
	fDecodeTally->NotePictures(decoded - fTalliedDecoded, converted - fTalliedConverted);
	fTalliedDecoded = decoded;
	fTalliedConverted = converted;
}

// The picture is converted here, on this node's thread while others
// render, and kept: the start that follows sends the copy. Without a buffer
// to convert into, it is only decoded.
void FileReader::DecodeAhead(bigtime_t mediaTime)
{
	if (fTrack == nullptr)
		return;
	// Disconnect keeps the buffer group, which is why an unconnected reader can have one. Its
	// buffers may be too small for the present format, hence the size check.
	BBuffer* scratch = fBufferGroup != nullptr && fBufferSize >= FrameBytes()
		? fBufferGroup->RequestBuffer(FrameBytes(), 0) : nullptr;
	if (scratch != nullptr) {
		fTrack->ReadFrameAhead(mediaTime, scratch->Data());
		scratch->Recycle();
	} else {
		fTrack->DecodeTo(mediaTime);
	}
	TallyPictures();
}

// Makes `mediaTime` the place of the next frame decoded. The callers hold fLock, because the two
// fields must change together for the frame thread.
void FileReader::Rebase(bigtime_t mediaTime)
{
	fMediaTimeBase = mediaTime;
	fMediaFrames = 0;
}

status_t FileReader::FormatSuggestionRequested(media_type type, int32 /*quality*/, media_format* format)
{
	if (format == nullptr)
		return B_BAD_VALUE;
	if (type != B_MEDIA_ENCODED_VIDEO)
		return B_MEDIA_BAD_FORMAT;
	*format = fOutput.format;
	return B_OK;
}

// On a refusal, `format` is overwritten with the node's own output format, so the asker sees what
// to propose instead.
status_t FileReader::FormatProposal(const media_source& output, media_format* format)
{
	if (format == nullptr)
		return B_BAD_VALUE;
	if (output != fOutput.source)
		return B_MEDIA_BAD_SOURCE;
	if (fInitStatus != B_OK)
		return fInitStatus;
	media_format offered;
	bool compatible = Offer(*format, &offered);
	*format = compatible ? offered : fOutput.format;
	return compatible ? B_OK : B_MEDIA_BAD_FORMAT;
}

// Lays the request over the node's own format and reports whether the two agree. The proposal, the
// preparation and the connection all pass through here, so they judge a format by the same rules.
bool FileReader::Offer(const media_format& format, media_format* offered) const
{
	*offered = fOutput.format;
	if (format.type != B_MEDIA_RAW_VIDEO)
		return format_is_compatible(fOutput.format, format);
	// A size asked for is decoded to directly, the picture fitted into it
	// with its aspect kept; rows are always 4 x width bytes.
	const media_raw_video_format& asked = format.u.raw_video;
	media_raw_video_format& video = offered->u.raw_video;
	uint32 width = asked.display.line_width, height = asked.display.line_count;
	// No size at all means the clip's own; only one of the two given is refused. The product is
	// taken in 64 bits, as two large 32-bit sides could overflow it.
	if (width != 0 || height != 0) {
		if (width == 0 || height == 0 || width > uint32(kMaxMediaFrameWidth)
			|| height > uint32(kMaxMediaFrameHeight)
			|| int64(width) * height > kMaxMediaFramePixels)
			return false;
		// 4:2:0 planes where the track decodes to them, else B_RGB32.
		const bool planar = asked.display.format == B_YCbCr420;
		if (planar && (fTrack == nullptr || !fTrack->DecodesYCbCr420(int32(width), int32(height))))
			return false;
		// Zero means no demand on the rows. At a width of 1920, planar frames must have 1920 bytes
		// a row and B_RGB32 frames 7680.
		if (asked.display.bytes_per_row != 0
			&& asked.display.bytes_per_row != width * (planar ? 1 : 4))
			return false;
		if (planar)
			video.display.format = B_YCbCr420;
		// Compared before the next lines overwrite the clip's size with the one asked for.
		bool encodedSize = width == video.display.line_width && height == video.display.line_count;
		video.display.line_width = width;
		video.display.line_count = height;
		video.display.bytes_per_row = asked.display.bytes_per_row;
		// Fitted pixels are square.
		if (!encodedSize && asked.pixel_width_aspect == 0 && asked.pixel_height_aspect == 0) {
			video.pixel_width_aspect = 1;
			video.pixel_height_aspect = 1;
		}
	}
	// The rate the chain runs at is kept: it paces the clip.
	if (asked.field_rate > 0)
		video.field_rate = asked.field_rate;
	// A colour space that was not taken over above is caught by this last comparison.
	return format_is_compatible(*offered, format);
}

status_t FileReader::FormatChangeRequested(const media_source& source,
	const media_destination& /*destination*/, media_format* ioFormat, int32* /*_deprecated_*/)
{
	log_hook("FormatChangeRequested()\n");
	if (source != fOutput.source)
		return B_MEDIA_BAD_SOURCE;
	if (ioFormat == nullptr || ioFormat->type != B_MEDIA_RAW_VIDEO)
		return B_ERROR;
	// Works on a copy, so a refusal leaves the connected format as it was.
	media_raw_video_format changed = ioFormat->u.raw_video;
	if (changed.display.line_width == 0 || changed.display.line_count == 0
		|| changed.display.line_width > uint32(kMaxMediaFrameWidth)
		|| changed.display.line_count > uint32(kMaxMediaFrameHeight)
		|| int64(changed.display.line_width) * changed.display.line_count > kMaxMediaFramePixels
		|| (changed.display.format != B_RGB32 && changed.display.format != B_NO_COLOR_SPACE))
		return B_MEDIA_BAD_FORMAT;
	changed.display.format = B_RGB32;
	BAutolock lock(fLock);
	// The clip's place is kept across a change of rate.
	double rate = FieldRate();
	// Must run before the new format is stored, since the frames so far were counted at the old
	// rate. After 50 frames at 25 a second, 2000000 goes into the base and the count restarts; at
	// a new rate of 50 the same count would mean only one second.
	if (rate > 0)
		Rebase(fMediaTimeBase + bigtime_t(double(fMediaFrames) * (1000000.0 / rate)));
	fConnectedFormat = changed;
	if (fTrack != nullptr) {
		media_format decoded = *ioFormat;
		fTrack->DecodedFormat(&decoded);
	}
	// Larger frames need larger buffers; the old group's buffers still
	// travelling stay valid until they are recycled.
	if (fBufferGroup != nullptr && FrameBytes() > fBufferSize) {
		// The new group is made and checked before the old one is deleted, so a failed allocation
		// leaves the old buffers in place.
		BBufferGroup* group = new BBufferGroup(FrameBytes(), kBufferCount);
		if (group->InitCheck() != B_OK) {
			delete group;
			return B_NO_MEMORY;
		}
		delete fBufferGroup;
		fBufferGroup = group;
		fBufferSize = FrameBytes();
	}
	return B_OK;
}

status_t FileReader::GetNextOutput(int32* cookie, media_output* outOutput)
{
	if (cookie == nullptr || outOutput == nullptr)
		return B_BAD_VALUE;
	// There is one output: cookie 0 yields it, and the raised cookie ends the caller's loop at the
	// next call.
	if (*cookie != 0)
		return B_BAD_INDEX;
	*outOutput = fOutput;
	(*cookie)++;
	return B_OK;
}

status_t FileReader::DisposeOutputCookie(int32 /*cookie*/)
{
	return B_OK;
}

void FileReader::EnableOutput(const media_source& what, bool enabled, int32* /*_deprecated_*/)
{
	// While disabled, the frame thread goes on counting frames but neither decodes nor sends, so
	// the stamps move on and the clip stays where it is.
	if (what == fOutput.source)
		fEnabled = enabled;
}

status_t FileReader::GetLatency(bigtime_t* outLatency)
{
	if (outLatency == nullptr)
		return B_BAD_VALUE;
	*outLatency = EventLatency() + SchedulingLatency();
	return B_OK;
}

// Frames are sent only from the node's own group, so a group offered by the consumer is refused.
status_t FileReader::SetBufferGroup(const media_source&, BBufferGroup*)
{
	return B_ERROR;
}

status_t FileReader::VideoClippingChanged(const media_source&, int16, int16*,
	const media_video_display_info&, int32*)
{
	return B_ERROR;
}

status_t FileReader::SetPlayRate(int32, int32)
{
	return B_ERROR;
}

void FileReader::LateNoticeReceived(const media_source&, bigtime_t, bigtime_t)
{
}

void FileReader::LatencyChanged(const media_source&, const media_destination&, bigtime_t, uint32)
{
}

// First half of connecting: settles the format and reserves the output by storing the destination.
// Connect then confirms that or clears it again.
status_t FileReader::PrepareToConnect(const media_source& what, const media_destination& where,
	media_format* format, media_source* outSource, char* outName)
{
	if (format == nullptr || outSource == nullptr || outName == nullptr)
		return B_BAD_VALUE;
	diag_printf("FileReader::");
	diag_printf("PrepareToConnect() %ldx%ld\n", long(format->u.raw_video.display.line_width),
		long(format->u.raw_video.display.line_count));
	if (fConnected) {
		diag_printf("PrepareToConnect: Already connected\n");
		return EALREADY;
	}
	if (what != fOutput.source)
		return B_MEDIA_BAD_SOURCE;
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (fOutput.destination != media_destination::null)
		return B_MEDIA_ALREADY_CONNECTED;
	media_format offered;
	if (!Offer(*format, &offered)) {
		*format = fOutput.format;
		return B_MEDIA_BAD_FORMAT;
	}
	// A proposal of another type (the wildcard type) says nothing about the
	// frames: take ours.
	if (format->type != B_MEDIA_RAW_VIDEO) {
		*format = fOutput.format;
	}
	media_raw_video_format& video = format->u.raw_video;
	// FrameBytes and StampFor need a definite size, colour space and rate, so whatever both sides
	// left open gets a fixed value here.
	if (video.display.format == B_NO_COLOR_SPACE)
		video.display.format = B_RGB32;
	if (video.display.line_width == 0)
		video.display.line_width = 320;
	if (video.display.line_count == 0)
		video.display.line_count = 240;
	if (video.field_rate == 0)
		video.field_rate = 29.97f;
	*outSource = fOutput.source;
	snprintf(outName, B_MEDIA_NAME_LENGTH, "%s", fOutput.name);
	fOutput.destination = where;
	return B_OK;
}

// Second half of connecting. The format is judged again because it is passed in anew and need not
// be the one PrepareToConnect returned.
void FileReader::Connect(status_t error, const media_source& source,
	const media_destination& destination, const media_format& format, char* ioName)
{
	diag_printf("FileReader::");
	diag_printf("Connect() %ldx%ld\n", long(format.u.raw_video.display.line_width),
		long(format.u.raw_video.display.line_count));
	if (fConnected) {
		diag_printf("Connect: Already connected\n");
		return;
	}
	media_format offered;
	if (source != fOutput.source || error < B_OK || !Offer(format, &offered)
		|| format.type != B_MEDIA_RAW_VIDEO) {
		diag_printf("Connect: Connect error\n");
		// Undo what PrepareToConnect reserved.
		fOutput.destination = media_destination::null;
		return;
	}
	fOutput.destination = destination;
	if (ioName != nullptr) {
		strncpy(fOutput.name, ioName, sizeof(fOutput.name) - 1);
		fOutput.name[sizeof(fOutput.name) - 1] = '\0';
	}
	{
		BAutolock lock(fLock);
		double rate = fOutput.format.u.raw_video.field_rate;
		if (rate != 0) {
			fPerformanceTimeBase += bigtime_t(double(fFrameCount - int64(fFrameBase)) * 1000000.0 / rate);
			fFrameBase = uint32(fFrameCount);
		}
		fConnectedFormat = format.u.raw_video;
	}

	// Offline, a reader connected again to the consumer it fed before (a
	// cut back to its clip's file) asks no latency again.
	bigtime_t latency = 0;
	media_node_id timeSource = -1;
	// The remembered latency holds only for the same destination and only offline; live, it is
	// asked for at each connection.
	if (RunMode() == B_OFFLINE && destination == fLatencyDestination)
		latency = fDestinationLatency;
	else if (FindLatencyFor(destination, &latency, &timeSource) != B_OK)
		latency = 0;
	else if (RunMode() == B_OFFLINE) {
		fLatencyDestination = destination;
		fDestinationLatency = latency;
	}
	// The latency downstream plus one millisecond; GetLatency reports it together with the
	// scheduling latency.
	SetEventLatency(latency + 1000);

	{
		BAutolock lock(fLock);
		// The decoder writes frames of the connected size.
		if (fTrack != nullptr) {
			// DecodedFormat takes a pointer it may write through, so it gets a copy.
			media_format decoded = format;
			fTrack->DecodedFormat(&decoded);
		}
	}

	// The buffers of an earlier connection serve again when they are large
	// enough: a reader connected anew at every cut allocates nothing.
	bool reuse;
	{
		BAutolock lock(fLock);
		reuse = fBufferGroup != nullptr && fBufferSize >= FrameBytes();
	}
	if (!reuse) {
		// Allocated outside the lock, which is held only for the exchange, so the frame thread
		// isn't kept waiting for memory.
		BBufferGroup* group = new BBufferGroup(FrameBytes(), kBufferCount);
		if (group->InitCheck() != B_OK) {
			delete group;
			fOutput.destination = media_destination::null;
			return;
		}
		BAutolock lock(fLock);
		delete fBufferGroup;
		fBufferGroup = group;
		fBufferSize = FrameBytes();
	}
	// Set only once the buffers exist: SendAdditionalBuffer refuses to work until then.
	fConnected = true;
	fEnabled = true;
	if (fFrameSync >= 0)
		release_sem(fFrameSync);
}

void FileReader::Disconnect(const media_source& what, const media_destination& where)
{
	log_hook("Disconnect()\n");
	if (fConnected && what == fOutput.source && where == fOutput.destination) {
		// Cleared before taking the lock, so that the frame thread sends nothing more. It holds
		// fLock while it decodes and sends, so getting the lock means a frame under way is
		// finished before the destination is cleared.
		fEnabled = false;
		BAutolock lock(fLock);
		fOutput.destination = media_destination::null;
		// The buffers stay for the next connection.
		fConnected = false;
	} else {
		diag_printf("FileReader::");
		diag_printf(fConnected ? "Disconnect: Bad source and/or destination\n" : "Disconnect: Not connected\n");
	}
}

// Offline, this is what drives the clip: each request is answered with the next frame, whatever
// previous buffer or time it names.
void FileReader::AdditionalBufferRequested(const media_source& /*source*/,
	media_buffer_id /*previousBuffer*/, bigtime_t /*previousTime*/, const media_seek_tag* /*previousTag*/)
{
	SendAdditionalBuffer();
}

// Makes and sends one frame. The decoder's status is not looked at: a frame that can't be decoded,
// or lies past the end, goes out black and the clip keeps its length.
status_t FileReader::SendAdditionalBuffer()
{
	if (!fConnected || fBufferGroup == nullptr || fInitStatus != B_OK)
		return B_ERROR;
	BBuffer* buffer = fBufferGroup->RequestBuffer(FrameBytes(), 0);
	// Leaves before anything is counted, so a later request gets this same frame.
	if (buffer == nullptr)
		return B_ERROR;
	fFrameCount++;
	bigtime_t startTime = StampFor(fFrameCount);
	FillHeader(buffer->Header(), startTime);
	DecodeNextFrame(buffer->Data());
	if (SendBuffer(buffer, fOutput.source, fOutput.destination) != B_OK) {
		diag_printf("FileReader::");
		diag_printf("FrameGenerator: Error sending buffer\n");
		// The consumer recycles what it receives; a buffer that was not sent must go back to the
		// group here, or the group runs short.
		buffer->Recycle();
	}
	fFramesSent++;
	// The offline clock follows the frames, and the data status events are stamped with it.
	SetOfflineTime(startTime);
	return B_OK;
}

void FileReader::InitOfflineMode()
{
	fFramesSent = 0;
	fFramesInTrack = fTrack != nullptr ? fTrack->CountFrames() : 0;
}

void FileReader::HandleEvent(const media_timed_event* event, bigtime_t /*lateness*/, bool /*realTimeEvent*/)
{
	switch (event->type) {
		case BTimedEventQueue::B_START: {
			diag_printf("FileReader::");
			diag_printf("HandleEvent: Start -- %lld\n", (long long)event->event_time);
			bigtime_t stamp = RunMode() == B_OFFLINE ? OfflineTime() : event->event_time;
			if (fOutput.destination != media_destination::null)
				SendDataStatus(B_DATA_AVAILABLE, fOutput.destination, stamp);
			HandleStart(event->event_time);
			break;
		}
		case BTimedEventQueue::B_STOP:
			HandleStop();
			if (RunMode() == B_OFFLINE && fOutput.destination != media_destination::null)
				SendDataStatus(B_DATA_NOT_AVAILABLE, fOutput.destination, OfflineTime());
			break;
		case BTimedEventQueue::B_SEEK: {
			BAutolock lock(fLock);
			bigtime_t mediaTime = event->bigdata;
			// The reader seeks by time itself: the next frame is the one
			// showing at this media time, not the key frame before it.
			Rebase(mediaTime);
			// The seek time becomes the base of the stamps as well as of the clip, and frames are
			// counted from here. After 120 frames, a seek to 4000000 sets fFrameBase to 120 and
			// the next decode reads at 4000000.
			fPerformanceTimeBase = mediaTime;
			fFrameBase = uint32(fFrameCount);
			// The frame thread may be asleep until a deadline worked out from the old base.
			if (fFrameSync >= 0)
				release_sem(fFrameSync);
			// Offline, unconnected and with no start waiting (a reader whose
			// clip ended, told where a later clip of its file begins), it
			// decodes up to there now, while other clips render: the start
			// that follows decodes only its own frames.
			if (RunMode() == B_OFFLINE && !fConnected
				&& EventQueue()->FindFirstMatch(0, BTimedEventQueue::B_ALWAYS, true,
					BTimedEventQueue::B_START) == nullptr)
				DecodeAhead(mediaTime);
			break;
		}
		case BTimedEventQueue::B_WARP: {
			BAutolock lock(fLock);
			// Only the stamps get a new base; the clip goes on from where it is, unlike after a
			// seek.
			fPerformanceTimeBase = event->bigdata;
			fFrameBase = uint32(fFrameCount);
			if (fFrameSync >= 0)
				release_sem(fFrameSync);
			break;
		}
		case BTimedEventQueue::B_HANDLE_BUFFER:
			break;
		default:
			diag_printf("FileReader::");
			diag_printf("HandleEvent: Unhandled event -- %lx\n", (unsigned long)event->type);
			break;
	}
}

void FileReader::HandleStart(bigtime_t performanceTime)
{
	diag_printf("FileReader::");
	diag_printf("HandleStart(%lld)\n", (long long)performanceTime);
	if (fRunning) {
		diag_printf("HandleStart: Node already started\n");
		return;
	}
	{
		// The stamps start anew, but the clip's place is left alone, so a seek handled before the
		// start decides which frame comes first.
		BAutolock lock(fLock);
		fFrameCount = 0;
		fFrameBase = 0;
		fPerformanceTimeBase = performanceTime;
	}
	// Offline there is no frame thread: one frame is sent at once and the rest on request.
	// fRunning stays false, so HandleStop has nothing to wait for.
	if (RunMode() == B_OFFLINE) {
		SetOfflineTime(performanceTime);
		InitOfflineMode();
		SendAdditionalBuffer();
		SetRunState(B_STARTED);
		return;
	}
	// Starts at 0, so the frame thread sleeps on it until its deadline. Releasing it makes the
	// thread time itself again, and deleting it ends the thread.
	fFrameSync = create_sem(0, "frame synchronization");
	if (fFrameSync < B_OK) {
		fFrameSync = -1;
		return;
	}
	fFrameThread = spawn_thread(FrameGeneratorEntry, "frame generator", B_NORMAL_PRIORITY, this);
	if (fFrameThread < B_OK) {
		fFrameThread = -1;
		delete_sem(fFrameSync);
		fFrameSync = -1;
		return;
	}
	// Set before the thread is resumed, because the thread sends nothing while it is false.
	fRunning = true;
	resume_thread(fFrameThread);
}

void FileReader::HandleStop()
{
	diag_printf("FileReader::");
	diag_printf("HandleStop()\n");
	if (!fRunning) {
		diag_printf("HandleStop: Node isn't running\n");
		return;
	}
	sem_id sync = fFrameSync;
	// Cleared before the semaphore is deleted, so that other methods don't release one that is
	// gone.
	fFrameSync = -1;
	delete_sem(sync);
	status_t result;
	// Deleting the semaphore makes the thread's wait fail, and its loop ends. fLock must not be
	// held here: the thread may need it to finish its round, and both would wait forever.
	wait_for_thread(fFrameThread, &result);
	fFrameThread = -1;
	{
		BAutolock lock(fLock);
		Rebase(0);  // back to the first frame
	}
	fRunning = false;
}

status_t FileReader::FrameGeneratorEntry(void* data)
{
	static_cast<FileReader*>(data)->FrameGenerator();
	return B_OK;
}

void FileReader::FrameGenerator()
{
	// A copy of its own, since HandleStop sets the member to -1 while this thread still runs.
	sem_id sync = fFrameSync;
	bigtime_t deadline = system_time();
	fFramesSent = 0;
	fFramesInTrack = fTrack != nullptr ? fTrack->CountFrames() : 0;
	bool keepGoing = true;
	while (keepGoing) {
		// Timing out is the normal case: the deadline has come. An error other than that means the
		// semaphore was deleted, and the thread leaves.
		status_t waited = acquire_sem_etc(sync, 1, B_ABSOLUTE_TIMEOUT, deadline);
		if (waited != B_OK && waited != B_TIMED_OUT)
			break;
		// Held until the end of the round and let go at each `continue`, so no seek or format
		// change comes between stamping, decoding and sending.
		BAutolock lock(fLock);
		fFrameCount++;
		double rate = FieldRate();
		if (!(rate > 0))
			rate = 29.97;
		// Real time at which to start on the frame, early by the time decoding takes. With the
		// base at 10000000, three frames at 25 a second and a latency of 15000, it is 10105000.
		// The next round waits for it.
		deadline = TimeSource()->RealTimeFor(fPerformanceTimeBase, 0)
			+ bigtime_t(double(fFrameCount - int64(fFrameBase)) * (1000000.0 / rate)) - fProcessingLatency;
		if (system_time() > deadline)
			continue;  // late: this frame is dropped
		if (waited == B_OK)
			continue;  // woken early (seek, warp, connection): re-time
		if (!fRunning || !fEnabled || fBufferGroup == nullptr)
			continue;
		BBuffer* buffer = fBufferGroup->RequestBuffer(FrameBytes(), 0);
		// The frame's time passes without a picture. The clip's place moves only in
		// DecodeNextFrame, so the next frame sent follows the last one.
		if (buffer == nullptr)
			continue;
		bigtime_t startTime = StampFor(fFrameCount);
		FillHeader(buffer->Header(), startTime);
		buffer->Header()->time_source = TimeSource()->ID();
		status_t decoded = DecodeNextFrame(buffer->Data());
		// The black picture made for this status is not sent, whereas SendAdditionalBuffer does
		// send it.
		if (decoded == B_LAST_BUFFER_ERROR) {
			// The clip has ended: playback stops here.
			buffer->Recycle();
			keepGoing = false;
			continue;
		}
		if (SendBuffer(buffer, fOutput.source, fOutput.destination) != B_OK) {
			diag_printf("FileReader::");
			diag_printf("FrameGenerator: Error sending buffer\n");
			buffer->Recycle();
		}
		fFramesSent++;
	}
}

status_t FileReader::GetParameterValue(int32 id, bigtime_t* lastChange, void* value, size_t* ioSize)
{
	if (id != 0)
		return B_BAD_VALUE;
	if (lastChange == nullptr || value == nullptr || ioSize == nullptr)
		return B_BAD_VALUE;
	size_t length = strlen(fPath);
	// The path is cut to fit, but the size returned is its full length without the final zero:
	// with room for 8 bytes, a path of 12 characters gives 7 and a zero, and reports 12. With no
	// room nothing is written, which also keeps `room - 1` from wrapping round.
	size_t room = *ioSize;
	*lastChange = fPathChanged;
	*ioSize = length;
	if (room > 0) {
		size_t copy = std::min(room - 1, length);
		memcpy(value, fPath, copy);
		static_cast<char*>(value)[copy] = '\0';
	}
	return B_OK;
}

void FileReader::SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size)
{
	if (id != 0 || value == nullptr)
		return;
	// The value need not end in a zero: reading stops at `size`. Being a copy, `path` also stays
	// good after the old fPath is freed.
	std::string path(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), size));
	// Setting the same path again changes no time and sends no notice.
	if (path == fPath)
		return;
	free(fPath);
	fPath = strdup(path.c_str());
	fPathChanged = when;
	BroadcastNewParameterValue(when, 0, fPath, strlen(fPath));
}
