#include "effects/transitions/TransitionNode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "effects/common/RawVideoFormat.h"
#include "effects/common/TrialBuffers.h"
#include "platform/media/Buffer.h"
#include "platform/media/BufferGroup.h"
#include "platform/support/Diagnostics.h"

namespace {

constexpr int32 kFirstInputID = 0;
constexpr int32 kSecondInputID = 1;
constexpr int32 kOutputPoolCount = 16;
constexpr bigtime_t kOutputBufferTimeout = 10000;
constexpr int32 kStateParameter = 0;
// Frames of one roll are stamped alike on both inputs; rolls lie a second
// or more apart.
constexpr bigtime_t kStalePairGap = 500000;
// Frames that wait on one input, beside the one first in line.
constexpr size_t kMostWaiting = 6;

static_assert(sizeof(media_raw_video_format) <= sizeof(media_header::u),
	"the raw video block travels in the header's type-specific area");

bool has_source(const media_input& input) { return input.source != media_source::null; }

}  // namespace

TransitionNode::TransitionNode(BMediaAddOn* addOn, const transition_description& kind)
	: BMediaNode("TransitionNode"),
	  EffectNode(addOn),
	  state(0),
	  second_received(false),
	  first_received(false),
	  second_buffer(nullptr),
	  first_buffer(nullptr),
	  output_buffer(nullptr),
	  buffer_group(nullptr),
	  kind(kind),
	  values(default_values(kind.effect))
{
	bindParameters(kind.effect, values.data(), &state, kStateParameter);
}

void TransitionNode::drawPicture(const transition_frames& frames)
{
	run_transition_step(kind, frames, state, values.data(), kept);
}

TransitionNode::~TransitionNode()
{
	// The control thread stops before the pool and the waiting frames go.
	unregisterEffect();
	releaseWaiting(true);
	releaseWaiting(false);
	delete buffer_group;
	buffer_group = nullptr;
}

void TransitionNode::NodeRegistered()
{
	SetPriority(B_REAL_TIME_PRIORITY);
	Run();
	setUpFormatAndOutput();
	media_input* inputs[] = {&first_input, &second_input};
	const char* names[] = {"First Video Input", "Second Video Input"};
	const int32 ids[] = {kFirstInputID, kSecondInputID};
	for (int32 i = 0; i < 2; i++) {
		media_input& input = *inputs[i];
		input.node = Node();
		input.source = media_source::null;
		input.destination = media_destination(ControlPort(), ids[i]);
		input.format = format;
		snprintf(input.name, sizeof(input.name), "%s", names[i]);
	}
}

// #pragma mark - Inputs

bool TransitionNode::isInputDestination(const media_destination& dest)
{
	return inputFor(dest) != nullptr;
}

bool TransitionNode::anyInputConnected()
{
	return has_source(first_input);
}

media_input* TransitionNode::inputFor(const media_destination& destination)
{
	if (destination == first_input.destination)
		return &first_input;
	if (destination == second_input.destination)
		return &second_input;
	return nullptr;
}

status_t TransitionNode::GetNextInput(int32* cookie, media_input* outInput)
{
	if (cookie == nullptr)
		return B_BAD_INDEX;
	if (*cookie != 0 && *cookie != 1)
		return B_BAD_INDEX;
	if (outInput != nullptr)
		*outInput = *cookie == 0 ? first_input : second_input;
	(*cookie)++;
	return B_OK;
}

void TransitionNode::releaseWaiting(bool first)
{
	std::deque<BBuffer*>& later = first ? fFirstLater : fSecondLater;
	for (BBuffer* buffer : later)
		buffer->Recycle();
	later.clear();
	nextWaiting(first);
}

void TransitionNode::nextWaiting(bool first)
{
	BBuffer*& waiting = first ? first_buffer : second_buffer;
	bool& received = first ? first_received : second_received;
	std::deque<BBuffer*>& later = first ? fFirstLater : fSecondLater;
	if (received && waiting != nullptr)
		waiting->Recycle();
	waiting = nullptr;
	received = false;
	if (!later.empty()) {
		waiting = later.front();
		later.pop_front();
		received = true;
	}
}

void TransitionNode::BufferReceived(BBuffer* buffer)
{
	if (buffer == nullptr)
		return;
	const int32 destination = buffer->Header()->destination;
	if (destination != first_input.destination.id && destination != second_input.destination.id) {
		buffer->Recycle();
		return;
	}
	if (output.destination == media_destination::null || !output_enabled) {
		buffer->Recycle();
		return;
	}

	// Frames wait in arrival order on each input, since the writer asks for
	// a few ahead. A frame is paired with the other input's frame nearest
	// to it in time, the newer of equally near ones: the older ones waiting
	// on that input go back to their producer's pool. So do the oldest past
	// kMostWaiting: their partners are not coming.
	const bool first = destination == first_input.destination.id;
	BBuffer*& waiting = first ? first_buffer : second_buffer;
	bool& received = first ? first_received : second_received;
	std::deque<BBuffer*>& later = first ? fFirstLater : fSecondLater;
	if (received) {
		// A newer frame not later than the last one waiting replaces it.
		BBuffer*& last = later.empty() ? waiting : later.back();
		if (last->Header()->start_time >= buffer->Header()->start_time) {
			last->Recycle();
			last = buffer;
		} else {
			later.push_back(buffer);
			if (later.size() >= kMostWaiting)
				nextWaiting(first);
		}
	} else {
		waiting = buffer;
		received = true;
	}
	// Drops the input's first frame while the next one waiting is no
	// farther from the other input's first frame.
	auto nearest = [&](bool which) {
		std::deque<BBuffer*>& queue = which ? fFirstLater : fSecondLater;
		const bigtime_t other = (which ? second_buffer : first_buffer)->Header()->start_time;
		while (!queue.empty()) {
			const bigtime_t front = (which ? first_buffer : second_buffer)->Header()->start_time;
			if (std::llabs(queue.front()->Header()->start_time - other) > std::llabs(front - other))
				break;
			nextWaiting(which);
		}
	};
	while (first_received && second_received) {
		nearest(true);
		nearest(false);
		// A frame left waiting from an earlier roll is not paired with one
		// of this roll: the older of two frames this far apart goes back.
		const bigtime_t firstTime = first_buffer->Header()->start_time;
		const bigtime_t secondTime = second_buffer->Header()->start_time;
		if (firstTime < secondTime - kStalePairGap || secondTime < firstTime - kStalePairGap) {
			nextWaiting(firstTime < secondTime);
			continue;
		}

		output_buffer = nullptr;
		MakeTransition(second_buffer, first_buffer);

		bool sent = false;
		bigtime_t startTime = 0;
		if (output_buffer != nullptr) {
			// Noted before sending: once sent, the buffer is no longer ours to read.
			startTime = output_buffer->Header()->start_time;
			if (SendBuffer(output_buffer, output.source, output.destination) != B_OK)
				output_buffer->Recycle();
			output_buffer = nullptr;
			sent = true;
		}
		nextWaiting(true);
		nextWaiting(false);
		if (sent && RunMode() == B_OFFLINE)
			SetOfflineTime(startTime);
	}
}

status_t TransitionNode::Connected(const media_source& producer, const media_destination& where,
	const media_format& withFormat, media_input* outInput)
{
	media_input* input = inputFor(where);
	if (input == nullptr)
		return B_MEDIA_BAD_DESTINATION;
	if (has_source(*input))
		return B_MEDIA_ALREADY_CONNECTED;

	if (input == &first_input) {
		BBufferGroup* pool = new BBufferGroup(raw_video_frame_size(withFormat), kOutputPoolCount,
			B_ANY_ADDRESS, B_FULL_LOCK);
		if (pool->InitCheck() != B_OK) {
			// The connection fails, so the input stays free.
			delete pool;
			return B_ERROR;
		}
		delete buffer_group;
		buffer_group = pool;
		format = withFormat;
		const uint32 width = format.u.raw_video.display.line_width;
		const uint32 height = format.u.raw_video.display.line_count;
		fFirstFitter.Prepare(width, height);
		fSecondFitter.Prepare(width, height);
	}
	input->source = producer;
	input->format = withFormat;
	if (outInput != nullptr)
		*outInput = *input;
	return B_OK;
}

void TransitionNode::Disconnected(const media_source& producer, const media_destination& where)
{
	media_input* input = inputFor(where);
	if (input == nullptr || input->source != producer)
		return;
	input->source = media_source::null;
	// A frame still waiting from that producer goes back to it.
	releaseWaiting(input == &first_input);
	if (output.destination == media_destination::null)
		reset_raw_video_block(&format);
	first_input.format = format;
	second_input.format = format;
}

void TransitionNode::AdditionalBufferRequested(const media_source&, media_buffer_id, bigtime_t,
	const media_seek_tag*)
{
	RequestAdditionalBuffer(first_input.source, OfflineTime());
	RequestAdditionalBuffer(second_input.source, OfflineTime());
}

// #pragma mark - Frames

bigtime_t TransitionNode::calcProcessingLatency()
{
	if (output.destination == media_destination::null)
		return 0;
	// The trial needs the output pool, which the first input's connection
	// makes; an output connected before any input reports no latency.
	if (buffer_group == nullptr)
		return 0;
	// Two whole black frames, so the trial does the work of a real pair.
	const size_t frameSize = raw_video_frame_size(output.format);
	bigtime_t elapsed = 0;
	{
		TrialBuffers trial(frameSize, 2, frameSize);
		if (!trial.IsValid())
			return 0;
		output_buffer = nullptr;
		// Over a span the trial frame is not one of the span's frames.
		const int64 spanIndex = fSpanIndex;
		elapsed = time_frame_step([&] { MakeTransition(trial.At(0), trial.At(1)); });
		fSpanIndex = spanIndex;
		// The trial frame is not sent; its buffer goes back to the pool.
		if (output_buffer != nullptr)
			output_buffer->Recycle();
		output_buffer = nullptr;
	}
	initFilter();
	return elapsed;
}

void TransitionNode::setSpan(int64 frames, int64 drawn)
{
	fSpanFrames = std::max<int64>(frames, 0);
	fSpanIndex = std::max<int64>(drawn, 0);
}

void TransitionNode::MakeTransition(BBuffer* a, BBuffer* b)
{
	if (a == nullptr || b == nullptr)
		return;
	diag_printf("FilterBuffer now: %lld\n", (long long)frameStepNow());

	const uint32 width = format.u.raw_video.display.line_width;
	const uint32 height = format.u.raw_video.display.line_count;
	const size_t frameSize = size_t(width) * height * 4;
	output_buffer = nullptr;
	if (buffer_group == nullptr)
		return;
	output_buffer = buffer_group->RequestBuffer(frameSize, kOutputBufferTimeout);
	if (output_buffer == nullptr) {
		const status_t error = buffer_group->RequestError();
		if (error == B_ERROR)
			diag_printf("Error requesting buffer\n");
		else if (error == B_MEDIA_BUFFERS_NOT_RECLAIMED)
			diag_printf("Buffers not reclaimed");
		return;
	}

	// Each input frame as a whole frame of the node's size.
	auto frameOf = [&](BBuffer* buffer, const media_input& input, FrameFitter& fitter) {
		const size_t bytes = std::min(size_t(buffer->Header()->size_used), buffer->SizeAvailable());
		return fitter.Fit(buffer->Data(), bytes, input.format.u.raw_video.display.line_width,
			input.format.u.raw_video.display.line_count, width, height);
	};
	transition_frames frames;
	frames.a = frameOf(a, second_input, fSecondFitter);
	frames.b = frameOf(b, first_input, fFirstFitter);
	frames.out = static_cast<uint32*>(output_buffer->Data());
	frames.width = width;
	frames.height = height;
	frames.count = size_t(width) * height;
	if (fSpanFrames > 0) {
		state = fSpanFrames == 1 ? 100
			: uint32(std::min<int64>(100, 100 * fSpanIndex / (fSpanFrames - 1)));
		fSpanIndex++;
	}
	drawPicture(frames);

	if (fSpanFrames <= 0 && state <= 99)
		state++;

	media_header* header = output_buffer->Header();
	const media_header* from = a->Header();
	header->type = B_MEDIA_RAW_VIDEO;
	header->size_used = uint32(frameSize);
	header->start_time = from->start_time;
	header->file_pos = from->file_pos;
	std::memset(&header->u, 0, sizeof(header->u));
	std::memcpy(&header->u, &format.u.raw_video, sizeof(format.u.raw_video));
}
