// What the chain editor asks of the nodes it wires: create, connect,
// disconnect, release and roll. The render engine implements it on the media
// roster (NodeChain); tests implement it as a recorder.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

struct EventComposant;

// A node of the render chain, as the chain editor names it.
typedef int32 chain_node;
constexpr chain_node kNoChainNode = -1;

enum chain_node_kind {
	CHAIN_WRITER,
	CHAIN_READER,
	CHAIN_FILTER,
	CHAIN_TRANSITION,
	CHAIN_BLACK,
};

// Media time meaning "go on where you were".
constexpr bigtime_t kNoMediaTime = static_cast<bigtime_t>(0x8000000000000001ULL);

class ChainBackend {
public:
	virtual ~ChainBackend() = default;

	// A reader for the clip, in offline mode; kNoChainNode when the clip cannot
	// be opened (ErrorText says why).
	virtual chain_node CreateReader(const EventComposant* clip) = 0;
	// An effect node for the item's kind with the item's parameters applied,
	// in offline mode; kNoChainNode when it cannot be made (ErrorText says why).
	virtual chain_node CreateFilter(const EventComposant* item) = 0;
	virtual chain_node CreateTransition(const EventComposant* item) = 0;
	// A source of black frames, sized like `like`'s output when that is a
	// picture source (kNoChainNode: the output size).
	virtual chain_node CreateBlack(chain_node like) = 0;

	// Connects `from`'s output to input `input` of `to`.
	virtual status_t Connect(chain_node from, chain_node to, int32 input) = 0;
	virtual void Disconnect(chain_node from, chain_node to, int32 input) = 0;
	// Takes the node out of the render for good.
	virtual void Release(chain_node node) = 0;
	virtual void Roll(chain_node node, bigtime_t start, bigtime_t stop, bigtime_t mediaTime) = 0;
	// True when the pictures that an effect node now receives differ in size
	// from those its output was connected for (a new source on its first
	// input): its output must then be connected again.
	virtual bool FormatChanged(chain_node /*node*/) { return false; }
	// False for a clip without pictures (a sound-only file): its track
	// holds no picture while it plays.
	virtual bool ShowsPicture(const EventComposant* /*clip*/) { return true; }

	virtual std::string ErrorText() const { return std::string(); }
};
