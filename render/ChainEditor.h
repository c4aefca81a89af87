// The render chain and its editing at segment boundaries: which node feeds
// which, the main track, and the start and end action of every item kind.
// It keeps its own picture of the links it made and asks a ChainBackend to
// make them, so the same code drives real nodes and test recorders.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "render/ChainBackend.h"

struct EventComposant;

class ChainEditor {
public:
	// The transition input whose picture shows at progress 0 takes the main
	// track; the other track goes to the other input. Transitions show their
	// second input at 0, so the main track is wired to the second input.
	static constexpr int32 kMainInput = 1;
	static constexpr int32 kOtherInput = 0;

	ChainEditor(ChainBackend* backend, chain_node writer);

	// Takes the black sources of the last segment out, before a boundary's
	// ends and start are acted on.
	void BeginBoundary();
	void EndItem(const EventComposant* item);
	// B_OK, or an error when a clip's reader or an effect's node cannot be made.
	status_t StartItem(const EventComposant* item);
	// Shows the other track's clip where the main track has none, feeds
	// every input of the chain that nothing feeds with black, so that the
	// writer always receives frames, and connects an effect's output again
	// where its pictures changed size.
	void FillBlack();
	// FillBlack without the black: for a segment that is not rolled.
	void Arrange();
	// Rolls the chain over one segment whose first frame is shown at
	// timeline time `now`: each reader starts at the point of its clip that
	// the timeline shows then (its in-point plus the time since the clip
	// started), also when it joins the chain later than its clip's start.
	void Roll(bigtime_t start, bigtime_t stop, bigtime_t now);
	// Releases every node but the writer.
	void ReleaseAll();

	// What the chain looks like: the picture source feeding the writer,
	// written as V1, V2 (readers), black, F(x) (filter) and T(first,second)
	// (transition); "-" for nothing.
	std::string Describe() const;
	int MainTrack() const { return fMain; }
	chain_node Reader(int track) const { return fTracks[track - 1].reader; }
	chain_node Filter() const { return fFilter; }
	bool FilterActive() const { return fFilterActive; }
	chain_node Transition() const { return fTransition; }
	bool TransitionActive() const { return fTransitionActive; }
	chain_node FeederOf(chain_node node, int32 input) const;
	int32 CountNodes() const { return static_cast<int32>(fNodes.size()); }

private:
	struct Node {
		chain_node_kind kind;
		int32 inputs;
		chain_node feeder[2];
		chain_node target;
		int32 target_input;
		int track;
	};
	struct Track {
		chain_node reader = kNoChainNode;
		const EventComposant* clip = nullptr;
		bool active = false;
		bool created_here = false;
	};

	void Add(chain_node node, chain_node_kind kind, int track = 0);
	bool Link(chain_node from, chain_node to, int32 input);
	void Unlink(chain_node from, chain_node to);
	void UnlinkInput(chain_node to, int32 input);
	void Drop(chain_node node);
	bool InputFree(chain_node node, int32 input) const;
	bool Exists(chain_node node) const { return fNodes.count(node) != 0; }
	// The reader at the head of the chain (feeding the filter, or the
	// writer), if a reader is there.
	chain_node ShownReader() const;
	void ShowTopClip();
	void FillInputs(chain_node node);
	void Renegotiate();
	void FillUpstream(chain_node node);
	std::string DescribeFeed(chain_node node, int32 input) const;
	void CollectUpstream(chain_node node, std::vector<chain_node>* nodes) const;

	// Where an effect node stood: what fed its inputs, what its output fed.
	struct Place {
		chain_node feeder[2] = {kNoChainNode, kNoChainNode};
		chain_node target = kNoChainNode;
		int32 target_input = -1;
	};
	// Drops the effect node in `*slot` (the filter or the transition), if
	// any, and clears `*active`; true, with where it stood, when it was in
	// the chain.
	bool TakeOut(chain_node* slot, bool* active, Place* place);
	// Links `node` where a dropped one stood: its feeders, then (with black
	// on its free inputs first when `fill`) its output.
	void PutIn(chain_node node, const Place& place, bool fill);

	void EndClip(int track);
	void EndFilter();
	void EndTransition();
	status_t StartClip(const EventComposant* clip);
	status_t StartFilter(const EventComposant* item);
	status_t StartTransition(const EventComposant* item);

	ChainBackend* fBackend;
	chain_node fWriter;
	std::map<chain_node, Node> fNodes;
	std::vector<chain_node> fBlack;
	int fMain;
	Track fTracks[2];
	chain_node fFilter;
	bool fFilterActive;
	chain_node fTransition;
	bool fTransitionActive;
};
