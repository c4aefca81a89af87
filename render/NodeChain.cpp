#include "render/NodeChain.h"

#include <algorithm>
#include <cstring>

#include "effects/transitions/TransitionNode.h"
#include "media/FileReader.h"
#include "model/EventComposant.h"
#include "model/EffectCatalogue.h"
#include "model/EventList.h"
#include "platform/media/MediaNode.h"
#include "platform/media/MediaRoster.h"
#include "render/BlackSource.h"
#include "render/ItemFields.h"
#include "render/PatientCall.h"
#include "render/ReaderShelf.h"
#include "render/VirtualRenderer.h"

NodeChain::NodeChain(BMediaRoster* roster, const media_node& writer, const OutputTiming& timing,
	const output_format& format)
	:
	fRoster(roster),
	fTiming(timing),
	fFormat(format),
	fNext(0)
{
	Add(writer);
}

// Between attempts to make a node that could not be registered.
static constexpr bigtime_t kRetryPause = 10000;

// Idle readers kept at most: each holds an open decoder.
static constexpr size_t kIdleReaders = 4;

NodeChain::~NodeChain()
{
	if (fShelf != nullptr && fKeepReaders) {
		std::vector<ReaderShelf::reader> kept;
		for (const IdleReader& idle : fIdle)
			kept.push_back({idle.path, idle.node, idle.object});
		fIdle.clear();
		fShelf->Put(std::move(kept));
	}
	ReleaseIdle(0);
}

void
NodeChain::SetReaderShelf(std::shared_ptr<ReaderShelf> shelf)
{
	fShelf = std::move(shelf);
	if (fShelf == nullptr)
		return;
	for (ReaderShelf::reader& reader : fShelf->TakeAll()) {
		// The last render may have ended before the reader's stop came:
		// that stop must not fall into a segment of this one, whose times
		// start anywhere. Idle, the reader reads neither its queue nor its
		// tally meanwhile.
		if (reader.object != nullptr) {
			reader.object->EventQueue()->FlushEvents(0, BTimedEventQueue::B_ALWAYS);
			reader.object->SetDecodeTally(fDecodeTally);
		}
		fIdle.push_back({reader.path, reader.node, kNoMediaTime, reader.object});
	}
	ReleaseIdle(kIdleReaders);
}

void
NodeChain::ReleaseIdle(size_t keep)
{
	while (fIdle.size() > keep) {
		media_node node = fIdle.front().node;
		fIdle.erase(fIdle.begin());
		fReaderOutputs.erase(node.node);
		patiently([&] { return fRoster->ReleaseNode(node); });
	}
}

chain_node
NodeChain::Add(const media_node& node)
{
	chain_node handle = fNext++;
	fNodes[handle] = node;
	return handle;
}

// An idle reader of the clip's file: the one that decoded ahead to the
// clip's first frame, else the one whose place lies nearest before it, else
// any of them.
std::vector<NodeChain::IdleReader>::iterator
NodeChain::FindIdle(const EventComposant* clip)
{
	auto best = fIdle.end();
	for (auto it = fIdle.begin(); it != fIdle.end(); ++it) {
		if (it->path != clip->path)
			continue;
		const bigtime_t wanted = FirstFrameTime(clip);
		if (it->position == wanted)
			return it;
		bool before = it->position != kNoMediaTime && it->position <= wanted;
		bool bestBefore = best != fIdle.end() && best->position != kNoMediaTime
			&& best->position <= wanted;
		if (best == fIdle.end() || (before && (!bestBefore || it->position > best->position)))
			best = it;
	}
	return best;
}

chain_node
NodeChain::CreateReader(const EventComposant* clip)
{
	auto idle = FindIdle(clip);
	if (idle != fIdle.end()) {
		chain_node handle = Add(idle->node);
		fReaderObjects[handle] = idle->object;
		fIdle.erase(idle);
		fReaders.insert(handle);
		fReaderClips[handle] = clip;
		return handle;
	}
	FileReader* reader = new FileReader(clip->path, clip->path, 0);
	if (reader->InitCheck() != B_OK || reader->ID() < 0) {
		fError = std::string("cannot open clip ") + clip->path + ": "
			+ strerror_status(reader->InitCheck() != B_OK ? reader->InitCheck() : B_ERROR);
		media_node node = reader->Node();
		if (reader->ID() >= 0)
			patiently([&] { return fRoster->ReleaseNode(node); });
		else
			delete reader;
		return kNoChainNode;
	}
	reader->SetDecodeTally(fDecodeTally);
	media_node node = reader->Node();
	patiently([&] { return fRoster->SetRunModeNode(node, BMediaNode::B_OFFLINE); });
	chain_node handle = Add(node);
	fReaders.insert(handle);
	fReaderClips[handle] = clip;
	fReaderObjects[handle] = reader;
	return handle;
}

// An effect node of the item's kind with the item's parameters, in offline
// mode. A node that cannot be registered now (no thread for it, under load)
// is made again for as long as the render is patient.
chain_node
NodeChain::CreateEffect(const EventComposant* item, bool transition)
{
	const effect_catalogue_entry* entry
		= transition ? transition_entry(item->effect_type) : filter_entry(item->effect_type);
	const char* what = transition ? "transition" : "filter";
	if (entry == nullptr) {
		fError = std::string("unknown ") + what + " kind " + std::to_string(item->effect_type);
		return kNoChainNode;
	}
	bigtime_t giveUp = system_time() + kRenderPatience;
	BMediaNode* made;
	for (;;) {
		media_node unused;
		made = transition ? make_transition_node(item->effect_type, &unused)
			: make_filter_node(item->effect_type, &unused);
		if (made != nullptr && made->ID() >= 0)
			break;
		delete made;  // never registered
		if (system_time() >= giveUp) {
			fError = std::string("cannot make the ") + what + " " + entry->name;
			return kNoChainNode;
		}
		snooze(kRetryPause);
	}
	media_node node = made->Node();
	if (auto* shown = dynamic_cast<TransitionNode*>(made)) {
		// The progress runs from 0 at the item's first frame to 100 at its last.
		int64 first = fTiming.FramesBefore(item->start);
		shown->setSpan(fTiming.FramesBefore(item_end(item)) - first, fFirstFrame - first);
	}
	VirtualRenderer::SetFilterParameters(node, item->parameters);
	status_t status = patiently([&] { return fRoster->SetRunModeNode(node, BMediaNode::B_OFFLINE); });
	if (status != B_OK) {
		fError = std::string("cannot run the ") + what + " " + entry->name + ": "
			+ strerror_status(status);
		fRoster->ReleaseNode(node);
		return kNoChainNode;
	}
	return Add(node);
}

chain_node
NodeChain::CreateFilter(const EventComposant* item)
{
	return CreateEffect(item, false);
}

// Transitions take their stored parameters like filters do.
chain_node
NodeChain::CreateTransition(const EventComposant* item)
{
	return CreateEffect(item, true);
}

bool
NodeChain::OutputFormat(chain_node handle, media_format* format)
{
	auto it = fNodes.find(handle);
	if (it == fNodes.end())
		return false;
	media_output outputs[1];
	int32 count = 0;
	if (patiently([&] { return fRoster->GetAllOutputsFor(it->second, outputs, 1, &count); }) != B_OK
		|| count < 1)
		return false;
	*format = outputs[0].format;
	return true;
}

// What the node receives on its first input, when something is connected.
bool
NodeChain::InputFormat(chain_node handle, media_format* format)
{
	auto it = fNodes.find(handle);
	if (it == fNodes.end())
		return false;
	media_input inputs[2];
	int32 count = 0;
	if (patiently([&] { return fRoster->GetAllInputsFor(it->second, inputs, 2, &count); }) != B_OK
		|| count < 1
		|| inputs[0].source == media_source::null)
		return false;
	*format = inputs[0].format;
	return true;
}

bool
NodeChain::FormatChanged(chain_node node)
{
	auto link = fLinks.find(node);
	media_format now;
	if (link == fLinks.end() || !InputFormat(node, &now))
		return false;
	const media_video_display_info& was = link->second.format.u.raw_video.display;
	const media_video_display_info& is = now.u.raw_video.display;
	return was.line_width != is.line_width || was.line_count != is.line_count;
}

chain_node
NodeChain::CreateBlack(chain_node like)
{
	uint32 width = 0, height = 0;
	// What `like` sends where it is connected, else what it offers.
	media_format format;
	auto link = fLinks.find(like);
	if (link != fLinks.end())
		format = link->second.format;
	else if (like == kNoChainNode || !OutputFormat(like, &format))
		format = media_format();
	if (format.type == B_MEDIA_RAW_VIDEO) {
		width = format.u.raw_video.display.line_width;
		height = format.u.raw_video.display.line_count;
	}
	if (width == 0 || height == 0) {
		width = uint32(fFormat.width);
		height = uint32(fFormat.height);
	}
	BlackSource* black = new BlackSource(width, height, float(fFormat.rate.PerSecond()));
	if (fRoster->RegisterNode(black) != B_OK) {
		delete black;
		return kNoChainNode;
	}
	media_node node = black->Node();
	patiently([&] { return fRoster->SetRunModeNode(node, BMediaNode::B_OFFLINE); });
	return Add(node);
}

status_t
NodeChain::Connect(chain_node from, chain_node to, int32 input)
{
	auto source = fNodes.find(from), dest = fNodes.find(to);
	if (source == fNodes.end() || dest == fNodes.end())
		return B_BAD_VALUE;

	// A reader into the writer, the link made again at every cut: both ends
	// are known from the first time, and the roster refuses a connected one.
	const bool known = fReaders.count(from) && to == Writer() && input == 0;
	media_output output;
	media_input in;
	auto knownOutput = fReaderOutputs.find(source->second.node);
	if (known && knownOutput != fReaderOutputs.end() && fWriterInput.node.node >= 0) {
		output = knownOutput->second;
		in = fWriterInput;
	} else {
		int32 count = 0;
		if (patiently([&] { return fRoster->GetFreeOutputsFor(source->second, &output, 1, &count); })
				!= B_OK
			|| count < 1)
			return B_MEDIA_ALREADY_CONNECTED;
		media_input inputs[2];
		if (patiently([&] { return fRoster->GetAllInputsFor(dest->second, inputs, 2, &count); })
				!= B_OK
			|| count <= input)
			return B_MEDIA_BAD_DESTINATION;
		in = inputs[input];
		if (in.source != media_source::null)
			return B_MEDIA_ALREADY_CONNECTED;
		if (known) {
			fReaderOutputs[source->second.node] = output;
			fWriterInput = in;
		}
	}

	// Propose what the source makes, at the output's frame rate, so that
	// every node runs one frame per output tick; a consumer that wants to
	// fill in more itself gets plain raw video.
	// An effect passes on the size of the pictures it receives.
	const uint32 outputWidth = uint32(fFormat.width), outputHeight = uint32(fFormat.height);
	const float fieldRate = float(fFormat.rate.PerSecond());
	media_format format = output.format;
	media_format received;
	if (!fReaders.count(from) && InputFormat(from, &received) && received.type == B_MEDIA_RAW_VIDEO)
		format = received;
	// Nothing known of the pictures yet (an effect with neither side
	// connected): plain raw video. The rate is the output's in every case,
	// never one a consumer would fill in.
	if (format.type != B_MEDIA_RAW_VIDEO) {
		format = media_format();
		format.type = B_MEDIA_RAW_VIDEO;
		format.u.raw_video = media_raw_video_format::wildcard;
	}
	format.u.raw_video.field_rate = fieldRate;
	// A reader decodes straight to the output size (the picture fitted,
	// black around), so nothing downstream scales; a size left open (an
	// effect fed by black alone) is that size too.
	media_video_display_info& shown = format.u.raw_video.display;
	if (shown.line_width == 0 || shown.line_count == 0) {
		shown.line_width = outputWidth;
		shown.line_count = outputHeight;
		shown.bytes_per_row = outputWidth * 4;
	}
	if (fReaders.count(from)) {
		media_video_display_info& display = format.u.raw_video.display;
		display.line_width = outputWidth;
		display.line_count = outputHeight;
		display.bytes_per_row = outputWidth * 4;
		format.u.raw_video.pixel_width_aspect = 1;
		format.u.raw_video.pixel_height_aspect = 1;
	}
	media_output madeOutput;
	media_input madeInput;
	auto connect = [&](media_format* asked) {
		return patiently([&] {
			return fRoster->Connect(output.source, in.destination, asked, &madeOutput, &madeInput);
		});
	};
	status_t status = B_ERROR;
	// A reader straight into the writer hands over 4:2:0 planes where both
	// take them: the pictures go to the encoder as decoded.
	if (fReaders.count(from) && to == Writer() && outputWidth % 2 == 0 && outputHeight % 2 == 0) {
		media_format planar = format;
		planar.u.raw_video.display.format = B_YCbCr420;
		planar.u.raw_video.display.bytes_per_row = outputWidth;
		status = connect(&planar);
		if (status == B_OK)
			format = planar;
	}
	if (status != B_OK)
		status = connect(&format);
	if (status != B_OK) {
		format = media_format();
		format.type = B_MEDIA_RAW_VIDEO;
		format.u.raw_video = media_raw_video_format::wildcard;
		format.u.raw_video.field_rate = fieldRate;
		status = patiently([&] {
			return fRoster->Connect(output.source, in.destination, &format, &madeOutput, &madeInput);
		});
	}
	if (status != B_OK)
		return status;
	// A link at another rate would put its frames off the output's grid.
	if (format.u.raw_video.field_rate != fieldRate) {
		patiently([&] {
			return fRoster->Disconnect(source->second.node, madeOutput.source, dest->second.node,
				madeInput.destination);
		});
		fError = "a node of the chain would run at " + std::to_string(format.u.raw_video.field_rate)
			+ " frames per second instead of the output's rate";
		return B_MEDIA_BAD_FORMAT;
	}
	fLinks[from] = {madeOutput.source, madeInput.destination, format};
	return B_OK;
}

void
NodeChain::Disconnect(chain_node from, chain_node to, int32)
{
	auto link = fLinks.find(from);
	if (link == fLinks.end() || !fNodes.count(from) || !fNodes.count(to))
		return;
	patiently([&] {
		return fRoster->Disconnect(fNodes[from].node, link->second.source, fNodes[to].node,
			link->second.destination);
	});
	fLinks.erase(link);
}

// Where the chain editor rolls the clip's reader at its first segment: the
// point of the clip shown at the first frame of the grid from its start.
bigtime_t
NodeChain::FirstFrameTime(const EventComposant* clip) const
{
	const int64 first = std::max(fTiming.FramesBefore(clip->start), fFirstFrame);
	return clip->source_begin + std::max<bigtime_t>(0, fTiming.FrameTime(first) - clip->start);
}

const EventComposant*
NodeChain::NextClipOfFile(const EventComposant* clip) const
{
	const EventComposant* next = nullptr;
	const bigtime_t end = item_end(clip);
	for (int32 i = 0; i < fTimeline->CountItems(); i++) {
		const EventComposant* item = fTimeline->ItemAt(i);
		if (item == nullptr || item == clip || !item_is_clip(item) || item->path == nullptr
			|| strcmp(item->path, clip->path) != 0 || item->start < end
			|| fTiming.FramesBefore(item->start) == fTiming.FramesBefore(item_end(item)))
			continue;
		if (next == nullptr || item->start < next->start)
			next = item;
	}
	return next;
}

void
NodeChain::Release(chain_node node)
{
	auto it = fNodes.find(node);
	if (it == fNodes.end() || node == Writer())
		return;
	fLinks.erase(node);
	auto clip = fReaderClips.find(node);
	if (fReaders.erase(node) != 0 && clip != fReaderClips.end()) {
		// Disconnected already by the chain editor; kept for a later clip
		// of its file, towards whose first frame it decodes while idle, or for
		// the next render of a shelf.
		const EventComposant* ended = clip->second;
		fReaderClips.erase(clip);
		FileReader* object = fReaderObjects[node];
		fReaderObjects.erase(node);
		const EventComposant* next = fTimeline != nullptr ? NextClipOfFile(ended) : nullptr;
		if (fTimeline == nullptr || next != nullptr || fShelf != nullptr) {
			media_node reader = it->second;
			bigtime_t position = kNoMediaTime;
			const bigtime_t wanted = next != nullptr ? FirstFrameTime(next) : kNoMediaTime;
			if (next != nullptr
				&& patiently([&] { return fRoster->SeekNode(reader, wanted, 0); }) == B_OK)
				position = wanted;
			fIdle.push_back({ended->path, reader, position, object});
			fNodes.erase(it);
			ReleaseIdle(kIdleReaders);
			return;
		}
	}
	fReaderOutputs.erase(it->second.node);
	patiently([&] { return fRoster->ReleaseNode(it->second); });
	fNodes.erase(it);
}

void
NodeChain::Roll(chain_node node, bigtime_t start, bigtime_t stop, bigtime_t mediaTime)
{
	auto it = fNodes.find(node);
	if (it == fNodes.end())
		return;
	patiently([&] { return fRoster->RollNode(it->second, start, stop, mediaTime); });
}
