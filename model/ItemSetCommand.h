// Commands that put items into the timeline's list or take them out. The
// items that are out of the list belong to the command: it frees them, with
// their strings and parameters, when it is destroyed.
#pragma once

#include <vector>

#include "model/EditCommand.h"
#include "platform/support/SupportDefs.h"

class ItemSetCommand : public EditCommand {
public:
	~ItemSetCommand() override;
	const std::vector<EventComposant*>& Items() const { return items; }
	void HeldItems(std::vector<EventComposant*>* held) const override;

protected:
	ItemSetCommand(std::string name, std::vector<EventComposant*> items, bool inList);
	// Adds the items in start order (EventList::AddItem).
	void Insert(EventList* list);
	// Takes the items out, remembering where each was.
	void Extract(EventList* list);
	// Puts extracted items back where they were.
	void Restore(EventList* list);
	// Takes inserted items out again, last first.
	void Withdraw(EventList* list);

private:
	std::vector<EventComposant*> items;
	std::vector<int32> indices;  // where Extract found each item
	bool in_list;
};

// Adds new items (a drop, a paste, the second halves of a split). The
// command owns them from the start.
class AddItemsCommand : public ItemSetCommand {
public:
	AddItemsCommand(std::string name, std::vector<EventComposant*> items)
		: ItemSetCommand(std::move(name), std::move(items), false) {}
	void Do(EventList* list) override { Insert(list); }
	void Undo(EventList* list) override { Withdraw(list); }
};

// Removes items of the list (Delete, Cut). Items not in the list are ignored.
class RemoveItemsCommand : public ItemSetCommand {
public:
	RemoveItemsCommand(std::string name, std::vector<EventComposant*> items)
		: ItemSetCommand(std::move(name), std::move(items), true) {}
	void Do(EventList* list) override { Extract(list); }
	void Undo(EventList* list) override { Restore(list); }
};
