/*
 * Keeps a graph of the render chain in step with the backend's connections and edits it where
 * timeline items end or start. Readers of two tracks feed the writer, directly or through one
 * transition and one filter, with the transition ahead of the filter: F(T(V1,V2)) in Describe's
 * notation. At a boundary BeginBoundary comes first, then the EndItem and StartItem calls, then
 * FillBlack or Arrange, then Roll. Link and Unlink change the graph and the backend together,
 * while fMain, fFilterActive and fTransitionActive steer where a new node goes.
 */
#include "render/ChainEditor.h"

#include <algorithm>

#include "render/ItemFields.h"

ChainEditor::ChainEditor(ChainBackend* backend, chain_node writer)
	:
	fBackend(backend),
	fWriter(writer),
	fMain(1),
	fFilter(kNoChainNode),
	fFilterActive(false),
	fTransition(kNoChainNode),
	fTransitionActive(false)
{
	Add(writer, CHAIN_WRITER);
}

void
ChainEditor::Add(chain_node node, chain_node_kind kind, int track)
{
	Node n;
	n.kind = kind;
	n.inputs = kind == CHAIN_TRANSITION ? 2 : (kind == CHAIN_WRITER || kind == CHAIN_FILTER ? 1 : 0);
	n.feeder[0] = n.feeder[1] = kNoChainNode;
	n.target = kNoChainNode;
	n.target_input = -1;
	n.track = track;
	fNodes[node] = n;
}

chain_node
ChainEditor::FeederOf(chain_node node, int32 input) const
{
	auto it = fNodes.find(node);
	if (it == fNodes.end() || input < 0 || input >= it->second.inputs)
		return kNoChainNode;
	return it->second.feeder[input];
}

// False for an unknown node as well, where FeederOf gives kNoChainNode for both cases. So Link
// refuses kNoChainNode as a target.
bool
ChainEditor::InputFree(chain_node node, int32 input) const
{
	auto it = fNodes.find(node);
	return it != fNodes.end() && input >= 0 && input < it->second.inputs
		&& it->second.feeder[input] == kNoChainNode;
}

// Like the roster: a link is made only from a free output to a free input.
bool
ChainEditor::Link(chain_node from, chain_node to, int32 input)
{
	// Exists is tested before fNodes[from] is read, because operator[] would add an entry for an
	// unknown node.
	if (!Exists(from) || !InputFree(to, input) || fNodes[from].target != kNoChainNode)
		return false;
	// The graph is written only once the backend has connected, so a refused link leaves both ends
	// free.
	if (fBackend->Connect(from, to, input) != B_OK)
		return false;
	fNodes[from].target = to;
	fNodes[from].target_input = input;
	fNodes[to].feeder[input] = from;
	return true;
}

void
ChainEditor::Unlink(chain_node from, chain_node to)
{
	auto it = fNodes.find(from);
	// Does nothing unless `from` feeds `to`. The last test matters for a free output, whose target
	// is kNoChainNode too: callers may pass a target without checking it.
	if (it == fNodes.end() || it->second.target != to || to == kNoChainNode)
		return;
	int32 input = it->second.target_input;
	fBackend->Disconnect(from, to, input);
	fNodes[to].feeder[input] = kNoChainNode;
	it->second.target = kNoChainNode;
	it->second.target_input = -1;
}

void
ChainEditor::UnlinkInput(chain_node to, int32 input)
{
	chain_node from = FeederOf(to, input);
	if (from != kNoChainNode)
		Unlink(from, to);
}

void
ChainEditor::Drop(chain_node node)
{
	auto it = fNodes.find(node);
	if (it == fNodes.end())
		return;
	// The node's links are undone, here and in the backend, before it is released, so no neighbour
	// keeps naming it.
	for (int32 i = 0; i < it->second.inputs; i++)
		UnlinkInput(node, i);
	Unlink(node, it->second.target);
	fNodes.erase(node);
	fBackend->Release(node);
}

void
ChainEditor::BeginBoundary()
{
	// Black lasts for one segment. Taking it out frees the inputs it held, and StartClip looks for
	// free inputs to place a new reader.
	for (chain_node black : fBlack)
		Drop(black);
	fBlack.clear();
	for (Track& track : fTracks)
		track.created_here = false;
}

// Ends.

void
ChainEditor::EndItem(const EventComposant* item)
{
	// A sound-only clip got no reader from StartItem, so its end must not drop the one its track
	// may hold.
	if (item_is_clip(item) && fBackend->ShowsPicture(item))
		EndClip(item_track(item));
	else if (item->kind == KIND_FILTER)
		EndFilter();
	else if (item->kind == KIND_TRANSITION)
		EndTransition();
}

void
ChainEditor::EndClip(int track)
{
	Track& t = fTracks[track - 1];
	if (t.reader != kNoChainNode)
		Drop(t.reader);
	t = Track();
}

void
ChainEditor::EndFilter()
{
	if (!fFilterActive)
		return;
	// Both neighbours are noted first, since Unlink clears them; they are then joined directly,
	// F(V1) becoming V1.
	chain_node feeder = FeederOf(fFilter, 0);
	chain_node dest = fNodes[fFilter].target;
	int32 destInput = fNodes[fFilter].target_input;
	if (feeder != kNoChainNode)
		Unlink(feeder, fFilter);
	Unlink(fFilter, dest);
	if (feeder != kNoChainNode && dest != kNoChainNode)
		Link(feeder, dest, destInput);
	// The node itself stays, unlinked, until the next StartFilter or ReleaseAll drops it.
	fFilterActive = false;
}

void
ChainEditor::EndTransition()
{
	// Only the end of the transition in the chain hands over to the other
	// track; a replaced transition's end already took the replacing one out.
	if (!fTransitionActive)
		return;
	// From here on the incoming track is the main one: after a transition from track 1 to track 2,
	// StartClip and ShowTopClip prefer track 2.
	fMain = fMain == 1 ? 2 : 1;
	chain_node dest = fFilterActive ? fFilter : fWriter;
	int32 destInput = 0;
	if (fTransitionActive) {
		UnlinkInput(fTransition, 0);
		UnlinkInput(fTransition, 1);
		if (fNodes[fTransition].target != kNoChainNode) {
			dest = fNodes[fTransition].target;
			destInput = fNodes[fTransition].target_input;
			Unlink(fTransition, dest);
		}
	}
	chain_node reader = fTracks[fMain - 1].reader;
	if (reader != kNoChainNode)
		Link(reader, dest, destInput);
	fTransitionActive = false;
}

// Starts.

status_t
ChainEditor::StartItem(const EventComposant* item)
{
	// A sound-only clip leaves its track's picture empty: the other track
	// shows, or black.
	if (item_is_clip(item))
		return fBackend->ShowsPicture(item) ? StartClip(item) : B_OK;
	if (item->kind == KIND_FILTER)
		return StartFilter(item);
	if (item->kind == KIND_TRANSITION)
		return StartTransition(item);
	return B_OK;
}

status_t
ChainEditor::StartClip(const EventComposant* clip)
{
	int k = item_track(clip);
	Track& t = fTracks[k - 1];
	chain_node noted = kNoChainNode;
	int32 notedInput = -1;
	if (t.reader != kNoChainNode) {
		// A clip that starts while the track still has a reader takes over that reader's exact
		// input. The old one must be dropped before the new link, as Link needs a free input.
		noted = fNodes[t.reader].target;
		notedInput = fNodes[t.reader].target_input;
		Drop(t.reader);
		t = Track();
	}

	chain_node reader = fBackend->CreateReader(clip);
	if (reader == kNoChainNode)
		return B_ERROR;
	Add(reader, CHAIN_READER, k);
	t.reader = reader;
	t.clip = clip;
	t.created_here = true;

	// Without a place to inherit, the reader goes to a free transition input, else the filter,
	// else the writer. Only the main track's clip may take the writer here; the other one stays
	// unlinked, and ShowTopClip decides about it later.
	bool applied = false;
	if (noted != kNoChainNode) {
		applied = true;
		Link(reader, noted, notedInput);
	} else if (fTransitionActive
		&& (InputFree(fTransition, 0) || InputFree(fTransition, 1))) {
		applied = true;
		int32 input = k == fMain ? kMainInput : kOtherInput;
		if (!InputFree(fTransition, input))
			input = 1 - input;
		Link(reader, fTransition, input);
	} else if (fFilterActive && InputFree(fFilter, 0)) {
		applied = true;
		Link(reader, fFilter, 0);
	} else if (InputFree(fWriter, 0) && k == fMain) {
		applied = true;
		Link(reader, fWriter, 0);
	}
	t.active = applied;
	return B_OK;
}

bool
ChainEditor::TakeOut(chain_node* slot, bool* active, Place* place)
{
	if (*slot == kNoChainNode)
		return false;
	const bool wasIn = *active;
	// Only a node in the chain has a place to hand on; one left over from an ended effect is just
	// dropped. The links are read before Drop clears them.
	if (wasIn) {
		const Node& node = fNodes[*slot];
		for (int32 i = 0; i < node.inputs && i < 2; i++)
			place->feeder[i] = FeederOf(*slot, i);
		place->target = node.target;
		place->target_input = node.target_input;
	}
	Drop(*slot);
	*slot = kNoChainNode;
	*active = false;
	return wasIn;
}

void
ChainEditor::PutIn(chain_node node, const Place& place, bool fill)
{
	// TakeOut freed these feeders and the target, so the links can be made again in the same
	// positions.
	for (int32 i = 0; i < fNodes[node].inputs && i < 2; i++) {
		if (place.feeder[i] != kNoChainNode)
			Link(place.feeder[i], node, i);
	}
	if (fill)
		FillInputs(node);
	if (place.target != kNoChainNode)
		Link(node, place.target, place.target_input);
}

status_t
ChainEditor::StartFilter(const EventComposant* item)
{
	Place place;
	const bool replaced = TakeOut(&fFilter, &fFilterActive, &place);

	chain_node filter = fBackend->CreateFilter(item);
	if (filter == kNoChainNode)
		return B_ERROR;
	Add(filter, CHAIN_FILTER);
	fFilter = filter;
	// The clip shown here, whichever track it is on, is at the head.
	if (!replaced)
		ShowTopClip();

	// With no transition and no clip on show, none of the branches applies: the filter exists but
	// stays inactive.
	if (replaced) {
		PutIn(filter, place, false);
		fFilterActive = true;
	} else if (fTransitionActive) {
		Unlink(fTransition, fWriter);
		Link(fTransition, filter, 0);
		Link(filter, fWriter, 0);
		fFilterActive = true;
	} else if (ShownReader() != kNoChainNode) {
		// The clip shown, of either track.
		chain_node shown = ShownReader();
		Unlink(shown, fWriter);
		Link(shown, filter, 0);
		Link(filter, fWriter, 0);
		fFilterActive = true;
	}
	return B_OK;
}

status_t
ChainEditor::StartTransition(const EventComposant* item)
{
	Place place;
	const bool replaced = TakeOut(&fTransition, &fTransitionActive, &place);

	chain_node transition = fBackend->CreateTransition(item);
	if (transition == kNoChainNode)
		return B_ERROR;
	Add(transition, CHAIN_TRANSITION);
	fTransition = transition;
	if (!replaced)
		ShowTopClip();

	Track& mainTrack = fTracks[fMain - 1];
	// Index of the track that is not main: fMain 1 gives fTracks[1], track 2; fMain 2 gives
	// fTracks[0], track 1.
	Track& otherTrack = fTracks[2 - fMain];
	bool applied = false;
	if (replaced) {
		// Both inputs are fed before the output is connected.
		PutIn(transition, place, true);
		applied = true;
	} else if (fFilterActive || ShownReader() != kNoChainNode) {
		chain_node next = fFilterActive ? fFilter : fWriter;
		// Whichever track was shown, the main track goes on the main input.
		UnlinkInput(next, 0);
		if (mainTrack.reader != kNoChainNode)
			Link(mainTrack.reader, transition, kMainInput);
		if (otherTrack.reader != kNoChainNode)
			Link(otherTrack.reader, transition, kOtherInput);
		// Both inputs are fed before the output is connected.
		FillInputs(transition);
		Link(transition, next, 0);
		// A filter left out over a gap goes back before the writer.
		if (fFilterActive && fNodes[fFilter].target == kNoChainNode) {
			UnlinkInput(fWriter, 0);
			Link(fFilter, fWriter, 0);
		}
		applied = true;
	}
	if (applied) {
		fTransitionActive = true;
		if (mainTrack.reader != kNoChainNode)
			mainTrack.active = true;
		if (otherTrack.reader != kNoChainNode)
			otherTrack.active = true;
	}
	return B_OK;
}

// Black fill.

void
ChainEditor::FillInputs(chain_node node)
{
	const Node& n = fNodes[node];
	for (int32 i = 0; i < n.inputs; i++) {
		if (fNodes[node].feeder[i] != kNoChainNode)
			continue;
		// Match the picture on the other input of a transition.
		chain_node like = kNoChainNode;
		if (n.inputs == 2) {
			// With both inputs free, input 0 has no sibling and gets the output size; input 1 then
			// copies the black source just linked to input 0.
			chain_node sibling = fNodes[node].feeder[1 - i];
			if (sibling != kNoChainNode
				&& (fNodes[sibling].kind == CHAIN_READER || fNodes[sibling].kind == CHAIN_BLACK))
				like = sibling;
		}
		chain_node black = fBackend->CreateBlack(like);
		if (black == kNoChainNode)
			continue;
		Add(black, CHAIN_BLACK);
		fBlack.push_back(black);
		// A source that could not be linked is taken off the list again, or Roll and BeginBoundary
		// would still use a released node.
		if (!Link(black, node, i)) {
			fBlack.pop_back();
			Drop(black);
		}
	}
}

void
ChainEditor::FillUpstream(chain_node node)
{
	FillInputs(node);
	const Node& n = fNodes[node];
	for (int32 i = 0; i < n.inputs; i++) {
		chain_node feeder = n.feeder[i];
		if (feeder != kNoChainNode
			&& (fNodes[feeder].kind == CHAIN_FILTER || fNodes[feeder].kind == CHAIN_TRANSITION))
			FillUpstream(feeder);
	}
}

chain_node
ChainEditor::ShownReader() const
{
	chain_node feeder = FeederOf(fFilterActive ? fFilter : fWriter, 0);
	return feeder != kNoChainNode && fNodes.at(feeder).kind == CHAIN_READER ? feeder : kNoChainNode;
}

// Where no transition runs, the chain shows the main track's clip, else the
// other track's; with neither, black goes straight to the writer, past any
// filter, so that a gap is black.
void
ChainEditor::ShowTopClip()
{
	if (fTransitionActive)
		return;
	// Track number, 0 for none. With fMain 1 and only track 2 filled, fTracks[1] has the reader
	// and shown is 3 - 1 = 2.
	int shown = 0;
	if (fTracks[fMain - 1].reader != kNoChainNode)
		shown = fMain;
	else if (fTracks[2 - fMain].reader != kNoChainNode)
		shown = 3 - fMain;
	chain_node source = shown != 0 ? fTracks[shown - 1].reader : kNoChainNode;
	bool filtered = fFilterActive && source != kNoChainNode;
	chain_node head = filtered ? fFilter : fWriter;

	// Over a gap the filter is unlinked from the writer but stays active, so it is put back below
	// when a clip shows again.
	if (fFilterActive && !filtered && fNodes[fFilter].target != kNoChainNode)
		Unlink(fFilter, fNodes[fFilter].target);
	for (Track& t : fTracks) {
		if (t.reader == kNoChainNode || t.reader == source)
			continue;
		if (fNodes[t.reader].target != kNoChainNode)
			Unlink(t.reader, fNodes[t.reader].target);
		t.active = false;
	}
	if (FeederOf(head, 0) != source) {
		UnlinkInput(head, 0);
		if (source != kNoChainNode) {
			// The source may still feed the writer directly while the head is the filter; Link
			// needs its output free.
			if (fNodes[source].target != kNoChainNode)
				Unlink(source, fNodes[source].target);
			Link(source, head, 0);
		}
	}
	if (filtered && fNodes[fFilter].target == kNoChainNode) {
		UnlinkInput(fWriter, 0);
		Link(fFilter, fWriter, 0);
	}
	// Read back from the graph, because Link may have been refused.
	if (shown != 0)
		fTracks[shown - 1].active = fNodes[source].target != kNoChainNode;
}

void
ChainEditor::FillBlack()
{
	// The shown clip is settled first, so black goes only where inputs remain free; Renegotiate
	// comes last, when the feeders are final.
	ShowTopClip();
	FillUpstream(fWriter);
	Renegotiate();
}

void
ChainEditor::Arrange()
{
	ShowTopClip();
	Renegotiate();
}

// Upstream first: a transition connected again changes what its filter gets.
void
ChainEditor::Renegotiate()
{
	for (chain_node node : {fTransition, fFilter}) {
		if (node == kNoChainNode || !Exists(node) || fNodes[node].target == kNoChainNode)
			continue;
		if (!fBackend->FormatChanged(node))
			continue;
		chain_node target = fNodes[node].target;
		int32 input = fNodes[node].target_input;
		Unlink(node, target);
		Link(node, target, input);
	}
}

// Rolling.

void
ChainEditor::CollectUpstream(chain_node node, std::vector<chain_node>* nodes) const
{
	const Node& n = fNodes.at(node);
	for (int32 i = 0; i < n.inputs; i++) {
		if (n.feeder[i] != kNoChainNode) {
			nodes->push_back(n.feeder[i]);
			CollectUpstream(n.feeder[i], nodes);
		}
	}
}

void
ChainEditor::Roll(bigtime_t start, bigtime_t stop, bigtime_t now)
{
	std::vector<chain_node> rolled;
	auto roll = [&](chain_node node, bigtime_t mediaTime) {
		fBackend->Roll(node, start, stop, mediaTime);
		rolled.push_back(node);
	};

	roll(fWriter, kNoMediaTime);
	if (fFilterActive && fNodes[fFilter].target != kNoChainNode)
		roll(fFilter, kNoMediaTime);
	if (fTransitionActive)
		roll(fTransition, kNoMediaTime);

	// Anything feeding the writer must run, or the writer would wait forever.
	std::vector<chain_node> upstream;
	CollectUpstream(fWriter, &upstream);
	for (chain_node node : upstream) {
		chain_node_kind kind = fNodes[node].kind;
		if ((kind == CHAIN_FILTER || kind == CHAIN_TRANSITION)
			&& std::find(rolled.begin(), rolled.end(), node) == rolled.end())
			roll(node, kNoMediaTime);
	}

	// Every reader is told where its clip is at the segment's first frame.
	// Left to go on by itself, a reader would run one frame ahead after each
	// boundary: it answers the writer's last request of a segment with a
	// frame that the writer never writes.
	for (Track& t : fTracks) {
		if (t.reader == kNoChainNode)
			continue;
		bool feeds = fNodes[t.reader].target != kNoChainNode;
		if (!t.active && !t.created_here && !feeds)
			continue;
		// A clip that starts at 2000000 with source_begin 500000 is, at now = 3000000, 1000000 in
		// and rolls from 1500000. Before its start, the offset is held at 0.
		bigtime_t since = std::max<bigtime_t>(0, now - t.clip->start);
		roll(t.reader, t.clip->source_begin + since);
	}
	for (chain_node black : fBlack)
		roll(black, kNoMediaTime);
}

void
ChainEditor::ReleaseAll()
{
	// Drop erases from fNodes, so the nodes are listed first rather than dropped during the
	// iteration. The writer was handed in, and stays.
	std::vector<chain_node> nodes;
	for (auto& [node, n] : fNodes) {
		if (node != fWriter)
			nodes.push_back(node);
	}
	for (chain_node node : nodes)
		Drop(node);
	fBlack.clear();
	for (Track& t : fTracks)
		t = Track();
	fFilter = fTransition = kNoChainNode;
	fFilterActive = fTransitionActive = false;
}

// Description.

std::string
ChainEditor::DescribeFeed(chain_node node, int32 input) const
{
	// Recurses from the given input toward the sources, ending at a reader, a black source or a
	// free input, which is shown as a dash. A filter over a transition with one empty track reads
	// F(T(V1,black)).
	chain_node feeder = FeederOf(node, input);
	if (feeder == kNoChainNode)
		return "-";
	const Node& n = fNodes.at(feeder);
	switch (n.kind) {
		case CHAIN_READER:
			return n.track == 2 ? "V2" : "V1";
		case CHAIN_BLACK:
			return "black";
		case CHAIN_FILTER:
			return "F(" + DescribeFeed(feeder, 0) + ")";
		case CHAIN_TRANSITION:
			return "T(" + DescribeFeed(feeder, 0) + "," + DescribeFeed(feeder, 1) + ")";
		default:
			return "?";
	}
}

std::string
ChainEditor::Describe() const
{
	return DescribeFeed(fWriter, 0);
}
