// Changes to items that stay in the list: moves, resizes, a track change,
// the inspector's times and parameters. Holds each item's state before and
// after; one command covers every item of a gesture.
#pragma once

#include <memory>
#include <vector>

#include "model/EditCommand.h"
#include "model/ItemState.h"

class ChangeItemsCommand : public EditCommand {
public:
	struct change {
		EventComposant* item;
		item_state before;
		item_state after;
	};

	// Changes whose before and after states are equal are left out.
	ChangeItemsCommand(std::string name, std::vector<change> changes);

	bool IsEmpty() const { return changes.empty(); }
	const std::vector<change>& Changes() const { return changes; }

	// Consecutive commands with the same non-zero key and name make one
	// step (one gesture, one slider drag), over every item any of them changed.
	void SetMergeKey(int64 key) { merge_key = key; }

	void Do(EventList* list) override;
	void Undo(EventList* list) override;
	bool Absorb(const EditCommand& next) override;
	bool ChangesNothing() const override;

private:
	std::vector<change> changes;
	int64 merge_key = 0;
};

// Takes the items' states before a change that the caller then makes in
// place (a mouse gesture, a typed time); Finish turns what changed into a
// command, or null when nothing did.
class ItemChangeRecorder {
public:
	ItemChangeRecorder() = default;
	explicit ItemChangeRecorder(const std::vector<EventComposant*>& items);

	bool IsRecording() const { return !before.empty(); }
	// Forgets an item (it left the list during the gesture).
	void Forget(const EventComposant* item);
	std::unique_ptr<ChangeItemsCommand> Finish(std::string name);

private:
	std::vector<std::pair<EventComposant*, item_state>> before;
};
