/*
 * Does the media-node work common to effects with one raw video output: it negotiates the output's
 * format, relays buffer groups, latency and late notices to the main input's producer, and sets
 * and reads parameters. A connection takes two calls: PrepareToConnect reserves the output, then
 * Connect settles the format, measures the frame step and reports the latency upstream. Parameter
 * values live in storage the caller of bindParameters supplies. That call must come before
 * registerEffect, which builds the web from the description it sets. Start and stop events reach
 * the effect through overridable hooks.
 */
#include "effects/common/EffectNode.h"

#include <cstdio>
#include <cstring>

#include "effects/common/RawVideoFormat.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/ParameterWeb.h"
#include "platform/media/TimeSource.h"
#include "platform/support/Diagnostics.h"

namespace {

// The target must have room for B_MEDIA_NAME_LENGTH bytes; a longer name is cut and still ends in
// a null byte.
void copy_name(char* target, const char* name)
{
	snprintf(target, B_MEDIA_NAME_LENGTH, "%s", name);
}

}  // namespace

EffectNode::EffectNode(BMediaAddOn* addOn)
	: BMediaNode("EffectNode"),
	  BBufferConsumer(B_MEDIA_RAW_VIDEO),
	  BBufferProducer(B_MEDIA_RAW_VIDEO),
	  BControllable(),
	  BMediaEventLooper(),
	  output_enabled(true),
	  downstream_latency(0),
	  processing_latency(0),
	  add_on(addOn),
	  last_change(system_time()),
	  roster(nullptr),
	  description(nullptr),
	  registered(false)
{
	preferred_format = wildcard_raw_video_format();
	format = wildcard_raw_video_format();
}

EffectNode::~EffectNode()
{
	// The most derived destructor has normally done this already.
	unregisterEffect();
}

// Keeps pointers to the description, its rows and the value storage, so all of them must stay
// alive and in place while the node uses them. Ids index `values` unchecked: they must not be
// negative, and the array needs value_count elements.
void EffectNode::bindParameters(const effect_description& kind, int32* values, uint32* state,
	int32 stateID)
{
	description = &kind;
	parameters.clear();
	for (int32 i = 0; i < kind.count; i++) {
		const parameter_description& p = kind.parameters[i];
		void* member = &values[p.id];
		// The state member takes the place of the array element with this id, which is then left
		// unwritten.
		if (state != nullptr && p.id == stateID)
			member = state;
		// The default is already the value's raw 32 bits, so the same copy serves signed and
		// unsigned members without a conversion.
		memcpy(member, &p.default_value, 4);
		parameters.push_back({&p, member});
	}
}

// A node without a description, or of a kind without parameters, gets no web but is still
// registered. `registered` becomes true only on success, so unregisterEffect does not undo a
// registration that failed.
void EffectNode::registerEffect()
{
	if (description != nullptr) {
		BParameterWeb* web = make_description_web(*description);
		if (web != nullptr)
			SetParameterWeb(web);
	}
	last_change = system_time();
	roster = BMediaRoster::Roster();
	if (roster != nullptr && roster->RegisterNode(this) == B_OK)
		registered = true;
}

// Can run twice, from the derived destructor and again from this class's. The second time
// `registered` is already false, so only Quit() is repeated.
void EffectNode::unregisterEffect()
{
	Quit();
	if (registered && roster != nullptr)
		roster->UnregisterNode(this);
	registered = false;
}

void EffectNode::setUpFormatAndOutput()
{
	preferred_format = wildcard_raw_video_format();
	format = wildcard_raw_video_format();
	output.node = Node();
	// This source identifies the output from here on: later calls compare the source they are
	// given with it and turn down or ignore a different one.
	output.source = media_source(ControlPort(), 0);
	output.destination = media_destination::null;
	output.format = format;
	copy_name(output.name, "Mix Output");
}

BMediaAddOn* EffectNode::AddOn(int32* internalID) const
{
	if (add_on != nullptr && internalID != nullptr)
		*internalID = 0;
	return add_on;
}

// The bases are tried in turn and the first to return B_OK ends the search, because && stops
// there. HandleBadMessage runs only when all four decline, and the caller gets B_OK either way.
status_t EffectNode::HandleMessage(int32 code, const void* data, size_t size)
{
	if (BBufferConsumer::HandleMessage(code, data, size) != B_OK
		&& BBufferProducer::HandleMessage(code, data, size) != B_OK
		&& BControllable::HandleMessage(code, data, size) != B_OK
		&& BMediaNode::HandleMessage(code, data, size) != B_OK)
		HandleBadMessage(code, data, size);
	return B_OK;
}

void EffectNode::SetRunMode(run_mode mode)
{
	BMediaEventLooper::SetRunMode(mode);
}

bigtime_t EffectNode::OfflineTime()
{
	return BMediaEventLooper::OfflineTime();
}

// Consumer side

status_t EffectNode::AcceptFormat(const media_destination& dest, media_format* format)
{
	return accept_raw_video_format(isInputDestination(dest), format);
}

void EffectNode::DisposeInputCookie(int32)
{
}

void EffectNode::ProducerDataStatus(const media_destination&, int32 status,
	bigtime_t atPerformanceTime)
{
	if (output.destination != media_destination::null)
		SendDataStatus(status, output.destination, atPerformanceTime);
}

// The answer is the time from a frame's arrival here to its presentation: with 5000 downstream and
// 2000 for the frame step it is 7000. Either out pointer may be null.
status_t EffectNode::GetLatencyFor(const media_destination& forWhom, bigtime_t* outLatency,
	media_node_id* outTimeSource)
{
	if (forWhom != mainInput().destination)
		return B_MEDIA_BAD_DESTINATION;
	if (outLatency != nullptr)
		*outLatency = downstream_latency + processing_latency;
	if (outTimeSource != nullptr)
		*outTimeSource = TimeSource()->ID();
	return B_OK;
}

status_t EffectNode::FormatChanged(const media_source&, const media_destination&, int32,
	const media_format&)
{
	return B_MEDIA_BAD_FORMAT;
}

status_t EffectNode::SeekTagRequested(const media_destination&, bigtime_t, uint32,
	media_seek_tag*, bigtime_t*, uint32*)
{
	return B_ERROR;
}

// Producer side

status_t EffectNode::FormatSuggestionRequested(media_type type, int32, media_format* ioFormat)
{
	if (type != B_MEDIA_RAW_VIDEO)
		return B_MEDIA_BAD_FORMAT;
	if (ioFormat != nullptr)
		*ioFormat = format;
	return B_OK;
}

status_t EffectNode::FormatProposal(const media_source& source, media_format* ioFormat)
{
	if (source != output.source)
		return B_MEDIA_BAD_SOURCE;
	if (ioFormat == nullptr || ioFormat->type != B_MEDIA_RAW_VIDEO)
		return B_MEDIA_BAD_FORMAT;
	// What the node does not know yet (no input connected) stays as
	// proposed: the chain's rate and size, not a consumer's defaults.
	const media_raw_video_format proposed = ioFormat->u.raw_video;
	*ioFormat = format;
	media_raw_video_format& video = ioFormat->u.raw_video;
	// Zero means not yet known: a node without a rate answers a proposal of 25 with 25, while one
	// already set to 30 answers 30.
	if (video.field_rate == 0)
		video.field_rate = proposed.field_rate;
	// The size counts as unknown only when both dimensions are 0. The row length is taken along
	// with them because it belongs to the proposed width.
	if (video.display.line_width == 0 && video.display.line_count == 0) {
		video.display.line_width = proposed.display.line_width;
		video.display.line_count = proposed.display.line_count;
		video.display.bytes_per_row = proposed.display.bytes_per_row;
	}
	return B_OK;
}

status_t EffectNode::FormatChangeRequested(const media_source&, const media_destination&,
	media_format*, int32*)
{
	return B_MEDIA_BAD_FORMAT;
}

// The cookie starts at 0 and is set to 1 after the single output is returned, so the next call
// gives B_BAD_INDEX and ends the caller's loop.
status_t EffectNode::GetNextOutput(int32* cookie, media_output* outOutput)
{
	if (cookie == nullptr || *cookie != 0)
		return B_BAD_INDEX;
	if (outOutput != nullptr)
		*outOutput = output;
	*cookie = 1;
	return B_OK;
}

status_t EffectNode::DisposeOutputCookie(int32)
{
	return B_OK;
}

// The group goes on to the main input's producer, so that frames already arrive in the buffers the
// consumer chose. Without a connected main input there is nobody to hand it to, and the call
// fails.
status_t EffectNode::SetBufferGroup(const media_source& forSource, BBufferGroup* group)
{
	if (forSource != output.source)
		return B_MEDIA_BAD_SOURCE;
	media_input& input = mainInput();
	if (input.source == media_source::null)
		return B_ERROR;
	int32 changeTag = 0;
	return SetOutputBuffersFor(input.source, input.destination, group, nullptr, &changeTag, false);
}

status_t EffectNode::VideoClippingChanged(const media_source&, int16, int16*,
	const media_video_display_info&, int32*)
{
	return B_ERROR;
}

status_t EffectNode::GetLatency(bigtime_t* outLatency)
{
	if (outLatency != nullptr)
		*outLatency = EventLatency() + SchedulingLatency();
	return B_OK;
}

status_t EffectNode::PrepareToConnect(const media_source& what, const media_destination& where,
	media_format* ioFormat, media_source* outSource, char* outName)
{
	if (what != output.source)
		return B_MEDIA_BAD_SOURCE;
	if (output.destination != media_destination::null)
		return B_MEDIA_ALREADY_CONNECTED;
	if (ioFormat == nullptr || ioFormat->type != B_MEDIA_RAW_VIDEO)
		return B_MEDIA_BAD_FORMAT;
	// Setting the destination reserves the output: another attempt before Connect gets
	// B_MEDIA_ALREADY_CONNECTED. The node's own `format` stays unchanged until Connect confirms
	// it.
	output.destination = where;
	output.format = *ioFormat;
	if (outSource != nullptr)
		*outSource = output.source;
	if (outName != nullptr)
		copy_name(outName, output.name);
	return B_OK;
}

void EffectNode::Connect(status_t error, const media_source&, const media_destination& destination,
	const media_format& withFormat, char* ioName)
{
	// A failed connection releases the reservation made by PrepareToConnect; otherwise the output
	// would stay taken.
	if (error < B_OK) {
		output.destination = media_destination::null;
		return;
	}
	if (ioName != nullptr)
		copy_name(ioName, output.name);
	output.destination = destination;
	format = withFormat;

	bigtime_t latency = 0;
	media_node_id timeSource = -1;
	// If the query fails, 0 replaces any latency left from an earlier connection.
	if (FindLatencyFor(output.destination, &latency, &timeSource) == B_OK)
		downstream_latency = latency;
	else
		downstream_latency = 0;

	// The order matters. The destination and format are set by now, the effect prepares itself for
	// them, and only then is its frame step measured, which gives 0 while the output is
	// unconnected. The event latency must be set before sendLatencyUpstream, which reads it back.
	initFilter();
	processing_latency = calcProcessingLatency();
	SetEventLatency(downstream_latency + processing_latency);
	sendLatencyUpstream();
}

// Both ends must match the current connection, otherwise the call changes nothing. While an input
// is still connected the format is kept, because the incoming frames still determine it; once all
// are free it is reset for the next connection.
void EffectNode::Disconnect(const media_source& what, const media_destination& where)
{
	if (what != output.source || where != output.destination)
		return;
	output.destination = media_destination::null;
	if (!anyInputConnected())
		reset_raw_video_block(&format);
	output.format = format;
}

void EffectNode::LateNoticeReceived(const media_source& what, bigtime_t howMuch,
	bigtime_t performanceTime)
{
	media_input& input = mainInput();
	if (what != output.source || input.source == media_source::null)
		return;
	NotifyLateProducer(input.source, howMuch, performanceTime);
}

void EffectNode::EnableOutput(const media_source& what, bool enabled, int32*)
{
	if (what == output.source)
		output_enabled = enabled;
}

status_t EffectNode::SetPlayRate(int32, int32)
{
	return B_ERROR;
}

void EffectNode::AdditionalBufferRequested(const media_source&, media_buffer_id, bigtime_t,
	const media_seek_tag*)
{
	RequestAdditionalBuffer(mainInput().source, OfflineTime());
}

void EffectNode::LatencyChanged(const media_source& source, const media_destination& destination,
	bigtime_t newLatency, uint32)
{
	if (source != output.source || destination != output.destination)
		return;
	// Only the downstream share changes; the frame step keeps the duration measured in Connect.
	// With 2000 for the step, a new latency of 10000 gives an event latency of 12000.
	downstream_latency = newLatency;
	SetEventLatency(downstream_latency + processing_latency);
	sendLatencyUpstream();
}

void EffectNode::sendLatencyUpstream()
{
	media_input& input = mainInput();
	if (input.source != media_source::null)
		SendLatencyChange(input.source, input.destination, EventLatency() + SchedulingLatency(), 0);
}

// Parameters

status_t EffectNode::GetParameterValue(int32 id, bigtime_t* lastChange, void* value,
	size_t* ioSize)
{
	if (description != nullptr && description->guard == GUARD_NO_PARAMETERS)
		return B_OK;
	const status_t status = read_parameter_value(parameters.data(), parameters.size(), id, value, ioSize);
	// There is one change time for the whole node, not one per parameter.
	if (status == B_OK && lastChange != nullptr)
		*lastChange = last_change;
	return status;
}

void EffectNode::SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size)
{
	// Every value is 4 bytes; a shorter one is ignored, never read past.
	if (value == nullptr || size < 4)
		return;
	if (description != nullptr && description->guard == GUARD_NO_PARAMETERS)
		return;
	// The two ways treat size differently: the guarded one takes exactly 4 bytes, the plain one
	// takes 4 or more and reads the first 4.
	if (description != nullptr && description->guard == GUARD_CHANGED_ONLY) {
		setIfChanged(id, when, value, size);
		return;
	}
	int32 bits = 0;
	// The stored bits are announced, not the caller's: a continuous 2.7 is kept and sent out as
	// the integer 2.
	if (store_parameter_value(parameters.data(), parameters.size(), id, value, &bits))
		announceValue(when, id, bits);
	last_change = when;
}

void EffectNode::setIfChanged(int32 id, bigtime_t when, const void* value, size_t size)
{
	const effect_parameter* parameter = find_effect_parameter(parameters.data(), parameters.size(), id);
	if (parameter == nullptr || value == nullptr || size != 4)
		return;
	int32 next;
	int32 current;
	memcpy(&next, value, 4);
	memcpy(&current, parameter->member, 4);
	// Repeating the current value neither announces it again nor moves last_change. The comparison
	// is on raw bits.
	if (next == current)
		return;
	memcpy(parameter->member, &next, 4);
	last_change = when;
	announceValue(when, id, next);
}

void EffectNode::announceValue(bigtime_t when, int32 id, int32 bits)
{
	BroadcastNewParameterValue(when, id, &bits, sizeof(bits));
}

// Events

void EffectNode::HandleEvent(const media_timed_event* event, bigtime_t, bool)
{
	if (event == nullptr)
		return;
	switch (event->type) {
		case BTimedEventQueue::B_START:
			handleStartEvent(event);
			break;
		case BTimedEventQueue::B_STOP:
			handleStopEvent(event);
			break;
		default:
			ignoreEvent(event);
			break;
	}
}

void EffectNode::handleStartEvent(const media_timed_event*)
{
	startFilter();
}

void EffectNode::handleStopEvent(const media_timed_event*)
{
	stopFilter();
}

void EffectNode::ignoreEvent(const media_timed_event*)
{
}

// These hooks are empty so that an effect overrides just those it needs. This one runs in each
// successful Connect, so it can run more than once in a node's life.
void EffectNode::initFilter()
{
}

void EffectNode::startFilter()
{
}

void EffectNode::stopFilter()
{
}

bigtime_t EffectNode::frameStepNow()
{
	if (RunMode() == B_OFFLINE)
		return OfflineTime();
	return TimeSource()->Now();
}
