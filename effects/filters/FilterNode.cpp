/*
 * Takes video buffers at a single input, changes their pixels in place and sends the same buffer
 * on from the output. NodeRegistered fills in the input, and Connected then fixes the `format`
 * that gives each frame its line width and count. From there a buffer goes through BufferReceived,
 * filterBuffer and filterPicture to the kind's step. The latency trial takes the same path from
 * filterBuffer on, with a temporary buffer.
 */
#include "effects/filters/FilterNode.h"

#include <cstdio>
#include <cstring>

#include "effects/common/RawVideoFormat.h"
#include "effects/common/TrialBuffers.h"
#include "platform/media/Buffer.h"
#include "platform/media/TimeSource.h"
#include "platform/support/Diagnostics.h"

FilterNode::FilterNode(BMediaAddOn* addOn, const filter_description& kind)
	: BMediaNode("FilterNode"), EffectNode(addOn), kind(kind), values(default_values(kind.effect))
{
	// Binding takes the address of the values' storage, so `values` must not be resized or
	// replaced afterwards.
	bindParameters(kind.effect, values.data());
}

FilterNode::~FilterNode() = default;

void FilterNode::NodeRegistered()
{
	SetPriority(B_REAL_TIME_PRIORITY);
	Run();
	setUpFormatAndOutput();
	input.node = Node();
	input.source = media_source::null;
	input.destination = media_destination(ControlPort(), 0);
	input.format = format;
	snprintf(input.name, sizeof(input.name), "%s", "Video Input");
	initParameterValues();
}

bool FilterNode::isInputDestination(const media_destination& dest)
{
	return dest == input.destination;
}

bool FilterNode::anyInputConnected()
{
	return input.source != media_source::null;
}

status_t FilterNode::GetNextInput(int32* cookie, media_input* outInput)
{
	// There is one input: cookie 0 yields it and becomes 1, which ends the next call.
	if (cookie == nullptr || *cookie != 0)
		return B_BAD_INDEX;
	if (outInput != nullptr)
		*outInput = input;
	*cookie = 1;
	return B_OK;
}

status_t FilterNode::Connected(const media_source& producer, const media_destination& where,
	const media_format& withFormat, media_input* outInput)
{
	if (where != input.destination)
		return B_MEDIA_BAD_DESTINATION;
	if (input.source != media_source::null)
		return B_MEDIA_ALREADY_CONNECTED;
	input.source = producer;
	input.format = withFormat;
	if (outInput != nullptr)
		*outInput = input;
	format = withFormat;
	return B_OK;
}

void FilterNode::Disconnected(const media_source& producer, const media_destination& where)
{
	if (producer != input.source || where != input.destination)
		return;
	input.source = media_source::null;
	// While the output is still connected its format stays in force, and the input takes that over
	// instead of the wildcard.
	if (output.destination == media_destination::null)
		reset_raw_video_block(&format);
	input.format = format;
}

void FilterNode::BufferReceived(BBuffer* buffer)
{
	if (buffer == nullptr)
		return;
	if (buffer->Header()->destination != input.destination.id) {
		buffer->Recycle();
		return;
	}
	if (output.destination == media_destination::null || !output_enabled) {
		buffer->Recycle();
		return;
	}
	filterBuffer(buffer);
	// Read before sending, because after a successful SendBuffer the buffer is no longer this
	// node's to touch.
	const bigtime_t startTime = buffer->Header()->start_time;
	if (SendBuffer(buffer, output.source, output.destination) != B_OK)
		buffer->Recycle();
	if (RunMode() == B_OFFLINE)
		SetOfflineTime(startTime);
}

void FilterNode::filterBuffer(BBuffer* buffer)
{
	if (buffer == nullptr)
		return;
	diag_printf("FilterBuffer now: %lld\n", (long long)frameStepNow());
	diag_printf("now: %lld start_time: %lld\n", (long long)TimeSource()->Now(),
		(long long)buffer->Header()->start_time);

	// Never past the memory of the buffer, whatever its header says.
	size_t used = buffer->Header()->size_used;
	if (used > buffer->SizeAvailable())
		used = buffer->SizeAvailable();
	const media_video_display_info& display = format.u.raw_video.display;
	// Counts whole 32-bit words and drops leftover bytes: 307203 bytes give 76800 pixels, one
	// 320x240 frame.
	const filter_frame frame{static_cast<uint32*>(buffer->Data()), used / 4, display.line_width,
		display.line_count};
	if (frame.pixels == nullptr)
		return;
	filterPicture(frame);
}

bigtime_t FilterNode::calcProcessingLatency()
{
	if (output.destination == media_destination::null)
		return 0;
	const media_video_display_info& display = output.format.u.raw_video.display;
	// Multiplied in 64 bits so that the test below sees the true size: 65536 x 16385 gives
	// 4295229440, which 32 bits would wrap to 262144.
	const uint64 frameSize = uint64(display.line_width) * display.line_count * 4;
	// A frame that a header's size_used cannot describe gets no trial.
	if (frameSize == 0 || frameSize > UINT32_MAX)
		return 0;
	bigtime_t latency = 0;
	{
		TrialBuffers trial(size_t(frameSize), 1, size_t(frameSize));
		if (!trial.IsValid())
			return 0;
		BBuffer* buffer = trial.At(0);
		latency = time_frame_step([&] { filterBuffer(buffer); });
	}
	initFilter();
	return latency;
}

void FilterNode::initParameterValues()
{
}

void FilterNode::filterPicture(const filter_frame& frame)
{
	// The step may write to the values, as randomized offsets do, so they are passed without a
	// copy.
	run_filter_step(kind, frame, values.data(), state);
}
