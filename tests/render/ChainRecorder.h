// A ChainBackend that makes no nodes: it hands out numbers, remembers what
// each stands for and records every roll, so tests can read the chain.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/EventComposant.h"
#include "model/EventList.h"
#include "render/ChainBackend.h"

// Gives render tests a chain to inspect and a timeline to feed it, without opening any media. Each
// node that can be made gets its number from Make, which files it in kinds, items and live;
// Connect, Release and Roll then work from those tables. Release takes a node out of live but
// leaves kinds and items alone, so a roll can still be traced to its clip after the chain is torn
// down. The recorder keeps plain pointers to items that TestTimeline owns, so the timeline must
// outlive any use of them.
class ChainRecorder : public ChainBackend {
public:
	struct RollRecord {
		chain_node node;
		chain_node_kind kind;
		bigtime_t start, stop, media_time;
	};

	chain_node CreateWriter() { return Make(CHAIN_WRITER, nullptr); }
	chain_node CreateReader(const EventComposant* clip) override
	{
		// The text is compared, not the pointer, since Clip gives each item its own strdup copy of
		// the path.
		if (fail_path != nullptr && clip->path != nullptr && std::string(clip->path) == fail_path)
			return kNoChainNode;
		return Make(CHAIN_READER, clip);
	}
	chain_node CreateFilter(const EventComposant* item) override
	{
		return item->effect_type == fail_effect ? kNoChainNode : Make(CHAIN_FILTER, item);
	}
	chain_node CreateTransition(const EventComposant* item) override
	{
		return item->effect_type == fail_effect ? kNoChainNode : Make(CHAIN_TRANSITION, item);
	}
	chain_node CreateBlack(chain_node) override { return Make(CHAIN_BLACK, nullptr); }
	status_t Connect(chain_node from, chain_node to, int32 input) override
	{
		connections++;
		// A released node fails here, as does a negative input; the count above goes up either
		// way.
		return live.count(from) && live.count(to) && input >= 0 ? B_OK : B_ERROR;
	}
	void Disconnect(chain_node, chain_node, int32) override { disconnections++; }
	void Release(chain_node node) override { live.erase(node); released.push_back(node); }
	void Roll(chain_node node, bigtime_t start, bigtime_t stop, bigtime_t media) override
	{
		rolls.push_back({node, kinds[node], start, stop, media});
	}

	chain_node Make(chain_node_kind kind, const EventComposant* item)
	{
		// Numbers run 0, 1, 2 and are not reused after Release, so an old roll cannot be mistaken
		// for a newer node's.
		chain_node node = next++;
		kinds[node] = kind;
		items[node] = item;
		live.insert(node);
		return node;
	}

	const char* fail_path = nullptr;
	int32 fail_effect = -1;  // effects of this kind cannot be made
	chain_node next = 0;
	std::map<chain_node, chain_node_kind> kinds;
	std::map<chain_node, const EventComposant*> items;
	std::set<chain_node> live;
	std::vector<chain_node> released;
	std::vector<RollRecord> rolls;
	int connections = 0, disconnections = 0;
};

// Items for tests; the timeline holds them in the order they are appended.
class TestTimeline {
public:
	~TestTimeline()
	{
		// Only clips have a path made by strdup; the items themselves go with their unique_ptr.
		for (auto& item : fItems) {
			if (item->kind == KIND_VIDEO1 || item->kind == KIND_VIDEO2)
				free(item->path);
		}
	}

	EventComposant* Clip(int track, bigtime_t start, bigtime_t duration,
		bigtime_t sourceBegin = 0, const char* path = "clip.mov")
	{
		EventComposant* item = New(track == 2 ? KIND_VIDEO2 : KIND_VIDEO1, start, duration);
		item->path = strdup(path);
		item->source_begin = sourceBegin;
		return item;
	}
	EventComposant* Filter(bigtime_t start, bigtime_t duration, int32 type = 0)
	{
		EventComposant* item = New(KIND_FILTER, start, duration);
		item->effect_type = type;
		return item;
	}
	EventComposant* Transition(bigtime_t start, bigtime_t duration, int32 type = 0)
	{
		EventComposant* item = New(KIND_TRANSITION, start, duration);
		item->effect_type = type;
		return item;
	}
	EventList* List() { return &fList; }

private:
	EventComposant* New(int32 kind, bigtime_t start, bigtime_t duration)
	{
		fItems.push_back(std::make_unique<EventComposant>());
		EventComposant* item = fItems.back().get();
		item->kind = kind;
		item->start = start;
		item->duration = duration;
		// The index is the current count, so the item goes last even if it starts earlier than the
		// others.
		fList.BList::AddItem(item, fList.CountItems());
		return item;
	}

	// Members are destroyed last to first, so the list goes before the items it points to.
	std::vector<std::unique_ptr<EventComposant>> fItems;
	EventList fList;
};
